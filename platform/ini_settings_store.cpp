#include "platform/ini_settings_store.h"

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <system_error>

#include "core/failure.h"
#include "core/int_text.h"
#include "platform/atomic_file.h"
#include "platform/files.h"

namespace tessaline {
namespace {

// What reading the settings file found.
struct FileContents {
  enum State {
    kMissing,     // nothing a save could lose: start from an empty text
    kRead,        // `bytes` holds the whole file
    kUnreadable,  // a file is there but it must not be replaced
  } state = kMissing;
  std::string bytes;
};

#if defined(_WIN32)

// Reads the file. A folder in the file's place counts as missing: it holds
// nothing of ours, and no save can replace it anyway. Anything else that is
// no regular file is not opened.
FileContents ReadSettingsFile(const std::string& path) {
  const FileContents unreadable{FileContents::kUnreadable, {}};
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(PathFromUtf8(path), error);
  if (status.type() == std::filesystem::file_type::not_found || std::filesystem::is_directory(status)) return {};
  if (error || !std::filesystem::is_regular_file(status)) return unreadable;

  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(OpenFile(path, "rb"), &std::fclose);
  if (!file) return errno == ENOENT ? FileContents{} : unreadable;
  // Reads at most one byte past the limit, so a file that grows meanwhile
  // still cannot make us take more.
  FileContents read{FileContents::kRead, {}};
  char chunk[64 * 1024];
  while (read.bytes.size() <= kMaxSettingsFileSize) {
    const std::size_t n = std::fread(chunk, 1, sizeof chunk, file.get());
    read.bytes.append(chunk, n);
    if (n < sizeof chunk) return std::ferror(file.get()) ? unreadable : read;
  }
  return unreadable;
}

#else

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

 private:
  int fd_;
};

// Reads the file, never waiting: a pipe or a device put in the file's place
// is turned away by its type before it is opened, and the open does not
// block should one slip in between. A folder in the file's place counts as
// missing: it holds nothing of ours, and no save can replace it anyway. A
// chain of symbolic links that never ends is unreadable.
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

#endif

// Replaces the file with `text` in one step, through symbolic links, as
// every file the programs write (atomic_file.h): a failure at any point (the
// folder cannot be made, the disk is full) leaves the old file as it was and
// no temporary file behind. Throws Failure with the system's reason.
void SaveSettingsFile(const std::string& path, const std::string& text) {
  const std::filesystem::path folder = PathFromUtf8(path).parent_path();
  std::error_code error;
  if (!folder.empty()) {
    std::filesystem::create_directories(folder, error);
    std::error_code ignored;
    if (!error && !std::filesystem::is_directory(folder, ignored)) {
      error = std::make_error_code(std::errc::not_a_directory);
    }
  }
  if (error) {
    // As the system words it, without the full stop or line break some
    // systems end it with.
    std::string reason = error.message();
    while (!reason.empty() && (reason.back() == '.' || reason.back() == '\n' || reason.back() == '\r')) {
      reason.pop_back();
    }
    throw Failure(reason);
  }
  WriteFileAtomically(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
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
  const SettingsValue one{section, name, std::to_string(value)};
  WriteStrings({&one, 1});
}

void IniSettingsStore::WriteString(std::string_view section, std::string_view name, std::string_view value) {
  const SettingsValue one{section, name, std::string(value)};
  WriteStrings({&one, 1});
}

void IniSettingsStore::WriteStrings(std::span<const SettingsValue> values) {
  if (path_.empty()) throw Failure("No settings file is open");

  // The file as it is now, not as it was at Open: another program, or
  // another run of the editor, may have written into it since, and all of
  // that is kept. A file that cannot be read is kept whole.
  const FileContents contents = ReadSettingsFile(path_);
  if (contents.state == FileContents::kUnreadable) throw UnreadableSettings(path_);

  IniText changed(contents.bytes);
  for (const SettingsValue& v : values) changed.Set(v.section, v.name, v.value);
  // A file grown past the limit could not be read back at the next start.
  const std::string text = changed.Text();
  if (text.size() > kMaxSettingsFileSize) {
    throw Failure("The file would grow past " + std::to_string(kMaxSettingsFileSize >> 20) +
                  " MiB, more than is read back");
  }
  SaveSettingsFile(path_, text);
  text_ = std::move(changed);
}

void IniSettingsStore::Release() {
  path_.clear();
  text_ = IniText();
}

}  // namespace tessaline
