// Runs the real tessaline-cli binary on files made here and looks at its
// output, its standard error and its exit code.

#include <elf.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "statements/image_files.h"
#include "core/calc_color.h"
#include "core/bmp_reader.h"
#include "statements/png_codec.h"
#include "tests/support/address_space_limit.h"

namespace tessaline::cli {
namespace {

namespace fs = std::filesystem;

struct Result {
  int exitCode = -1;
  std::string out;
  std::string err;
};

std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const fs::path& path, const std::string& data) {
  std::ofstream(path, std::ios::binary) << data;
}

std::string AsString(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

class Cli : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("tessaline-cli-test-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path File(const std::string& name) const { return dir_ / name; }

  // Runs the converter with `args`, standard input from `input`.
  Result Run(const std::vector<std::string>& args, const std::string& input = "") const {
    return RunAfter("", args, input);
  }

  // The same, the shell command line starting with `prefix`.
  Result RunAfter(const std::string& prefix, const std::vector<std::string>& args,
                  const std::string& input = "") const {
    WriteAll(File("stdin"), input);
    std::string command = prefix + Quote(TESSALINE_CLI);
    for (const auto& a : args) command.append(" ").append(Quote(a));
    command.append(" <").append(Quote(File("stdin")));
    command.append(" >").append(Quote(File("stdout")));
    command.append(" 2>").append(Quote(File("stderr")));
    const int status = std::system(command.c_str());
    Result r;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = ReadAll(File("stdout"));
    r.err = ReadAll(File("stderr"));
    return r;
  }

  // Runs the converter with `args` under ptrace and sends it `signal` as it
  // enters its first write to a file other than the standard three: the
  // write of OUT's temporary file. Returns the converter's wait status, or
  // nothing when the system lets no process be traced.
  std::optional<int> RunSignalledAtTheWrite(const std::vector<std::string>& args, int signal) const {
    std::vector<std::string> words = {TESSALINE_CLI};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const std::string err = File("stderr").string();
    const pid_t pid = ::fork();
    if (pid == 0) {
      const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (errFd < 0 || ::dup2(errFd, 2) < 0) ::_exit(120);
      if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(121);
      ::raise(SIGSTOP);  // waits for the tracer to set its options
      ::execv(argv[0], argv.data());
      ::_exit(122);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFSTOPPED(status)) return std::nullopt;
    ::ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_TRACEEXEC | PTRACE_O_EXITKILL);
    int pass = 0;  // a signal of the converter's own to hand on
    for (;;) {
      ::ptrace(PTRACE_SYSCALL, pid, nullptr, pass);
      pass = 0;
      ::waitpid(pid, &status, 0);
      if (!WIFSTOPPED(status)) return status;  // ended without such a write
      if (WSTOPSIG(status) == (SIGTRAP | 0x80)) {
        __ptrace_syscall_info info{};
        ::ptrace(PTRACE_GET_SYSCALL_INFO, pid, sizeof info, &info);
        if (info.op == PTRACE_SYSCALL_INFO_ENTRY && info.entry.nr == SYS_write && info.entry.args[0] > 2) {
          // Queued now, taken once the write returns, with no tracer left.
          ::kill(pid, signal);
          ::ptrace(PTRACE_DETACH, pid, nullptr, 0);
          ::waitpid(pid, &status, 0);
          return status;
        }
      } else if (status >> 16 == 0 && WSTOPSIG(status) != SIGSTOP) {
        pass = WSTOPSIG(status);  // not an event stop (the exec): the converter's own signal
      }
    }
  }

  fs::path dir_;
};

// The picture of the statement documentation's example: black, white; red,
// the marker; green, blue.
Picture Example() {
  Picture p;
  p.Replace(2, 3, {0x000000, 0xFFFFFF, 0x0000FF, TransparentMarker, 0x00FF00, 0xFF0000});
  return p;
}

// A PNG from RGBA samples.
std::string Png(unsigned w, unsigned h, const std::vector<unsigned char>& rgba) {
  const EncodedPng png = EncodeRgbaPng(rgba.data(), w, h);
  return std::string(png.bytes.get(), png.bytes.get() + png.size);
}

std::vector<ColorValue> PixelsOf(const Picture& p) { return {p.Pixels().begin(), p.Pixels().end()}; }

TEST_F(Cli, DimgrobWritesTheEditorsStatement) {
  WriteAll(File("example.bmp"), AsString(EncodeBmp24(Example())));
  const std::string statement = "DIMGROB_P(G?, 2, 3, {#80017C007FFF0000:64h ,#1F03E0:64h });";

  Result r = Run({"dimgrob", File("example.bmp")});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, statement + "\n");
  EXPECT_EQ(r.err, "");

  r = Run({"dimgrob", "--crlf", File("example.bmp")});
  EXPECT_EQ(r.out, statement + "\r\n");

  // Another transparent colour: the marker is an ordinary near-white now,
  // and black is transparent.
  r = Run({"dimgrob", "--transparent", "#000000", File("example.bmp")});
  EXPECT_EQ(r.out, "DIMGROB_P(G?, 2, 3, {#7FFF7C007FFF8001:64h ,#1F03E0:64h });\n");

