#include "platform/ini_settings_store.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/failure.h"
#include "platform/ini_text.h"

namespace tessaline {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kKey = "Quorvane/Ostravel/Tilvenna";

std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteWhole(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The message of the Failure that `write` throws; empty when it throws none.
template <typename F>
std::string FailureOf(F&& write) {
  try {
    write();
  } catch (const Failure& f) {
    return f.what();
  }
  return {};
}

// --- The ini text ------------------------------------------------------------

TEST(IniText, FindsValuesInTheirSectionOnly) {
  const IniText text(
      "; written by hand\n"
      "panel1=7\n"                 // before any section: in none
      "[Other]\n"
      "panel1=8\n"
      " [ colors ] \r\n"           // blanks around the name, CR LF, another case
      "Panel1 = 255\r\n"
      "panel2==3\n"
      "garbage without equals\n"
      "=no name\n"
      "panel1=9\n"                 // a second panel1: the first one counts
      "[Colors]\n"
      "panel3=$FF");               // the last line has no line break
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"panel1", " 255"},  // the value is the raw text after "=", CR removed
      {"PANEL2", "=3"},
      {"panel3", "$FF"},   // a second [Colors] group is searched too
      {"panel4", std::nullopt},
      {"garbage without equals", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [name, expected] : cases) {
    const auto found = text.Find("Colors", name);
    EXPECT_EQ(found ? std::optional<std::string>(*found) : std::nullopt, expected) << name;
  }
  EXPECT_EQ(text.Find("Other", "panel1"), "8");
  EXPECT_TRUE(text.HasSection("COLORS"));
  EXPECT_FALSE(text.HasSection("Missing"));
  EXPECT_EQ(text.Find("Missing", "panel1"), std::nullopt);
}

TEST(IniText, SetReplacesOrAddsAndKeepsEveryOtherLine) {
  IniText text(
      "; comment\n"
      "[Colors]\n"
      "panel0=1\n"
      "junk\x01\x02\n"
      "\n"
      "[Other]\n"
      "x=y\n");
  text.Set("Colors", "panel0", "128");   // replaced in place
  text.Set("Colors", "panel1", "32768"); // after the section's last value
  text.Set("Third", "a", "-1");          // a new section at the end
  EXPECT_EQ(text.Text(),
            "; comment\n"
            "[Colors]\n"
            "panel0=128\n"
            "panel1=32768\n"
            "junk\x01\x02\n"
            "\n"
            "[Other]\n"
            "x=y\n"
            "[Third]\n"
            "a=-1\n");
  // A section with no values yet takes the value right after its header.
  IniText empty("[Colors]\n[Other]\n");
  empty.Set("colors", "panel5", "5");
  EXPECT_EQ(empty.Text(), "[Colors]\npanel5=5\n[Other]\n");
}

// --- Where the file lives ----------------------------------------------------

TEST(SettingsPath, FollowsTheConfigFolderRules) {
  EXPECT_EQ(ConfigFolder("/tmp/cfg", "/home/u"), "/tmp/cfg");
  EXPECT_EQ(ConfigFolder("", "/home/u"), "/home/u/.config");
  EXPECT_EQ(ConfigFolder(nullptr, "/home/u"), "/home/u/.config");
  EXPECT_EQ(ConfigFolder("relative/cfg", "/home/u"), "/home/u/.config");
  EXPECT_EQ(ConfigFolder(nullptr, nullptr), "");
  EXPECT_EQ(ConfigFolder(nullptr, ""), "");
  EXPECT_EQ(SettingsFilePath("/home/u/.config", kKey), "/home/u/.config/Quorvane/Ostravel/Tilvenna.ini");
  EXPECT_EQ(SettingsFilePath("", kKey), "");
}

// --- The store on disk -------------------------------------------------------

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tessaline-store-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  fs::path Root() const { return root_; }
  fs::path File() const { return Root() / "Quorvane/Ostravel/Tilvenna.ini"; }

