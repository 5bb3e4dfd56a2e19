#include "platform/atomic_file.h"

#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <mutex>

#include "core/failure.h"

namespace tessaline {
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

// The signals that end the program part way through a write in ordinary
// use: Ctrl+C, kill, and the terminal going away.
constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The paths of the temporary files being written, for the signal handler:
// fixed buffers, since a handler may call nothing that allocates, each with
// a flag that says whether it names a file to remove. A few writes may run
// at once (the editor saves a picture while its recovery file is written
// in the background); each takes a free slot.
constexpr int kSlots = 4;
struct PendingTemp {
  char path[PATH_MAX];
  volatile std::sig_atomic_t set;
};
PendingTemp pendingTemps[kSlots];
bool slotTaken[kSlots];
std::mutex slotsMutex;
std::condition_variable slotFreed;

void RemoveTempAndEnd(int signal) {
  for (PendingTemp& pending : pendingTemps)
    if (pending.set) ::unlink(pending.path);
  // Then ends the program as the signal would have without the handler,
  // so the caller sees the usual status.
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

// Holds back the cleanup signals while it lives, so that the handler never
// sees the flag and the file disagree (a file made but not yet noted, or
// renamed into place but still noted).
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t set;
    ::sigemptyset(&set);
    for (const int signal : kCleanupSignals) ::sigaddset(&set, signal);
    ::pthread_sigmask(SIG_BLOCK, &set, &old_);
  }
  ~SignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t old_;
};

// Routes the cleanup signals to RemoveTempAndEnd while any write lives. A
// signal the caller set to be ignored (nohup, a background job) stays
// ignored.
class CleanupOnSignals {
 public:
  CleanupOnSignals() {
    const std::lock_guard lock(mutex_);
    if (users_++ > 0) return;
    struct sigaction action {};
    action.sa_handler = RemoveTempAndEnd;
    ::sigemptyset(&action.sa_mask);
    for (const int signal : kCleanupSignals) ::sigaddset(&action.sa_mask, signal);
    for (std::size_t i = 0; i < std::size(kCleanupSignals); ++i) {
      installed_[i] = ::sigaction(kCleanupSignals[i], nullptr, &old_[i]) == 0 &&
                      old_[i].sa_handler != SIG_IGN &&
                      ::sigaction(kCleanupSignals[i], &action, nullptr) == 0;
    }
  }
  ~CleanupOnSignals() {
    const std::lock_guard lock(mutex_);
    if (--users_ > 0) return;
    for (std::size_t i = 0; i < std::size(kCleanupSignals); ++i)
      if (installed_[i]) ::sigaction(kCleanupSignals[i], &old_[i], nullptr);
  }
  CleanupOnSignals(const CleanupOnSignals&) = delete;
  CleanupOnSignals& operator=(const CleanupOnSignals&) = delete;

 private:
  static inline std::mutex mutex_;
  static inline int users_ = 0;
  static inline struct sigaction old_[std::size(kCleanupSignals)] {};
  static inline bool installed_[std::size(kCleanupSignals)] {};
};

// The temporary file of one write, in the folder of the file it will
// replace. It is removed when the write fails or a cleanup signal ends the
// program, and stays only once renamed into place. Its name is short and
// hidden, ".tsl-" and six characters, so that it fits the file system's
// limit on names beside an OUT of any length, and stays out of ordinary
// listings while it exists.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::string& folder) {
    const std::string name = folder + ".tsl-XXXXXX";
    if (name.size() >= PATH_MAX) throw Failure(std::strerror(ENAMETOOLONG));
    {
      std::unique_lock lock(slotsMutex);
      for (;;) {
        for (slot_ = 0; slot_ < kSlots && slotTaken[slot_]; ++slot_) {
        }
        if (slot_ < kSlots) break;
        slotFreed.wait(lock);
      }
      slotTaken[slot_] = true;
    }
    PendingTemp& pending = pendingTemps[slot_];
    const SignalsHeld held;
    std::memcpy(pending.path, name.c_str(), name.size() + 1);
    fd_ = ::mkstemp(pending.path);
    if (fd_ < 0) {
      const int error = errno;
      Release();
      throw Failure(std::strerror(error));
    }
    pending.set = 1;
  }
  ~TemporaryFile() {
    {
      const SignalsHeld held;
      if (fd_ >= 0) ::close(fd_);
      PendingTemp& pending = pendingTemps[slot_];
      if (pending.set) ::unlink(pending.path);
      pending.set = 0;
    }
    Release();
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  int Fd() const { return fd_; }

  void Close() {
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) ThrowErrno();
  }

  void RenameOver(const std::string& target) {
    const SignalsHeld held;
    PendingTemp& pending = pendingTemps[slot_];
    if (::rename(pending.path, target.c_str()) != 0) ThrowErrno();
    pending.set = 0;
  }

 private:
  void Release() {
    {
      const std::lock_guard lock(slotsMutex);
      slotTaken[slot_] = false;
    }
    slotFreed.notify_one();
  }

  int slot_ = 0;
  CleanupOnSignals cleanup_;  // set up before the file exists, undone after it is gone
  int fd_ = -1;
};

}  // namespace

void WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> data) {
  WriteFileAtomically(path, [data](const AtomicFilePieces& put) { put(data); });
}

void WriteFileAtomically(const std::string& path, const std::function<void(const AtomicFilePieces&)>& produce) {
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
    // Asked with the effective ids, those the write itself would be
    // judged by; the system knows about root, ACLs and read-only mounts.
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0 && (errno == EACCES || errno == EROFS)) {
      throw ReadOnlyFile(path);
    }
    mode = existing.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }

  TemporaryFile temp(FolderOf(target));
  produce([&temp](std::span<const std::uint8_t> data) {
    std::size_t done = 0;
    while (done < data.size()) {
      const ssize_t n = ::write(temp.Fd(), data.data() + done, data.size() - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        ThrowErrno();
      }
      done += static_cast<std::size_t>(n);
    }
  });
  // mkstemp makes the file private; it takes the mode chosen above.
  if (::fchmod(temp.Fd(), mode) != 0 || ::fsync(temp.Fd()) != 0) ThrowErrno();
  temp.Close();
  temp.RenameOver(target);
}

}  // namespace tessaline