  // Standard input, and a longer picture whose lines all end.
  Picture big;
  big.SetWidth(10);
  big.SetHeight(10);
  r = Run({"dimgrob", "--crlf", "-"}, AsString(EncodeBmp24(big)));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out.size(), 276u + 279u + 51u + 6u);
  EXPECT_EQ(r.out.substr(r.out.size() - 5), "});\r\n");
}

// The program interpreter (the dynamic loader) that a program's headers
// name; empty for a program without one.
std::string InterpreterOf(const fs::path& program) {
  const std::string bytes = ReadAll(program);
  Elf64_Ehdr header;
  if (bytes.size() < sizeof header) return "";
  std::memcpy(&header, bytes.data(), sizeof header);
  if (header.e_ident[EI_CLASS] != ELFCLASS64) return "";
  for (unsigned i = 0; i < header.e_phnum; ++i) {
    Elf64_Phdr entry;
    const std::size_t at = header.e_phoff + std::size_t{i} * header.e_phentsize;
    if (at + sizeof entry > bytes.size()) return "";
    std::memcpy(&entry, bytes.data() + at, sizeof entry);
    if (entry.p_type == PT_INTERP && entry.p_offset + entry.p_filesz <= bytes.size())
      return std::string(bytes.c_str() + entry.p_offset);  // ends in a NUL
  }
  return "";
}

// Started through the dynamic loader named on the command line, the
// converter works as when it is started itself.
TEST_F(Cli, WorksWhenStartedThroughTheLoader) {
  const std::string loader = InterpreterOf(TESSALINE_CLI);
  if (loader.empty()) GTEST_SKIP() << "the converter names no loader";
  WriteAll(File("example.bmp"), AsString(EncodeBmp24(Example())));
  const Result r = RunAfter(Quote(loader) + " ", {"dimgrob", File("example.bmp")});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "DIMGROB_P(G?, 2, 3, {#80017C007FFF0000:64h ,#1F03E0:64h });\n");
  EXPECT_EQ(r.err, "");
}

TEST_F(Cli, PngAlphaDecidesTransparency) {
  // Opaque #FEFFFF, alpha 127 (transparent), alpha 128 (opaque red), alpha 0.
  WriteAll(File("a.png"), Png(4, 1, {0xFE, 0xFF, 0xFF, 255, 1, 2, 3, 127, 0xFF, 0, 0, 128, 0, 0, 0, 0}));
  const Result r = Run({"dimgrob", File("a.png")});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // Groups from the first pixel up: 7FFF, 8001, 7C00, 8001.
  EXPECT_EQ(r.out, "DIMGROB_P(G?, 4, 1, {#80017C0080017FFF:64h });\n");
}

TEST_F(Cli, IconPrintsOneLine) {
  WriteAll(File("example.bmp"), AsString(EncodeBmp24(Example())));
  const Result r = Run({"icon", File("example.bmp")});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out.rfind("ICON name 89504E470D0A1A0A0000000D49484452", 0), 0u);
  EXPECT_EQ(r.out.substr(r.out.size() - 26), "0000000049454E44AE426082;\n");
  EXPECT_EQ(r.out.find('\n'), r.out.size() - 1);
}

TEST_F(Cli, PicturesSurviveTheRoundTripThroughEitherStatement) {
  // Colours the calculator holds exactly, and transparent pixels.
  Picture original;
  std::vector<ColorValue> pixels;
  for (int i = 0; i < 7 * 5; ++i) {
    const unsigned c5 = static_cast<unsigned>(i * 7) % 32;
    const unsigned c8 = (c5 << 3) | (c5 >> 2);
    pixels.push_back(i % 6 == 0 ? TransparentMarker : RgbToColor(c8, 255 - c8, c8 / 2 & 0xF8));
  }
  for (auto& c : pixels) c = CalcColorToColor(ColorToCalcColor(c, TransparentMarker));
  original.Replace(7, 5, pixels);
  WriteAll(File("in.bmp"), AsString(EncodeBmp24(original)));

  for (const std::string statement : {"dimgrob", "icon"}) {
    for (const std::string ext : {".png", ".bmp"}) {
      SCOPED_TRACE(statement + ext);
      const Result written = Run({statement, File("in.bmp")});
      ASSERT_EQ(written.exitCode, 0) << written.err;
      WriteAll(File("statement.txt"), written.out);
      const fs::path out = File("out" + ext);
      const Result read = Run({"image", "-o", out, File("statement.txt")});
      ASSERT_EQ(read.exitCode, 0) << read.err;
      const std::string bytes = ReadAll(out);
      const InputImage back =
          DecodeImage(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), TransparentMarker);
      EXPECT_EQ(back.picture.GetWidth(), 7);
      EXPECT_EQ(back.picture.GetHeight(), 5);
      std::vector<ColorValue> got = PixelsOf(back.picture);
      // A PNG marks transparency by alpha: count those as the marker.
      for (auto& c : got)
        if (c == back.transparentColor) c = TransparentMarker;
      EXPECT_EQ(got, pixels);
    }
  }
}