  // Opens a fresh store on the key, as the window does at start-up.
  IniSettingsStore OpenStore() const {
    IniSettingsStore store(Root().string());
    store.Open(kKey);
    return store;
  }

  static void WriteAllSixteen(SettingsStore& store, std::int32_t first) {
    for (int n = 0; n < 16; ++n) store.WriteInteger("Colors", "panel" + std::to_string(n), first + n);
  }

  fs::path root_;
};

TEST_F(StoreTest, FirstSaveCreatesTheFileAndTheNextOpenReadsItBack) {
  IniSettingsStore store = OpenStore();
  EXPECT_EQ(store.FilePath(), File().string());
  EXPECT_EQ(store.Location(), File().string());
  EXPECT_FALSE(fs::exists(File()));  // opening alone writes nothing
  EXPECT_EQ(store.ReadInteger("Colors", "panel0", 0x80), 0x80);

  store.WriteInteger("Colors", "panel0", 0x80);
  store.WriteInteger("Colors", "panel15", 0xFFFFFE);
  store.WriteInteger("Colors", "panel3", -2147483633);  // a system colour
  store.Release();
  EXPECT_EQ(ReadWhole(File()), "[Colors]\npanel0=128\npanel15=16777214\npanel3=-2147483633\n");

  const IniSettingsStore again = OpenStore();
  EXPECT_EQ(again.ReadInteger("Colors", "panel0", 1), 128);
  EXPECT_EQ(again.ReadInteger("Colors", "panel15", 1), 16777214);
  EXPECT_EQ(again.ReadInteger("Colors", "panel3", 1), -2147483633);
  EXPECT_EQ(again.ReadInteger("Colors", "panel4", 1), 1);
  EXPECT_EQ(again.ReadInteger("Other", "panel0", 1), 1);
}

TEST_F(StoreTest, ReadsStoredTextByTheSizeBoxRules) {
  const std::pair<std::string, std::int32_t> cases[] = {
      {"255", 0x0000FF},
      {"$FF", 0x0000FF},
      {"  0x0000ff", 0x0000FF},
      {"red", 0x008080},          // no integer: the default
      {"", 0x008080},
      {"255 ", 0x008080},
      {std::string(10000, '9'), 0x008080},  // a value far too long
      {"-1", -1},
  };
  for (const auto& [stored, expected] : cases) {
    WriteWhole(File(), "[Colors]\npanel2=" + stored + "\n");
    EXPECT_EQ(OpenStore().ReadInteger("Colors", "panel2", 0x008080), expected) << stored.substr(0, 20);
  }
}

TEST_F(StoreTest, DamagedFilesGiveDefaultsAndAreRepairedBySaving) {
  std::mt19937 random(7);
  std::string garbage(4096, '\0');
  for (char& c : garbage) c = static_cast<char>(random());

  const std::pair<std::string, std::string> cases[] = {
      {"binary garbage", garbage},
      {"no [Colors] section", "panel2=255\n[Colours]\npanel2=255\n"},
      {"empty", ""},
      {"half a megabyte of line breaks", std::string(1 << 19, '\n')},
  };
  for (const auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    WriteWhole(File(), bytes);
    IniSettingsStore store = OpenStore();
    for (int n = 0; n < 16; ++n) EXPECT_EQ(store.ReadInteger("Colors", "panel" + std::to_string(n), -7), -7);
    WriteAllSixteen(store, 100);
    EXPECT_EQ(OpenStore().ReadInteger("Colors", "panel2", -7), 102);
  }
}

