#include "ui/settings_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>

#include "core/failure.h"
#include "core/int_text.h"

namespace tessaline {
namespace {

// Closes a file descriptor when it goes out of scope.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closes now and tells whether the system took everything written.
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

// What reading the settings file found.
struct FileContents {
  enum State {
    kMissing,     // nothing a save could lose: start from an empty text
    kRead,        // `bytes` holds the whole file
    kUnreadable,  // a file is there but it must not be replaced
  } state = kMissing;
  std::string bytes;
};

// Reads the file, never waiting: a pipe or a device put in the file's place
// is turned away by its type before it is opened, and the open does not
// block should one slip in between. A folder in the file's place counts as
// missing: it holds nothing of ours, and no save can replace it anyway.
FileContents ReadSettingsFile(const std::string& path) {
  const FileContents unreadable{FileContents::kUnreadable, {}};
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    // No file, or a file where one of its folders should be.
    if (errno == ENOENT || errno == ENOTDIR) return {};
    return unreadable;
  }
  if (S_ISDIR(info.st_mode)) return {};
  if (!S_ISREG(info.st_mode)) return unreadable;

  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (fd.get() < 0) return errno == ENOENT ? FileContents{} : unreadable;
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return unreadable;

  // Reads at most one byte past the limit, so a file that grows or whose
  // reported size is wrong still cannot make us take more.
  FileContents read{FileContents::kRead, {}};
  char chunk[64 * 1024];
  while (read.bytes.size() <= kMaxSettingsFileSize) {
    const ssize_t n = ::read(fd.get(), chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return unreadable;
    if (n == 0) return read;
    read.bytes.append(chunk, static_cast<std::size_t>(n));
  }
  return unreadable;
}

// The file a save replaces: `path` itself, or, when it is a symbolic link,
// the file at the end of its links, so that the link survives the save.
// Nothing for a chain of links too long to be followed (a loop).
std::optional<std::string> FileBehindLinks(const std::string& path) {
  constexpr int kMaxLinks = 40;  // as many as the system follows
  std::filesystem::path current = path;
  for (int links = 0; links <= kMaxLinks; ++links) {
    struct stat info {};
    if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current.string();
    std::error_code error;
    const std::filesystem::path target = std::filesystem::read_symlink(current, error);
    if (error) return std::nullopt;
    // A relative target is relative to the folder holding the link.
    current = target.is_absolute() ? target : current.parent_path() / target;
  }
  return std::nullopt;
}

bool WriteAll(int fd, const std::string& text) {
  const char* p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

// Replaces the file with `text` in one step: the text goes to a temporary
// file beside it, reaches the disk, and only then is renamed over the old
// file, whose mode it takes. A failure at any point (the folder cannot be
// made, the disk is full) leaves the old file as it was and no temporary
// file behind. `path` is no symbolic link: renaming over one would put a
// plain file in the link's place.
bool SaveSettingsFile(const std::string& path, const std::string& text) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error || !std::filesystem::is_directory(folder, error)) return false;

  std::string temporary = path + ".XXXXXX";
  Fd fd(::mkstemp(temporary.data()));
  if (fd.get() < 0) return false;
  struct stat old {};
  if (::stat(path.c_str(), &old) == 0) ::fchmod(fd.get(), old.st_mode & 07777);  // keep the old file's mode
  const bool saved = WriteAll(fd.get(), text) && ::fsync(fd.get()) == 0 && fd.Close() &&
                     ::rename(temporary.c_str(), path.c_str()) == 0;
  if (!saved) {
    ::unlink(temporary.c_str());
    return false;
  }
  // The rename itself reaches the disk with the folder.
  Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());
  return true;
}

}  // namespace

std::string ConfigFolder(const char* xdgConfigHome, const char* home) {
  // A relative XDG_CONFIG_HOME is to be ignored, like an empty one.
  if (xdgConfigHome != nullptr && xdgConfigHome[0] == '/') return xdgConfigHome;
  if (home != nullptr && home[0] != '\0') return std::string(home) + "/.config";
  return {};
}

std::string ConfigFolder() { return ConfigFolder(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")); }

std::string SettingsFilePath(std::string_view folder, std::string_view key) {
  if (folder.empty() || key.empty()) return {};
  std::string path(folder);
  path.append("/").append(key).append(".ini");
  return path;
}

IniSettingsStore::IniSettingsStore(std::string folder) : folder_(std::move(folder)) {}

void IniSettingsStore::Open(std::string_view key) {
  path_ = SettingsFilePath(folder_, key);
  FileContents contents;
  if (!path_.empty()) contents = ReadSettingsFile(path_);
  text_ = contents.state == FileContents::kRead ? IniText(contents.bytes) : IniText();
}

std::int32_t IniSettingsStore::ReadInteger(std::string_view section, std::string_view name,
                                           std::int32_t defaultValue) const {
  const std::optional<std::string_view> text = text_.Find(section, name);
  if (!text) return defaultValue;
  return TextToInt(*text).value_or(defaultValue);
}

std::string IniSettingsStore::ReadString(std::string_view section, std::string_view name,
                                         std::string_view defaultValue) const {
  const std::optional<std::string_view> text = text_.Find(section, name);
  return std::string(text ? *text : defaultValue);
}

void IniSettingsStore::WriteInteger(std::string_view section, std::string_view name, std::int32_t value) {
  WriteText(section, name, std::to_string(value));
}

void IniSettingsStore::WriteString(std::string_view section, std::string_view name, std::string_view value) {
  WriteText(section, name, std::string(value));
}

void IniSettingsStore::WriteText(std::string_view section, std::string_view name, const std::string& value) {
  // A save that fails where the section was still missing failed to create
  // it; one into an existing section failed to store the value.
  const auto saveFailure = [&](bool creatingSection) {
    return creatingSection ? Failure("Failed to create key " + std::string(section))
                           : Failure("Failed to set data for '" + std::string(name) + "'");
  };
  if (path_.empty()) throw saveFailure(!text_.HasSection(section));

  // The file as it is now, not as it was at Open: another program, or
  // another run of the editor, may have written into it since, and all of
  // that is kept. A file that cannot be read is kept whole.
  const std::optional<std::string> file = FileBehindLinks(path_);
  if (!file) throw UnreadableSettings(path_);
  const FileContents contents = ReadSettingsFile(*file);
  if (contents.state == FileContents::kUnreadable) throw UnreadableSettings(path_);

  IniText changed(contents.bytes);
  const bool creatingSection = !changed.HasSection(section);
  changed.Set(section, name, value);
  // A file grown past the limit could not be read back at the next start.
  const std::string text = changed.Text();
  if (text.size() > kMaxSettingsFileSize || !SaveSettingsFile(*file, text)) throw saveFailure(creatingSection);
  text_ = std::move(changed);
}

void IniSettingsStore::Release() {
  path_.clear();
  text_ = IniText();
}

}  // namespace tessaline