TEST_F(Cli, BadInputFailsWithOneLineNamingTheFile) {
  std::string badPlanes = AsString(EncodeBmp24(Example()));
  badPlanes[26] = 2;  // planes
  WriteAll(File("bad.bmp"), badPlanes);
  WriteAll(File("cut.txt"), "DIMGROB_P(G?");
  WriteAll(File("short.txt"), "DIMGROB_P(G?, 3, 3, {#0:64h ,#0:64h");
  WriteAll(File("noicon.txt"), "ICON name 0123;");
  WriteAll(File("text.bmp"), "hello");
  {
    // One pixel wider than the largest picture, as a PNG and as a BMP.
    const std::vector<unsigned char> rgba(std::size_t{Picture::kMaxSide + 1} * 4, 0x80);
    const EncodedPng png = EncodeRgbaPng(rgba.data(), Picture::kMaxSide + 1, 1);
    WriteAll(File("wide.png"), std::string(reinterpret_cast<const char*>(png.bytes.get()), png.size));
    std::string bmp = AsString(EncodeBmp24(Example()));
    bmp[18] = static_cast<char>((Picture::kMaxSide + 1) & 0xFF);  // width, little-endian
    bmp[19] = static_cast<char>((Picture::kMaxSide + 1) >> 8);
    WriteAll(File("wide.bmp"), bmp);
  }
  WriteAll(File("empty"), "");

  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const Case cases[] = {
      {{"dimgrob", File("bad.bmp")}, "tessaline-cli: " + File("bad.bmp").string() + ": Bitmap image is not valid\n"},
      {{"icon", File("text.bmp")}, "tessaline-cli: " + File("text.bmp").string() + ": Stream read error\n"},
      {{"dimgrob", File("missing.bmp")},
       "tessaline-cli: " + File("missing.bmp").string() + ": No such file or directory\n"},
      {{"dimgrob", File("wide.png")},
       "tessaline-cli: " + File("wide.png").string() + ": The picture is 8193 x 1 pixels; the largest is 8192 x 8192\n"},
      {{"icon", File("wide.bmp")},
       "tessaline-cli: " + File("wide.bmp").string() + ": The picture is 8193 x 3 pixels; the largest is 8192 x 8192\n"},
      {{"image", "-o", File("o.png"), File("cut.txt")},
       "tessaline-cli: " + File("cut.txt").string() + ": The DIMGROB_P statement has no valid width and height\n"},
      {{"image", "-o", File("o.png"), File("short.txt")},
       "tessaline-cli: " + File("short.txt").string() + ": The DIMGROB_P statement ends after 8 of its 9 pixels\n"},
      {{"image", "-o", File("o.png"), File("noicon.txt")},
       "tessaline-cli: " + File("noicon.txt").string() + ": The ICON statement holds no PNG image that can be read\n"},
      // An empty file makes no statement and no picture, whatever the command.
      {{"dimgrob", File("empty")}, "tessaline-cli: " + File("empty").string() + ": The file is empty\n"},
      {{"dimgrob", "-"}, "tessaline-cli: <stdin>: The file is empty\n"},
      {{"icon", File("empty")}, "tessaline-cli: " + File("empty").string() + ": The file is empty\n"},
      {{"image", "-o", File("o.png"), File("empty")}, "tessaline-cli: " + File("empty").string() + ": The file is empty\n"},
  };
  for (const auto& c : cases) {
    const Result r = Run(c.args);
    EXPECT_EQ(r.exitCode, 1) << c.err;
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
  }
  EXPECT_FALSE(fs::exists(File("o.png")));
}

// A file name may hold line breaks, terminal escapes and bytes that are not
// UTF-8: its message stays one line and shows them escaped. UTF-8 names are
// printed as they are.
TEST_F(Cli, NamesInMessagesStayOnOneLine) {
  const std::pair<std::string, std::string> names[] = {
      {"two\nlines.bmp", "two\\nlines.bmp"},
      {"\x1b[31mred\x1b[0m.bmp", "\\x1b[31mred\\x1b[0m.bmp"},
      {"tab\there\r.bmp", "tab\\there\\r.bmp"},
      {"bell\a del\x7f.bmp", "bell\\x07 del\\x7f.bmp"},
      {"c1 \xc2\x9b" "31m.bmp", "c1 \\xc2\\x9b31m.bmp"},
      {"not UTF-8 \xff \xc3.bmp", "not UTF-8 \\xff \\xc3.bmp"},
      {"surrogate \xed\xa0\x80.bmp", "surrogate \\xed\\xa0\\x80.bmp"},
      {"Grüße ✓ 😀.bmp", "Grüße ✓ 😀.bmp"},
  };
  const std::string folder = dir_.string() + "/";
  for (const auto& [name, shown] : names) {
    const Result r = Run({"dimgrob", folder + name});
    EXPECT_EQ(r.exitCode, 1) << shown;
    EXPECT_EQ(r.err, "tessaline-cli: " + folder + shown + ": No such file or directory\n");
  }

  // The output's name, and a name in a usage error.
  WriteAll(File("s.txt"), "DIMGROB_P(G?, 1, 1, {#0:64h });");
  Result r = Run({"image", "-o", folder + "no\nwhere/out.png", File("s.txt")});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "tessaline-cli: " + folder + "no\\nwhere/out.png: No such file or directory\n");
  r = Run({"frob\x1b]0;title\x07"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.err.rfind("tessaline-cli: unknown command 'frob\\x1b]0;title\\x07'\nUsage:\n", 0), 0u) << r.err;
}