// A file that is there but cannot be read may hold anything: a save would
// lose it, so the store leaves it as it is and says so.
TEST_F(StoreTest, AFileThatCannotBeReadIsKeptAndTheSaveFails) {
  std::string huge = "[Colors]\npanel2=255\n[Window]\nleft=10\n";
  huge.resize(10 << 20, 'x');
  enum class Kind { kBytes, kWriteOnly, kPipe, kLinkLoop };
  struct Case {
    std::string what;
    Kind kind;
    std::string bytes;
  };
  std::vector<Case> cases = {
      {"a 10 MB file", Kind::kBytes, huge},
      {"one byte larger than a file may be", Kind::kBytes, std::string(kMaxSettingsFileSize + 1, '\n')},
      // Opened without waiting for a writer that never comes.
      {"a pipe", Kind::kPipe, {}},
      {"a link that leads to itself", Kind::kLinkLoop, {}},
  };
  // Root reads a file whatever its mode says.
  if (::geteuid() != 0) cases.push_back({"a file that may only be written", Kind::kWriteOnly, "[Colors]\npanel2=255\n"});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(Root());
    fs::create_directories(File().parent_path());
    switch (c.kind) {
      case Kind::kBytes:
      case Kind::kWriteOnly:
        WriteWhole(File(), c.bytes);
        if (c.kind == Kind::kWriteOnly) fs::permissions(File(), fs::perms::owner_write);
        break;
      case Kind::kPipe:
        ASSERT_EQ(::mkfifo(File().c_str(), 0600), 0);
        break;
      case Kind::kLinkLoop:
        fs::create_symlink(File(), File());
        break;
    }
    const fs::file_status before = fs::symlink_status(File());

    IniSettingsStore store = OpenStore();
    EXPECT_EQ(store.ReadInteger("Colors", "panel2", -7), -7);
    std::string path;
    std::string message;
    try {
      store.WriteInteger("Colors", "panel2", 1);
    } catch (const UnreadableSettings& unreadable) {
      path = unreadable.Path();
      message = unreadable.what();
    }
    EXPECT_EQ(path, File().string());
    EXPECT_EQ(message, File().string() + " could not be read");
    EXPECT_EQ(store.ReadInteger("Colors", "panel2", -7), -7);

    EXPECT_EQ(fs::symlink_status(File()).type(), before.type());
    EXPECT_EQ(fs::symlink_status(File()).permissions(), before.permissions());
    if (c.kind == Kind::kBytes) {
      EXPECT_TRUE(ReadWhole(File()) == c.bytes) << "the file was changed";
    }
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(File().parent_path())) ++entries;
    EXPECT_EQ(entries, 1) << "a temporary file was left behind";
  }
}

// A file as large as may be is read, and a save keeps it within the limit:
// a file the next start could not read would lose the colours and be kept
// as it is from then on.
TEST_F(StoreTest, AFileAtTheSizeLimitIsReadButNotMadeLarger) {
  const std::string head = "[Colors]\npanel2=255\n;";
  std::string full = head + std::string(kMaxSettingsFileSize - head.size() - 1, 'x') + "\n";
  ASSERT_EQ(full.size(), kMaxSettingsFileSize);
  WriteWhole(File(), full);
  IniSettingsStore store = OpenStore();
  EXPECT_EQ(store.ReadInteger("Colors", "panel2", 0), 255);

  store.WriteInteger("Colors", "panel2", 128);  // as long as before: saved
  full.replace(0, head.size(), "[Colors]\npanel2=128\n;");
  EXPECT_TRUE(ReadWhole(File()) == full);

  const std::string tooLarge = "The file would grow past 1 MiB, more than is read back";
  EXPECT_EQ(FailureOf([&] { store.WriteInteger("Colors", "panel2", 32768); }), tooLarge);
  EXPECT_EQ(FailureOf([&] { store.WriteInteger("Other", "x", 1); }), tooLarge);
  EXPECT_TRUE(ReadWhole(File()) == full);
  EXPECT_EQ(store.ReadInteger("Colors", "panel2", 0), 128);
}

