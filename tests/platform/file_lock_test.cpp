// The lock that marks a recovery file as a running editor's: one open of
// the file holds it, any other open (in this process or another) is
// refused, and the system lets it go when its process ends, however it
// ends. What the file holds plays no part.

#include "platform/file_lock.h"

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "core/failure.h"

namespace tessaline {
namespace {

namespace fs = std::filesystem;

class FileLockTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("tessaline-lock-" + std::to_string(std::random_device{}()) + "-" +
               std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string Path(const std::string& name) const { return (folder_ / name).string(); }

  fs::path folder_;
};

TEST_F(FileLockTest, OneOpenHoldsItAtATime) {
  const std::string path = Path("recovery-a.tsr.lock");
  // A lock file as an editor that knew only process numbers left it,
  // naming a process that is alive (this one): its text decides nothing.
  std::ofstream(path) << "1\ntessaline\nhost\n";
  std::optional<FileLock> first = FileLock::TryTake(path);
  ASSERT_TRUE(first.has_value());
  // A second open in the same process is refused, and failing leaves the
  // first one's lock as it was.
  EXPECT_FALSE(FileLock::TryTake(path).has_value());
  EXPECT_FALSE(FileLock::TryTake(path).has_value());
  // Moved, the lock stays held; let go, it can be taken again.
  FileLock moved = std::move(*first);
  first.reset();
  EXPECT_FALSE(FileLock::TryTake(path).has_value());
  { const FileLock gone = std::move(moved); }
  EXPECT_TRUE(FileLock::TryTake(path).has_value());
}

TEST_F(FileLockTest, MakesTheFileOrSaysWhyItCannot) {
  const std::string path = Path("new.lock");
  EXPECT_TRUE(FileLock::TryTake(path).has_value());
  EXPECT_TRUE(fs::is_regular_file(path));
  // A folder that is not there, or a file where a folder should be.
  std::ofstream(Path("plain")) << "x";
  for (const std::string& bad : {Path("missing/x.lock"), Path("plain/x.lock")}) {
    try {
      FileLock::TryTake(bad);
      ADD_FAILURE() << bad << " was locked";
    } catch (const Failure& failure) {
      EXPECT_FALSE(std::string(failure.what()).empty());
    }
  }
}

#if !defined(_WIN32)
// Another process holds the lock while it runs; killed, it leaves the lock
// free for the next one, with the file still there.
TEST_F(FileLockTest, GoesWithTheProcessThatHeldIt) {
  const std::string path = Path("recovery-b.tsr.lock");
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(ready[0]);
    std::optional<FileLock> lock = FileLock::TryTake(path);
    const char said = lock ? 'y' : 'n';
    (void)!::write(ready[1], &said, 1);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  // Ended whatever the checks below find, so a failing test leaves no
  // process behind.
  struct Reaper {
    pid_t pid;
    ~Reaper() {
      if (pid > 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
      }
    }
  } reaper{child};
  char said = 0;
  ASSERT_EQ(::read(ready[0], &said, 1), 1);
  ::close(ready[0]);
  EXPECT_EQ(said, 'y');
  EXPECT_FALSE(FileLock::TryTake(path).has_value());
  ::kill(child, SIGKILL);
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);
  reaper.pid = 0;
  EXPECT_TRUE(fs::exists(path));
  EXPECT_TRUE(FileLock::TryTake(path).has_value());
}

// A lock file that cannot be made in a folder the user may not write says
// why: "Permission denied", the reason of the open that tried to make it.
// Root may write anywhere, so the look is taken by a child process that
// runs as nobody.
TEST_F(FileLockTest, AReadOnlyFolderSaysPermissionDenied) {
  fs::create_directories(folder_ / "locked");
  fs::permissions(folder_ / "locked", fs::perms(0555));
  fs::permissions(folder_, fs::perms(0755));
  const std::string path = Path("locked/recovery-c.tsr.lock");
  int said[2];
  ASSERT_EQ(::pipe(said), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(said[0]);
    if (::geteuid() == 0 && ::setuid(65534) != 0) ::_exit(3);
    std::string reason = "locked";
    try {
      FileLock::TryTake(path);
    } catch (const Failure& failure) {
      reason = failure.what();
    }
    (void)!::write(said[1], reason.data(), reason.size());
    ::_exit(0);
  }
  ::close(said[1]);
  std::string reason;
  char buffer[256];
  for (ssize_t n; (n = ::read(said[0], buffer, sizeof buffer)) > 0;) reason.append(buffer, static_cast<std::size_t>(n));
  ::close(said[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 3) GTEST_SKIP() << "no user id to run as";
  EXPECT_EQ(reason, "Permission denied");
  EXPECT_FALSE(fs::exists(path));
}
#endif

}  // namespace
}  // namespace tessaline