TEST_F(Cli, UsageErrorsExitWithTwoAndTheUsage) {
  const std::vector<std::string> cases[] = {
      {},
      {"dimgrob"},
      {"dimgrob", "--bogus", "x.bmp"},
      {"convert", "x.bmp"},
      {"image", "-o", "o.png", "a.txt", "b.txt"},
      {"dimgrob", "--transparent", "red", "x.bmp"},
      {"dimgrob", "--transparent"},
      {"image", "s.txt"},
      {"image", "-o", "out.gif", "s.txt"},
      {"icon", "--crlf", "x.bmp"},
  };
  for (const auto& args : cases) {
    const Result r = Run(args);
    EXPECT_EQ(r.exitCode, 2) << (args.empty() ? "" : args.back());
    EXPECT_NE(r.err.find("Usage:\n  tessaline-cli dimgrob"), std::string::npos);
  }
  const Result help = Run({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("  tessaline-cli image   -o OUT STATEMENT\n"), std::string::npos);
}

TEST_F(Cli, AFailedConversionLeavesTheOutputAlone) {
  WriteAll(File("out.png"), "old");
  WriteAll(File("cut.txt"), "garbage");
  EXPECT_EQ(Run({"image", "-o", File("out.png"), File("cut.txt")}).exitCode, 1);
  EXPECT_EQ(ReadAll(File("out.png")), "old");

  // A folder where the output should go: the write fails and says where.
  WriteAll(File("s.txt"), "DIMGROB_P(G?, 1, 1, {#0:64h });");
  const Result r = Run({"image", "-o", File("nowhere/out.png"), File("s.txt")});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err.rfind("tessaline-cli: " + File("nowhere/out.png").string() + ": ", 0), 0u) << r.err;
  for (const auto& entry : fs::directory_iterator(dir_))
    EXPECT_EQ(entry.path().filename().string().find("out.png."), std::string::npos) << "temporary file left";
}

// OUT reached through symbolic links: the file at the end of the chain gets
// the picture and the links stay links. An existing file keeps its mode; a
// new one gets 0666 less the umask.
TEST_F(Cli, OutputKeepsItsLinksAndMode) {
  WriteAll(File("s.txt"), "DIMGROB_P(G?, 1, 1, {#0:64h });");
  fs::create_directories(File("real"));
  WriteAll(File("real/private.png"), "old");
  fs::permissions(File("real/private.png"), fs::perms(0600));
  WriteAll(File("real/shared.bmp"), "old");
  fs::permissions(File("real/shared.bmp"), fs::perms(0604));
  fs::create_symlink("real/private.png", File("relative.png"));  // read from the link's folder
  fs::create_symlink(File("relative.png"), File("chain.png"));   // a link to a link
  fs::create_symlink(File("real/new.png"), File("dangling.png"));
  Picture black;
  black.Replace(1, 1, {kBlack});

  struct Case {
    std::string out;
    fs::path written;
    unsigned mode;
  };
  const Case cases[] = {
      {File("chain.png"), File("real/private.png"), 0600},
      {File("real/shared.bmp"), File("real/shared.bmp"), 0604},
      {File("dangling.png"), File("real/new.png"), 0640},  // umask 027
      {File("fresh.bmp"), File("fresh.bmp"), 0640},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.out);
    const Result r = RunAfter("umask 027; ", {"image", "-o", c.out, File("s.txt")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ReadAll(c.written), AsString(c.written.extension() == ".png" ? EncodePng(black) : EncodeBmp24(black)));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(c.written)));
    EXPECT_EQ(static_cast<unsigned>(fs::status(c.written).permissions()), c.mode);
  }
  for (const char* link : {"relative.png", "chain.png", "dangling.png"})
    EXPECT_TRUE(fs::is_symlink(File(link))) << link;

  // A pipe is no file to replace: renaming over it would take it from its
  // readers.
  ASSERT_EQ(::mkfifo(File("pipe.png").c_str(), 0644), 0);
  fs::create_symlink(File("pipe.png"), File("to-pipe.png"));
  const Result r = Run({"image", "-o", File("to-pipe.png"), File("s.txt")});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "tessaline-cli: " + File("to-pipe.png").string() + ": Not a regular file\n");
  EXPECT_TRUE(fs::is_fifo(File("pipe.png")));
  EXPECT_TRUE(fs::is_symlink(File("to-pipe.png")));

  // Nothing left over beside either end of the links.
  for (const fs::path& folder : {dir_, File("real")})
    for (const auto& entry : fs::directory_iterator(folder))
      EXPECT_EQ(entry.path().filename().string().find(".png."), std::string::npos) << entry.path();
}