// Each save reads the file again, so what was written into it while the
// editor ran is kept.
TEST_F(StoreTest, SavingKeepsWhatOthersWroteSinceTheOpen) {
  WriteWhole(File(), "[Colors]\npanel0=1\n");
  IniSettingsStore store = OpenStore();
  WriteWhole(File(), "[Window]\nleft=10\n[Colors]\npanel0=1\npanel9=5\nmine=yes\n");
  store.WriteInteger("Colors", "panel0", 128);
  store.WriteInteger("Colors", "panel1", 32768);
  EXPECT_EQ(ReadWhole(File()), "[Window]\nleft=10\n[Colors]\npanel0=128\npanel9=5\nmine=yes\npanel1=32768\n");
  EXPECT_EQ(store.ReadInteger("Colors", "panel9", 0), 5);  // reads give what was last saved
}

// The settings file may be a symbolic link, as dotfile managers make it: a
// save replaces the file the link leads to, in that file's folder and with
// its mode, and the link stays a link.
TEST_F(StoreTest, ALinkedFileIsSavedThroughTheLink) {
  const fs::path dotfiles = Root() / "dotfiles";
  const fs::path target = dotfiles / "colours.ini";
  struct Case {
    std::string what;
    fs::path link;        // what File() leads to
    bool targetExists;
  };
  const Case cases[] = {
      {"an absolute link", target, true},
      {"a relative link", fs::path("../../dotfiles/colours.ini"), true},
      {"a link to a link", dotfiles / "second-link.ini", true},
      {"a link to a file still to be made", target, false},
  };
  const std::string old = "[Window]\nleft=10\n[Colors]\npanel0=1\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(Root());
    fs::create_directories(File().parent_path());
    fs::create_directories(dotfiles);
    if (c.targetExists) {
      WriteWhole(target, old);
      fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    }
    fs::create_symlink("colours.ini", dotfiles / "second-link.ini");
    fs::create_symlink(c.link, File());

    IniSettingsStore store = OpenStore();
    EXPECT_EQ(store.ReadInteger("Colors", "panel0", 7), c.targetExists ? 1 : 7);
    store.WriteInteger("Colors", "panel0", 128);
    store.WriteInteger("Colors", "panel1", 32768);

    EXPECT_TRUE(fs::is_symlink(File()));
    EXPECT_EQ(fs::read_symlink(File()), c.link);
    EXPECT_TRUE(fs::is_symlink(dotfiles / "second-link.ini"));
    EXPECT_EQ(ReadWhole(target), c.targetExists ? "[Window]\nleft=10\n[Colors]\npanel0=128\npanel1=32768\n"
                                                : "[Colors]\npanel0=128\npanel1=32768\n");
    if (c.targetExists) {
      EXPECT_EQ(fs::status(target).permissions(),
                fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    }
    // Nothing else in either folder: no temporary file left behind.
    std::vector<std::string> names;
    for (const fs::path& folder : {File().parent_path(), dotfiles})
      for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Tilvenna.ini", "colours.ini", "second-link.ini"}));
  }
}

TEST_F(StoreTest, AFolderWhereTheFileShouldBeReadsAsDefaultsAndFailsToSave) {
  fs::create_directories(File());
  IniSettingsStore store = OpenStore();
  EXPECT_EQ(store.ReadInteger("Colors", "panel0", 5), 5);
  EXPECT_EQ(FailureOf([&] { store.WriteInteger("Colors", "panel0", 1); }), "Is a directory");
}

TEST_F(StoreTest, SavingKeepsWhateverElseTheFileHolds) {
  WriteWhole(File(), "; mine\n[Window]\nleft=10\n[Colors]\npanel0=1\nextra=yes\n");
  IniSettingsStore store = OpenStore();
  WriteAllSixteen(store, 0);
  const std::string text = ReadWhole(File());
  EXPECT_TRUE(text.starts_with("; mine\n[Window]\nleft=10\n[Colors]\npanel0=0\n")) << text;
  EXPECT_NE(text.find("extra=yes\n"), std::string::npos);
  EXPECT_NE(text.find("panel15=15\n"), std::string::npos);
}

