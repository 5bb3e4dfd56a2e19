#pragma once
// Files and the standard streams, the same on every system: names are
// UTF-8 text (on Windows they are used in their wide form, so that every
// name opens, not only those of the local code page), and the standard
// streams carry bytes unchanged (Windows would otherwise turn each LF into
// CR LF on the way out and stop reading input at a 0x1A byte).

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaline {

// What ends a folder's name within a path: on Windows also the backslash
// and the colon after a drive letter.
#if defined(_WIN32)
inline constexpr std::string_view kPathSeparators = "/\\:";
#else
inline constexpr std::string_view kPathSeparators = "/";
#endif

// The path a UTF-8 name stands for.
std::filesystem::path PathFromUtf8(std::string_view utf8);

// std::fopen by a UTF-8 name; nullptr with errno set when it fails.
std::FILE* OpenFile(const std::string& utf8, const char* mode);

// What tells one file from every other while it exists, whatever names
// and links lead to it: the device and inode elsewhere, the volume's
// serial number and the file index on Windows.
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  bool operator==(const FileIdentity&) const = default;
};

// The identity of the file `utf8` leads to (through symbolic links);
// nothing when there is no such file or it cannot be looked at.
std::optional<FileIdentity> IdentityOf(const std::string& utf8);

// The same for the file standard input reads, when it is one.
std::optional<FileIdentity> IdentityOfStandardInput();

// Writes all of `bytes` to standard output, unbuffered; 0, or the errno
// value of the write that failed.
int WriteStandardOutput(std::string_view bytes);

// Puts standard input, output and error in binary mode where there is
// another one.
void SetBinaryStandardStreams();

// A write that would take a file past the process's size limit (ulimit -f)
// then fails with EFBIG, "File too large", like a full disk, instead of
// ending the program with SIGXFSZ: the caller reports it, removes its
// temporary file and goes on. Called once at start by each program.
void FailWritesPastFileSizeLimit();

// The program's arguments as UTF-8: on Windows read again from the wide
// command line, which holds every name whole; elsewhere argv as it is.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

// The folders for what the editor remembers between runs (config) and for
// what it keeps to recover from (state), as UTF-8; empty when unknown. An
// absolute XDG_CONFIG_HOME or XDG_STATE_HOME counts on every system (the
// tests point them at folders of their own); otherwise Windows has
// %APPDATA% and %LOCALAPPDATA%, other systems ~/.config and ~/.local/state.
std::string UserConfigFolder();
std::string UserStateFolder();

}  // namespace tessaline