// The converter under address-space limits from what it needs to start up
// to what the whole job needs, a quarter megabyte apart: wherever memory
// runs out (reading, decoding, encoding, making the text), it either does
// the whole job or fails with exit 1 and its one line, printing nothing
// and leaving OUT as it was. At some of the limits only the PNG encoder
// runs out, which its message shows.
TEST_F(Cli, RunningOutOfMemoryNeverGivesABrokenResult) {
  if (!test::kAddressSpaceLimitsWork) GTEST_SKIP() << "the address sanitizer takes over allocation failures";
  constexpr long kStepKib = 256;
  // The allocator's settings are given (no transparent huge pages, and so
  // no second start), so that each step needs the same memory every time.
  const auto limited = [&](long kib, const std::vector<std::string>& args) {
    return RunAfter("ulimit -v " + std::to_string(kib) + "; GLIBC_TUNABLES=glibc.malloc.hugetlb=0 ", args);
  };
  // With only a few megabytes the program cannot start at all: the loader
  // fails to map its libraries. The steps begin a little above the least
  // limit at which it reports a missing file.
  long start = 1024;
  while (start < 256 * 1024 && limited(start, {"dimgrob", File("missing.bmp")}).exitCode != 1) start += kStepKib;
  start += 2 * kStepKib;

  // 1024 x 1024 pixels of noise. The encoder holds its input, the PNG and
  // little more, so only where the PNG is as large as its input does it
  // need more memory than the steps before it (the picture and the input
  // together) and after it (the PNG and the text written from it): a
  // picture that compresses well, or a smaller one, runs out in those
  // steps first at every limit.
  std::vector<ColorValue> pixels(std::size_t{1024} * 1024);
  std::uint32_t noise = 1;
  for (ColorValue& c : pixels) {
    noise = noise * 1664525u + 1013904223u;
    c = (noise >> 8) & kRgbMask;
  }
  Picture picture;
  picture.Replace(1024, 1024, std::move(pixels));
  WriteAll(File("in.bmp"), AsString(EncodeBmp24(picture)));
  const Result icon = Run({"icon", File("in.bmp")});
  ASSERT_EQ(icon.exitCode, 0) << icon.err;
  WriteAll(File("icon.txt"), icon.out);
  ASSERT_EQ(Run({"image", "-o", File("whole.png"), File("icon.txt")}).exitCode, 0);

  struct Job {
    std::vector<std::string> args;
    std::string out;  // the file written, or empty for standard output
    std::string whole;
    std::string encoderFailure;
  };
  const Job jobs[] = {
      {{"icon", File("in.bmp")}, "", icon.out, "The ICON statement could not be made"},
      {{"image", "-o", File("out.png"), File("icon.txt")}, File("out.png"), ReadAll(File("whole.png")),
       "The PNG encoder failed"},
  };
  for (const Job& job : jobs) {
    SCOPED_TRACE(job.args[0]);
    bool done = false;
    bool encoderFailed = false;
    for (long kib = start; !done && kib < 512 * 1024; kib += kStepKib) {
      if (!job.out.empty()) WriteAll(job.out, "old");
      const Result r = limited(kib, job.args);
      const std::string written = job.out.empty() ? r.out : ReadAll(job.out);
      if (r.exitCode == 0) {
        done = true;
        EXPECT_TRUE(written == job.whole) << kib << " KiB: exit 0 with another result: " << written.substr(0, 80);
        continue;
      }
      EXPECT_EQ(r.exitCode, 1) << kib << " KiB: " << r.err;
      EXPECT_EQ(r.out, "") << kib << " KiB";
      EXPECT_EQ(r.err.rfind("tessaline-cli: ", 0), 0u) << kib << " KiB: " << r.err;
      EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << kib << " KiB: " << r.err;
      if (!job.out.empty()) {
        EXPECT_EQ(written, "old") << kib << " KiB";
      }
      encoderFailed = encoderFailed || r.err.ends_with(": " + job.encoderFailure + "\n");
    }
    EXPECT_TRUE(done) << "no limit below 512 MiB was enough";
    EXPECT_TRUE(encoderFailed) << "at no limit did only the encoder run out";
  }
  for (const auto& entry : fs::directory_iterator(dir_))
    EXPECT_FALSE(entry.path().filename().string().starts_with(".tsl-")) << "temporary file left";
}

// The temporary file's name fits beside an OUT whose name is as long as
// the file system allows.
TEST_F(Cli, OutputNamesOfTheLongestLengthWork) {
  WriteAll(File("s.txt"), "DIMGROB_P(G?, 1, 1, {#0:64h });");
  Picture black;
  black.Replace(1, 1, {kBlack});
  const std::string name = std::string(255 - 4, 'n') + ".png";
  const Result r = Run({"image", "-o", File(name), File("s.txt")});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadAll(File(name)), AsString(EncodePng(black)));
}

// Ended by a signal in the middle of writing OUT, the converter removes its
// temporary file and still ends as that signal ends a program; OUT stays as
// it was.
TEST_F(Cli, AnInterruptedWriteLeavesNothingBehind) {
  WriteAll(File("s.txt"), "DIMGROB_P(G?, 1, 1, {#0:64h });");
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    WriteAll(File("out.png"), "old");
    const std::optional<int> status = RunSignalledAtTheWrite({"image", "-o", File("out.png"), File("s.txt")}, signal);
    if (!status) GTEST_SKIP() << "this system lets no process be traced";
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == signal) << "wait status " << *status;
    EXPECT_EQ(ReadAll(File("out.png")), "old");
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"out.png", "s.txt", "stderr"}));
  }
}