// The folder cannot be made: a file stands where it must go. (Permissions
// would not stop a test run as root.)
TEST_F(StoreTest, ASaveIntoAFolderThatCannotBeMadeFailsAndCanBeRetried) {
  WriteWhole(Root() / "Quorvane", "not a folder");
  IniSettingsStore store = OpenStore();
  EXPECT_EQ(store.ReadInteger("Colors", "panel0", 3), 3);
  EXPECT_EQ(FailureOf([&] { store.WriteInteger("Colors", "panel0", 1); }), "Not a directory");
  // The failed write left nothing behind, so a retry fails the same way...
  EXPECT_EQ(FailureOf([&] { store.WriteInteger("Colors", "panel0", 1); }), "Not a directory");
  EXPECT_EQ(store.ReadInteger("Colors", "panel0", 3), 3);

  // ...until the obstacle is gone.
  fs::remove(Root() / "Quorvane");
  WriteAllSixteen(store, 40);
  EXPECT_EQ(OpenStore().ReadInteger("Colors", "panel15", 0), 55);
}

// The disk fills up part way through the save (a file size limit makes the
// write fail after a few bytes, for root too): the old file stays whole.
TEST_F(StoreTest, ASaveThatFailsPartWayLeavesTheOldFileIntact) {
  const std::string old = "[Colors]\npanel0=128\npanel1=32768\n";
  WriteWhole(File(), old);
  IniSettingsStore store = OpenStore();

  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limited = saved;
  limited.rlim_cur = 12;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  const std::string message = FailureOf([&] { store.WriteInteger("Colors", "panel1", 255); });
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_EQ(message, "File too large");
  EXPECT_EQ(ReadWhole(File()), old);
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(File().parent_path())) ++entries;
  EXPECT_EQ(entries, 1) << "a temporary file was left behind";
  EXPECT_EQ(store.ReadInteger("Colors", "panel1", 0), 32768);  // the store is as before

  store.WriteInteger("Colors", "panel1", 255);  // and the next try succeeds
  EXPECT_EQ(ReadWhole(File()), "[Colors]\npanel0=128\npanel1=255\n");
}

// Several values in one save: all of them or, when the file would grow
// past the limit, none.
TEST_F(StoreTest, SeveralValuesAreSavedTogetherOrNotAtAll) {
  WriteWhole(File(), "; mine\n[View]\nzoom=3\n");
  IniSettingsStore store = OpenStore();
  const SettingsValue values[] = {{"View", "zoom", "7"}, {"Folders", "open", "/tmp/a b"}, {"View", "tool", "line"}};
  store.WriteStrings(values);
  EXPECT_EQ(ReadWhole(File()), "; mine\n[View]\nzoom=7\ntool=line\n[Folders]\nopen=/tmp/a b\n");
  EXPECT_EQ(store.ReadString("Folders", "open", ""), "/tmp/a b");

  const SettingsValue tooMuch[] = {{"View", "zoom", "9"}, {"View", "state", std::string(kMaxSettingsFileSize, 'A')}};
  EXPECT_EQ(FailureOf([&] { store.WriteStrings(tooMuch); }), "The file would grow past 1 MiB, more than is read back");
  EXPECT_EQ(ReadWhole(File()), "; mine\n[View]\nzoom=7\ntool=line\n[Folders]\nopen=/tmp/a b\n");
  EXPECT_EQ(store.ReadInteger("View", "zoom", 0), 7);
}

TEST_F(StoreTest, AReleasedStoreReadsDefaultsAndRefusesWrites) {
  WriteWhole(File(), "[Colors]\npanel0=1\n");
  IniSettingsStore store = OpenStore();
  store.Release();
  EXPECT_EQ(store.FilePath(), "");
  EXPECT_EQ(store.ReadInteger("Colors", "panel0", 9), 9);
  EXPECT_EQ(FailureOf([&] { store.WriteInteger("Colors", "panel0", 2); }), "No settings file is open");
  EXPECT_EQ(store.Location(), "");
  EXPECT_EQ(ReadWhole(File()), "[Colors]\npanel0=1\n");
}

}  // namespace
}  // namespace tessaline
