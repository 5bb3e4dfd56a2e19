/*
 * Gives the program one set of calls for naming, opening and identifying files and for the
 * standard streams, with a Windows and a POSIX body for most of them, chosen when compiling. On
 * Windows each call turns its UTF-8 name into wide text just before the system sees it. Both ways
 * of identifying a file fill the same FileIdentity, so a named file can be compared with the one
 * behind standard input. The user folders at the end share one search through the environment,
 * which differs only in its last step.
 */
#include "platform/files.h"

#include <cerrno>

#if defined(_WIN32)
#include <windows.h>  // before shellapi.h, which needs its definitions
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include "platform/wide_text.h"
#else
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdlib>

namespace tessaline {

#if defined(_WIN32)

// Goes through wide text because Windows reads a path built from narrow characters in the local
// code page.
std::filesystem::path PathFromUtf8(std::string_view utf8) { return std::filesystem::path(WideFromUtf8(utf8)); }

std::FILE* OpenFile(const std::string& utf8, const char* mode) {
  return ::_wfopen(WideFromUtf8(utf8).c_str(), WideFromUtf8(mode).c_str());
}

namespace {

// Takes both marks of a missing handle: CreateFileW fails with INVALID_HANDLE_VALUE, while
// GetStdHandle can also give null. The handle stays the caller's to close.
std::optional<FileIdentity> IdentityOfHandle(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr || !::GetFileInformationByHandle(handle, &info)) {
    return std::nullopt;
  }
  // The index comes in two 32-bit halves, each widened before the shift: high 1 and low 2 give
  // 0x100000002.
  return FileIdentity{info.dwVolumeSerialNumber,
                      std::uint64_t{info.nFileIndexHigh} << 32 | std::uint64_t{info.nFileIndexLow}};
}

}  // namespace

std::optional<FileIdentity> IdentityOf(const std::string& utf8) {
  // No access asked for, only attributes: a file open elsewhere, or one
  // the user may not read, still tells who it is. The backup flag lets a
  // folder be opened too.
  const HANDLE handle = ::CreateFileW(WideFromUtf8(utf8).c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  const std::optional<FileIdentity> identity = IdentityOfHandle(handle);
  ::CloseHandle(handle);
  return identity;
}

std::optional<FileIdentity> IdentityOfStandardInput() {
  const HANDLE handle = ::GetStdHandle(STD_INPUT_HANDLE);
  // A console or a pipe is no file on a disk and has no identity to compare. The handle belongs to
  // the process, so it is not closed here.
  if (::GetFileType(handle) != FILE_TYPE_DISK) return std::nullopt;
  return IdentityOfHandle(handle);
}

int WriteStandardOutput(std::string_view bytes) {
  while (!bytes.empty()) {
    // _write reports its count as an int, so a piece is held to 2^30 bytes, which fits.
    const unsigned piece = static_cast<unsigned>(std::min<std::size_t>(bytes.size(), 1u << 30));
    const int n = ::_write(1, bytes.data(), piece);
    if (n < 0) return errno;
    // A write may take less than it was given; the loop goes on with what is left.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

void SetBinaryStandardStreams() {
  ::_setmode(::_fileno(stdin), _O_BINARY);
  ::_setmode(::_fileno(stdout), _O_BINARY);
  ::_setmode(::_fileno(stderr), _O_BINARY);
}

void FailWritesPastFileSizeLimit() {}  // Windows has no such limit on a process

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  // Callers index the result by argc, so when the wide command line splits into another number of
  // arguments, argv is copied as it stands.
  if (wide == nullptr || count != argc) {
    if (wide != nullptr) ::LocalFree(wide);
    return std::vector<std::string>(argv, argv + argc);
  }
  std::vector<std::string> arguments;
  arguments.reserve(static_cast<std::size_t>(count));
  // Copies every argument before the release below, as the pointers and their strings lie in one
  // block.
  for (int i = 0; i < count; ++i) arguments.push_back(Utf8FromWide(wide[i]));
  ::LocalFree(wide);
  return arguments;
}

#else

std::filesystem::path PathFromUtf8(std::string_view utf8) { return std::filesystem::path(std::string(utf8)); }

std::FILE* OpenFile(const std::string& utf8, const char* mode) { return std::fopen(utf8.c_str(), mode); }

std::optional<FileIdentity> IdentityOf(const std::string& utf8) {
  struct stat st {};
  // stat follows symbolic links, so a link and its target give the same identity; lstat would give
  // the link's own.
  if (::stat(utf8.c_str(), &st) != 0) return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

std::optional<FileIdentity> IdentityOfStandardInput() {
  struct stat st {};
  // Pipes and terminals have inode numbers too, so the type is tested to let only regular files
  // through.
  if (::fstat(STDIN_FILENO, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

int WriteStandardOutput(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n < 0) {
      // A signal came before any byte was written, so the same bytes are tried again.
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

void SetBinaryStandardStreams() {}

// An ignored signal stays ignored across exec, so a program started from this one inherits the
// setting.
void FailWritesPastFileSizeLimit() { ::signal(SIGXFSZ, SIG_IGN); }

std::vector<std::string> Utf8Arguments(int argc, char** argv) { return std::vector<std::string>(argv, argv + argc); }

#endif

namespace {

// An environment variable's value as UTF-8; empty when unset.
std::string Environment(const char* name) {
#if defined(_WIN32)
  // The wide form: a user name outside the local code page stays whole.
  const wchar_t* value = ::_wgetenv(WideFromUtf8(name).c_str());
  return value != nullptr ? Utf8FromWide(value) : std::string();
#else
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
#endif
}

// On Windows a path needs both drive and root to be absolute: "C:config" is not.
bool IsAbsolute(const std::string& utf8) { return !utf8.empty() && PathFromUtf8(utf8).is_absolute(); }

std::string UserFolder(const char* xdgVariable, [[maybe_unused]] const char* windowsVariable,
                       [[maybe_unused]] const char* underHome) {
  // A relative XDG folder is to be ignored, like an empty one.
  std::string folder = Environment(xdgVariable);
  if (IsAbsolute(folder)) return folder;
#if defined(_WIN32)
  folder = Environment(windowsVariable);
  if (IsAbsolute(folder)) return folder;
  return {};
#else
  folder = Environment("HOME");
  // An empty HOME gives no folder at all; adding to it would give "/.config" at the root of the
  // disk.
  return folder.empty() ? std::string() : folder + underHome;
#endif
}

}  // namespace

// Only the name is put together; the folder is not made and may not exist yet.
std::string UserConfigFolder() { return UserFolder("XDG_CONFIG_HOME", "APPDATA", "/.config"); }
std::string UserStateFolder() { return UserFolder("XDG_STATE_HOME", "LOCALAPPDATA", "/.local/state"); }

}  // namespace tessaline