// Several inputs in one run: the files a batch is made of, and each one's
// statement as a run of its own prints it.
class CliBatch : public Cli {
 protected:
  void SetUp() override {
    Cli::SetUp();
    WriteAll(File("example.bmp"), AsString(EncodeBmp24(Example())));
    // Opaque red, transparent, opaque green.
    WriteAll(File("alpha.png"), Png(3, 1, {255, 0, 0, 255, 9, 9, 9, 0, 0, 255, 0, 255}));
    Picture big;  // several lines, so that every line break shows
    big.SetWidth(30);
    big.SetHeight(9);
    big.SetPixel(29, 8, 0x0000FF);
    WriteAll(File("big.bmp"), AsString(EncodeBmp24(big)));
    std::string badPlanes = AsString(EncodeBmp24(Example()));
    badPlanes[26] = 2;  // planes
    WriteAll(File("bad.bmp"), badPlanes);
  }

  // What `args` followed by `input` alone prints.
  std::string Alone(std::vector<std::string> args, const std::string& input) const {
    args.push_back(input);
    const Result r = Run(args, input == "-" ? ReadAll(File("big.bmp")) : "");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.out;
  }
};

// Each statement comes after its comment line, in the order of the command
// line, exactly as a run of its own prints it; a bad input in the middle
// gets its one line on standard error and nothing in the output, and the
// ones after it are still done.
TEST_F(CliBatch, WritesEachStatementAfterACommentNamingItsFile) {
  WriteAll(File("empty.png"), "");
  {
    const std::vector<unsigned char> rgba(std::size_t{Picture::kMaxSide + 1} * 4, 0x80);
    WriteAll(File("wide.png"), Png(Picture::kMaxSide + 1, 1, rgba));
  }
  struct Bad {
    std::string file;
    std::string message;
  };
  const Bad bads[] = {
      {File("bad.bmp"), "Bitmap image is not valid"},
      {File("missing.png"), "No such file or directory"},
      {File("empty.png"), "The file is empty"},
      {File("wide.png"), "The picture is 8193 x 1 pixels; the largest is 8192 x 8192"},
  };
  const std::vector<std::string> options[] = {{"dimgrob"}, {"dimgrob", "--crlf"}, {"icon"}};
  for (const auto& opts : options) {
    const std::string lineBreak = opts.back() == "--crlf" ? "\r\n" : "\n";
    // Not in name order, and standard input among them.
    const std::vector<std::string> goods = {File("example.bmp"), "-", File("alpha.png")};
    std::string expected;
    for (const std::string& good : goods)
      expected += "// " + (good == "-" ? "<stdin>" : good) + lineBreak + Alone(opts, good);

    std::vector<std::string> args = opts;
    args.insert(args.end(), goods.begin(), goods.end());
    Result r = Run(args, ReadAll(File("big.bmp")));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(r.err, "");

    for (const Bad& bad : bads) {
      SCOPED_TRACE(opts.back() + " with " + bad.file);
      args = opts;
      args.insert(args.end(), {goods[0], bad.file, goods[1], goods[2]});
      r = Run(args, ReadAll(File("big.bmp")));
      EXPECT_EQ(r.exitCode, 1);
      EXPECT_EQ(r.out, expected);
      EXPECT_EQ(r.err, "tessaline-cli: " + bad.file + ": " + bad.message + "\n");
    }
  }

  // Every input bad: each has its line, in order, and the output is empty.
  const Result r = Run({"icon", File("bad.bmp"), File("missing.png")});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "tessaline-cli: " + File("bad.bmp").string() + ": Bitmap image is not valid\n" +
                       "tessaline-cli: " + File("missing.png").string() + ": No such file or directory\n");
}

// The comment names the file as the command line gave it, escaped as in
// messages: a line break or a terminal escape in a name never ends the
// comment line or reaches the terminal.
TEST_F(CliBatch, CommentLinesStayOneLine) {
  const std::pair<std::string, std::string> names[] = {
      {"two\nlines.bmp", "two\\nlines.bmp"},
      {"cr\r.bmp", "cr\\r.bmp"},
      {"\x1b[31mred.bmp", "\\x1b[31mred.bmp"},
      {"not UTF-8 \xff.bmp", "not UTF-8 \\xff.bmp"},
      {"Grüße ✓.bmp", "Grüße ✓.bmp"},
  };
  std::vector<std::string> args = {"dimgrob", "--crlf"};
  std::string expected;
  for (const auto& [name, shown] : names) {
    fs::copy_file(File("example.bmp"), File(name));
    args.push_back(File(name));
    expected += "// " + dir_.string() + "/" + shown + "\r\n" + Alone({"dimgrob", "--crlf"}, File(name));
  }
  const Result r = Run(args);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, expected);
  // Every line is a comment or a statement's.
  std::size_t lines = 0;
  for (std::size_t at = 0; at < r.out.size(); ++lines) {
    EXPECT_TRUE(r.out.compare(at, 3, "// ") == 0 || r.out.compare(at, 10, "DIMGROB_P(") == 0) << r.out.substr(at, 20);
    const std::size_t end = r.out.find("\r\n", at);
    ASSERT_NE(end, std::string::npos) << "the last line is not ended";
    at = end + 2;
  }
  EXPECT_EQ(lines, 2 * std::size(names));
}

