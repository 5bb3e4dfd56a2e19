#pragma once
// Keeps a recovery file of the unsaved picture, so that a crash, a kill or
// a power cut loses at most the last couple of seconds of work.
//
// A little after each completed step (Schedule, debounced), the window's
// state is taken (the snapshot) and a background thread encodes it and
// writes it atomically, a slice at a time; the window never waits for the
// disk. The snapshot is the only work on the window's thread: the texts,
// and the picture's grid shared rather than copied (Picture::SharedPixels),
// so an 8192 x 8192 picture costs neither time there nor a second 256 MB.
// Only a change made while the write is still reading the grid makes the
// picture copy it first.
//
// The file lives in the user's state folder (platform/files.h),
// ${XDG_STATE_HOME:-$HOME/.local/state}/tessaline/recovery-<run id>.tsr,
// on Windows %LOCALAPPDATA%\tessaline\recovery-<run id>.tsr,
// named by a random id of this run, next to a lock file that this editor
// holds open and locked while it runs (platform/file_lock.h). A file whose
// lock can be taken belongs to an editor that did not close properly: the
// next start offers to restore it. Process numbers play no part: they
// start again after a reboot or in a container, and a lock naming one
// would look alive. An editor removes only its own file, and another's only
// once the user has answered for it.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "core/recovery_file.h"
#include "platform/file_lock.h"

namespace tessaline {

class Autosave : public QObject {
  Q_OBJECT

 public:
  // The pixels, width x height of them (or none), which nothing changes
  // while they are held.
  using SharedPixels = std::shared_ptr<const std::vector<ColorValue>>;
  // Fills the state but for its pixels, and gives those.
  using Snapshot = std::function<SharedPixels(RecoveryState& into)>;

  // Work for the background thread, taken with the snapshot: what it gives
  // becomes the state's sprite (RecoveryState::sprite) before the file is
  // written, so that making a large sprite's file never holds up the
  // window. Empty for a picture alone.
  using SpriteBytes = std::function<std::vector<std::uint8_t>()>;
  using SpriteSnapshot = std::function<SpriteBytes()>;

  explicit Autosave(Snapshot snapshot, QObject* parent = nullptr);
  // Taken on the window's thread with each snapshot; none by default.
  SpriteSnapshot spriteSnapshot;
  ~Autosave() override;

  static QString Folder();
  QString FilePath() const { return path_; }

  // Saves a while after the last call; each call starts the wait again.
  void Schedule();
  // Takes the snapshot now (when the background thread is free) without
  // waiting for the delay.
  void SaveSoon();
  // Removes the recovery file, after any write still under way: the
  // picture is saved, or the window closed cleanly.
  void Remove();
  // Waits until the background thread has nothing left to do (tests, and
  // the window's last moments).
  void WaitUntilIdle();

  // The time the last snapshot took on the window's thread.
  std::chrono::nanoseconds LastSnapshotTime() const { return lastSnapshot_; }

  // Recovery files of editors that are gone, newest first.
  static QStringList Orphans();
  // Takes an orphan's lock, for as long as it is offered and restored, so
  // that no other editor starting now offers it too. Nothing when another
  // holds it or the file is gone meanwhile.
  static std::optional<FileLock> Claim(const QString& path);
  // Reads one: RecoveryDamaged when it is damaged for good; Failure (a read
  // error) or std::bad_alloc when it may read another time.
  static RecoveryState ReadOrphan(const QString& path);
  // Removes a claimed orphan and its lock file, once the user answered.
  static void RemoveOrphan(const QString& path);
  // Moves a damaged orphan out of the way, renamed with ".damaged", and
  // removes its lock file. The new path; empty when it could not be moved.
  static QString SetAside(const QString& path);

  // How long Schedule waits.
  std::chrono::milliseconds delay{2000};

 signals:
  // A write failed; the reason, for a status line: the folder and the
  // system's words ("/home/someone/.local/state/tessaline: No space left on
  // device").
  void WriteFailed(const QString& reason);
  // A write succeeded: the work is protected again.
  void WriteSucceeded();

 private:
  struct Job {
    enum Kind { kWrite, kRemove, kStop } kind;
    RecoveryState state;
    SharedPixels pixels;
    SpriteBytes sprite;
  };

  void OnTimer();
  void TakeSnapshot();
  void Post(Job job);
  void Run();
  // Back on the window's thread: the write has let go of the pixels.
  void Done(const QString& error);
  // On the background thread: this run's lock, taken before the first
  // write; the folder is made first.
  void HoldLock();

  Snapshot snapshot_;
  QString folder_;
  QString path_;
  // Only the background thread touches it, until it has ended.
  std::optional<FileLock> lock_;
  QTimer timer_;
  bool busy_ = false;
  bool pending_ = false;
  std::chrono::nanoseconds lastSnapshot_{0};

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<Job> jobs_;
  bool working_ = false;
  std::thread thread_;
};

}  // namespace tessaline
