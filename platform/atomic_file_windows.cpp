// Windows: the temporary file is created beside the target with a name no
// other file has, written and flushed to the disk, then moved over the
// target with MoveFileExW, which replaces an existing file (a rename does
// not there) and returns only once the move is on the disk. Names are
// UTF-8 and used in their wide form, so every name works, not only those
// of the local code page.
//
// What differs from other systems: symbolic links are replaced, not
// followed (they are rare on Windows and need rights to make); a new file
// takes the folder's permissions, a replaced file loses its own, and the
// read-only attribute is what makes a file read-only; and
// Ctrl+C or closing the console removes the temporary file, as the
// signals do elsewhere.

#include <windows.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "core/failure.h"
#include "platform/atomic_file.h"
#include "platform/files.h"
#include "platform/windows_error.h"

namespace tessaline {
namespace {

[[noreturn]] void ThrowLastError() { ThrowWindowsError(::GetLastError()); }

// The temporary file being written, removed by the console handler when
// Ctrl+C or closing the console ends the program.
std::atomic<const wchar_t*> pendingTemporary{nullptr};

BOOL WINAPI RemovePendingTemporary(DWORD) {
  if (const wchar_t* name = pendingTemporary.load()) ::DeleteFileW(name);
  return FALSE;  // and then end as the system would
}

struct HandleCloser {
  HANDLE handle = INVALID_HANDLE_VALUE;
  ~HandleCloser() {
    if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
  }
};

}  // namespace

void WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> data) {
  WriteFileAtomically(path, [data](const AtomicFilePieces& put) { put(data); });
}

void WriteFileAtomically(const std::string& path, const std::function<void(const AtomicFilePieces&)>& produce) {
  const std::filesystem::path target = PathFromUtf8(path);
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::symlink_status(target, error);
  if (std::filesystem::is_directory(status)) throw Failure(std::strerror(EISDIR));
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status) &&
      !std::filesystem::is_symlink(status)) {
    throw Failure("Not a regular file");
  }
  // MoveFileExW would refuse to replace it too, but only as "access
  // denied", after the whole file was written beside it.
  const DWORD attributes = ::GetFileAttributesW(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0 &&
      (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    throw ReadOnlyFile(path);
  }
  std::filesystem::path folder = target.parent_path();
  if (folder.empty()) folder = L".";

  static const bool handlerSet = ::SetConsoleCtrlHandler(RemovePendingTemporary, TRUE) != 0;
  (void)handlerSet;

  std::random_device random;
  std::wstring temporary;
  HandleCloser file;
  for (int attempt = 0; file.handle == INVALID_HANDLE_VALUE; ++attempt) {
    static constexpr wchar_t kLetters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::wstring name = L".tsl-";
    for (int i = 0; i < 6; ++i) name += kLetters[random() % (std::size(kLetters) - 1)];
    temporary = (folder / name).wstring();
    file.handle = ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file.handle == INVALID_HANDLE_VALUE && (::GetLastError() != ERROR_FILE_EXISTS || attempt == 100)) {
      ThrowLastError();
    }
  }
  pendingTemporary.store(temporary.c_str());
  const auto removeTemporary = [&] {
    pendingTemporary.store(nullptr);
    ::DeleteFileW(temporary.c_str());
  };
  try {
    produce([&file](std::span<const std::uint8_t> data) {
      std::size_t done = 0;
      while (done < data.size()) {
        const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(data.size() - done, 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(file.handle, data.data() + done, piece, &written, nullptr)) ThrowLastError();
        done += written;
      }
    });
    if (!::FlushFileBuffers(file.handle)) ThrowLastError();
    ::CloseHandle(file.handle);
    file.handle = INVALID_HANDLE_VALUE;
    if (!::MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      ThrowLastError();
    }
    pendingTemporary.store(nullptr);
  } catch (...) {
    if (file.handle != INVALID_HANDLE_VALUE) {
      ::CloseHandle(file.handle);
      file.handle = INVALID_HANDLE_VALUE;
    }
    removeTemporary();
    throw;
  }
}

void ThrowWindowsError(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      throw Failure(std::strerror(ENOENT));
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      throw Failure(std::strerror(EACCES));
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      throw Failure(std::strerror(ENOSPC));
    case ERROR_WRITE_PROTECT:
      throw Failure(std::strerror(EROFS));
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
      throw Failure(std::strerror(EINVAL));
    case ERROR_FILENAME_EXCED_RANGE:
      throw Failure(std::strerror(ENAMETOOLONG));
    default:
      break;
  }
  char* text = nullptr;
  const DWORD length =
      ::FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string reason = length > 0 ? std::string(text, length) : "Error " + std::to_string(error);
  ::LocalFree(text);
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == '.')) {
    reason.pop_back();
  }
  throw Failure(reason);
}

}  // namespace tessaline