// Standard output that cannot be written ends the batch with one line about
// it, not one line for every input.
TEST_F(CliBatch, AFullStandardOutputIsReportedOnce) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  const std::string command = Quote(TESSALINE_CLI) + " dimgrob " + Quote(File("example.bmp")) + " " +
                              Quote(File("alpha.png")) + " " + Quote(File("big.bmp")) + " >/dev/full 2>" +
                              Quote(File("stderr"));
  const int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_EQ(ReadAll(File("stderr")), "tessaline-cli: standard output: No space left on device\n");
}

// -o DIR: each input's statement alone (no comment line) in DIR/NAME.txt,
// NAME being the input's file name without its extension, exactly as a run
// of its own prints it. A bad input leaves no file, and an existing one as
// it was.
TEST_F(CliBatch, OutputFolderGetsAFilePerInput) {
  fs::create_directories(File("in"));
  fs::create_directories(File("out"));
  fs::copy_file(File("alpha.png"), File("in/two.dots.png"));
  fs::copy_file(File("example.bmp"), File("in/no-extension"));
  fs::copy_file(File("example.bmp"), File("in/.hidden"));
  WriteAll(File("out/bad.txt"), "old");

  struct Case {
    std::vector<std::string> options;
    std::string folder;
  };
  const Case cases[] = {
      {{"dimgrob"}, File("out")},
      {{"dimgrob", "--crlf", "--name", "G4"}, File("out").string() + "/"},
      {{"icon", "--name=sprite_1"}, File("out")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options.back());
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"-o", c.folder, File("example.bmp"), File("bad.bmp"), File("in/two.dots.png"),
                             File("in/no-extension"), File("in/.hidden")});
    const Result r = Run(args);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "tessaline-cli: " + File("bad.bmp").string() + ": Bitmap image is not valid\n");
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(File("out"))) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".hidden.txt", "bad.txt", "example.txt", "no-extension.txt",
                                               "two.dots.txt"}));
    EXPECT_EQ(ReadAll(File("out/bad.txt")), "old");
    EXPECT_EQ(ReadAll(File("out/example.txt")), Alone(c.options, File("example.bmp")));
    EXPECT_EQ(ReadAll(File("out/two.dots.txt")), Alone(c.options, File("alpha.png")));
    EXPECT_EQ(ReadAll(File("out/no-extension.txt")), Alone(c.options, File("example.bmp")));
    EXPECT_EQ(ReadAll(File("out/.hidden.txt")), Alone(c.options, File("example.bmp")));
  }

  // An output that cannot be written is reported by its own name, and the
  // other inputs are still done.
  fs::remove_all(File("out"));
  fs::create_directories(File("out/example.txt"));
  const Result r = Run({"dimgrob", "-o", File("out"), File("example.bmp"), File("alpha.png")});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "tessaline-cli: " + File("out/example.txt").string() + ": Is a directory\n");
  EXPECT_EQ(ReadAll(File("out/alpha.txt")), Alone({"dimgrob"}, File("alpha.png")));
}

// -o DIR is refused, before anything is read or written, when DIR is no
// folder, when two inputs would give the same file (a later one would
// replace the earlier one's), and for standard input, which has no name.
TEST_F(CliBatch, OutputFolderRefusals) {
  fs::create_directories(File("out"));
  fs::create_directories(File("other"));
  fs::copy_file(File("alpha.png"), File("other/example.png"));
  WriteAll(File("plain"), "");
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{"dimgrob", "-o", File("missing"), File("example.bmp")},
       "-o names no folder: '" + File("missing").string() + "': No such file or directory"},
      {{"icon", "-o", File("plain"), File("example.bmp")},
       "-o names no folder: '" + File("plain").string() + "' is not a directory"},
      {{"dimgrob", "-o", File("out"), File("example.bmp"), File("other/example.png")},
       "'" + File("example.bmp").string() + "' and '" + File("other/example.png").string() +
           "' would both be written to '" + File("out/example.txt").string() + "'"},
      {{"icon", "-o", File("out"), File("alpha.png"), File("example.bmp"), File("alpha.png")},
       "'" + File("alpha.png").string() + "' and '" + File("alpha.png").string() + "' would both be written to '" +
           File("out/alpha.txt").string() + "'"},
      {{"dimgrob", "-o", File("out"), File("example.bmp"), "-"},
       "standard input (-) has no file name to name a statement file in -o DIR after"},
      {{"dimgrob", "-o", File("out"), dir_.string() + "/"}, "'" + dir_.string() + "/' names no file to name a statement file after"},
  };
  for (const Case& c : cases) {
    const Result r = Run(c.args);
    EXPECT_EQ(r.exitCode, 2) << c.message;
    EXPECT_EQ(r.err.rfind("tessaline-cli: " + c.message + "\nUsage:\n", 0), 0u) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(fs::is_empty(File("out"))) << c.message;
  }
}

