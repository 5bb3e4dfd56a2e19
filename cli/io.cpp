#include "cli/io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "core/failure.h"

namespace tessaline::cli {
namespace {

[[noreturn]] void ThrowErrno() { throw Failure(std::strerror(errno)); }

// Linux's own bound on the links followed in one path.
constexpr int kMaxLinks = 40;

// The folder part of a path, with its final slash: "" for a bare name, "/"
// for a name in the root.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The file a write to `path` lands on: `path` itself, or the end of the
// chain of symbolic links that starts there, which need not exist yet. A
// relative link is read from the link's own folder, as the system does.
std::string FinalTarget(std::string path) {
  for (int links = 0;; ++links) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    if (links == kMaxLinks) throw Failure(std::strerror(ELOOP));
    std::string target(256, '\0');
    for (;;) {
      const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
      if (n < 0) ThrowErrno();
      if (static_cast<std::size_t>(n) < target.size()) {
        target.resize(static_cast<std::size_t>(n));
        break;
      }
      target.resize(2 * target.size());  // it may have been cut: read again with room
    }
    path = target.starts_with('/') ? target : FolderOf(path) + target;
  }
}

struct FdCloser {
  void operator()(int* fd) const {
    if (*fd >= 0) ::close(*fd);
    delete fd;
  }
};

}  // namespace

std::vector<std::uint8_t> ReadInput(const std::string& path) {
  int fd = 0;  // standard input
  std::unique_ptr<int, FdCloser> owned;
  if (path != "-") {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) ThrowErrno();
    owned.reset(new int(fd));
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) throw Failure(std::strerror(EISDIR));
  }
  std::vector<std::uint8_t> data;
  std::uint8_t chunk[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowErrno();
    }
    if (n == 0) break;
    if (data.size() + static_cast<std::size_t>(n) > kMaxInputBytes) throw Failure("Input is too large");
    data.insert(data.end(), chunk, chunk + n);
  }
  return data;
}

void WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> data) {
  // Through symbolic links: the file at the end of the chain is replaced and
  // the links stay links. The temporary file lies beside that file, since a
  // rename cannot cross file systems.
  const std::string target = FinalTarget(path);
  // An existing file keeps its mode; a new one gets the usual mode for new
  // files. Only a regular file is replaced: renaming over a device or a pipe
  // would take it away from everything else that uses it.
  mode_t mode = 0;
  struct stat existing {};
  if (::stat(target.c_str(), &existing) == 0) {
    if (S_ISDIR(existing.st_mode)) throw Failure(std::strerror(EISDIR));
    if (!S_ISREG(existing.st_mode)) throw Failure("Not a regular file");
    mode = existing.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }

  std::string temp = target + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) ThrowErrno();
  auto fail = [&](int error) {
    ::close(fd);
    ::unlink(temp.c_str());
    throw Failure(std::strerror(error));
  };
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(errno);
    }
    done += static_cast<std::size_t>(n);
  }
  // mkstemp makes the file private.
  if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0) fail(errno);
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    throw Failure(std::strerror(error));
  }
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    throw Failure(std::strerror(error));
  }
}

}  // namespace tessaline::cli
