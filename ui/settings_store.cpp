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

// The file's bytes, or nothing when it is missing, cannot be read, is no
// regular file or is too large. Opening without blocking keeps a pipe or a
// device put in the file's place from stalling the start.
std::optional<std::string> ReadSettingsFile(const std::string& path) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) return std::nullopt;
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;

  // Reads at most one byte past the limit, so a file that grows or whose
  // reported size is wrong still cannot make us take more.
  std::string bytes;
  char chunk[64 * 1024];
  while (bytes.size() <= kMaxSettingsFileSize) {
    const ssize_t n = ::read(fd.get(), chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) return bytes;
    bytes.append(chunk, static_cast<std::size_t>(n));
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
// file. A failure at any point (the folder cannot be made, the disk is full)
// leaves the old file as it was and no temporary file behind.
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
  const std::optional<std::string> bytes = path_.empty() ? std::nullopt : ReadSettingsFile(path_);
  text_ = bytes ? IniText(*bytes) : IniText();
}

std::int32_t IniSettingsStore::ReadInteger(std::string_view section, std::string_view name,
                                           std::int32_t defaultValue) const {
  const std::optional<std::string_view> text = text_.Find(section, name);
  if (!text) return defaultValue;
  return TextToInt(*text).value_or(defaultValue);
}

void IniSettingsStore::WriteInteger(std::string_view section, std::string_view name, std::int32_t value) {
  // A save that fails where the section was still missing failed to create
  // it; one into an existing section failed to store the value.
  const bool creatingSection = !text_.HasSection(section);
  IniText changed = text_;
  changed.Set(section, name, std::to_string(value));
  if (path_.empty() || !SaveSettingsFile(path_, changed.Text())) {
    if (creatingSection) throw Failure("Failed to create key " + std::string(section));
    throw Failure("Failed to set data for '" + std::string(name) + "'");
  }
  text_ = std::move(changed);
}

void IniSettingsStore::Release() {
  path_.clear();
  text_ = IniText();
}

}  // namespace tessaline