// --name puts the graphic variable or the ICON name into the statement,
// which is otherwise the statement without it, whatever the line breaks.
TEST_F(CliBatch, NamesGoIntoTheStatement) {
  const std::string dimgrob = Alone({"dimgrob"}, File("big.bmp"));
  const std::string dimgrobCrLf = Alone({"dimgrob", "--crlf"}, File("big.bmp"));
  const std::string icon = Alone({"icon"}, File("big.bmp"));
  ASSERT_EQ(dimgrobCrLf.rfind("DIMGROB_P(G?, ", 0), 0u);
  ASSERT_GT(std::count(dimgrobCrLf.begin(), dimgrobCrLf.end(), '\n'), 2);
  ASSERT_EQ(icon.rfind("ICON name ", 0), 0u);
  struct Case {
    std::vector<std::string> options;
    std::string expected;
  };
  const std::string max = "abcdefghijklmnopqrstuvwxyz_01234";
  const Case cases[] = {
      {{"dimgrob", "--name", "G1"}, "DIMGROB_P(G1" + dimgrob.substr(12)},
      {{"dimgrob", "--name=G9", "--crlf"}, "DIMGROB_P(G9" + dimgrobCrLf.substr(12)},
      {{"--crlf", "--name", "G0", "dimgrob"}, "DIMGROB_P(G0" + dimgrobCrLf.substr(12)},
      {{"dimgrob", "--name", "G?"}, dimgrob},
      {{"icon", "--name", "sprite"}, "ICON sprite" + icon.substr(9)},
      {{"icon", "--name=_run_2"}, "ICON _run_2" + icon.substr(9)},
      {{"icon", "--name", "7"}, "ICON 7" + icon.substr(9)},
      {{"icon", "--name", max}, "ICON " + max + icon.substr(9)},
      {{"icon", "--name", "x", "--name", "last"}, "ICON last" + icon.substr(9)},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.options;
    args.push_back(File("big.bmp"));
    const Result r = Run(args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, c.expected) << c.options.back();
  }

  // In a batch every statement gets the name.
  const Result r = Run({"icon", "--name", "s", File("big.bmp"), File("big.bmp")});
  const std::string named = "ICON s" + icon.substr(9);
  EXPECT_EQ(r.out, "// " + File("big.bmp").string() + "\n" + named + "// " + File("big.bmp").string() + "\n" + named);
}

// Any other name is a usage error naming it, and nothing is printed.
TEST_F(CliBatch, BadNamesAreUsageErrors) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::string dimgrobRule = "--name for dimgrob takes G? or G0 to G9, not ";
  const std::string iconRule = "--name for icon takes 1 to 32 letters, digits or underscores, not ";
  const std::string tooLong(33, 'a');
  const Case cases[] = {
      {{"dimgrob", "--name", "G10"}, dimgrobRule + "'G10'"},
      {{"dimgrob", "--name", "g1"}, dimgrobRule + "'g1'"},
      {{"dimgrob", "--name=G"}, dimgrobRule + "'G'"},
      {{"dimgrob", "--name="}, dimgrobRule + "''"},
      {{"dimgrob", "--name", "sprite"}, dimgrobRule + "'sprite'"},
      {{"icon", "--name", "G?"}, iconRule + "'G?'"},
      {{"icon", "--name", "two words"}, iconRule + "'two words'"},
      {{"icon", "--name", "semi;colon"}, iconRule + "'semi;colon'"},
      {{"icon", "--name", "dash-ed"}, iconRule + "'dash-ed'"},
      {{"icon", "--name", "Grüße"}, iconRule + "'Grüße'"},
      {{"icon", "--name", "line\nbreak"}, iconRule + "'line\\nbreak'"},
      {{"icon", "--name="}, iconRule + "''"},
      {{"icon", "--name", tooLong}, iconRule + "'" + tooLong + "'"},
      {{"image", "--name", "G1", "-o", File("out.png")}, "image takes no --name"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.push_back(File("example.bmp"));
    const Result r = Run(args);
    EXPECT_EQ(r.exitCode, 2) << c.message;
    EXPECT_EQ(r.err.rfind("tessaline-cli: " + c.message + "\nUsage:\n", 0), 0u) << r.err;
    EXPECT_EQ(r.out, "");
  }
  const Result r = Run({"dimgrob", File("example.bmp"), "--name"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.err.rfind("tessaline-cli: --name needs a value\n", 0), 0u) << r.err;
}

// Standard input can be read only once.
TEST_F(CliBatch, StandardInputAtMostOnce) {
  const Result r = Run({"dimgrob", "-", File("example.bmp"), "-"}, ReadAll(File("example.bmp")));
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.err.rfind("tessaline-cli: standard input (-) is given more than once\nUsage:\n", 0), 0u) << r.err;
  EXPECT_EQ(r.out, "");
}

}  // namespace
}  // namespace tessaline::cli
