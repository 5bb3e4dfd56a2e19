#pragma once
// Keeps a recovery file of the unsaved picture, so that a crash, a kill or
// a power cut loses at most the last couple of seconds of work.
//
// A little after each completed step (Schedule, debounced), the window's
// state is copied (the snapshot) and a background thread encodes it and
// writes it atomically; the window never waits for the disk. The snapshot
// is the only work on the window's thread: a copy of the pixels into a
// buffer that the background thread allocated and touched beforehand and
// that is used again and again, so even a 4096 x 4096 picture costs only a
// few milliseconds there.
//
// The file lives in the user's state folder,
// ${XDG_STATE_HOME:-$HOME/.local/state}/tessaline/recovery-<pid>.tsr,
// next to a lock file that marks it as this editor's while it runs. A file
// whose lock no running editor holds belongs to an editor that did not
// close properly: the next start offers to restore it.

#include <QLockFile>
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
#include <thread>

#include "core/recovery_file.h"

namespace tessaline {

class Autosave : public QObject {
  Q_OBJECT

 public:
  // Fills the state; its pixel vector keeps its capacity between calls.
  using Snapshot = std::function<void(RecoveryState& into)>;
  // The number of pixels the next snapshot needs room for.
  using PixelCount = std::function<std::size_t()>;

  Autosave(Snapshot snapshot, PixelCount pixelCount, QObject* parent = nullptr);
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
  // Reads one (Failure when it cannot be read) and removes it with its lock.
  static RecoveryState ReadOrphan(const QString& path);
  static void RemoveOrphan(const QString& path);

  // How long Schedule waits.
  std::chrono::milliseconds delay{2000};

 signals:
  // A write failed; the reason, for a status line.
  void WriteFailed(const QString& reason);

 private:
  struct Job {
    enum Kind { kPrepare, kWrite, kRemove, kStop } kind;
    RecoveryState state;
    std::size_t capacity = 0;
  };

  void OnTimer();
  void TakeSnapshot();
  void Post(Job job);
  void Run();
  // Back on the window's thread: the buffer is free again.
  void Done(RecoveryState buffer, const QString& error);

  Snapshot snapshot_;
  PixelCount pixelCount_;
  QString path_;
  std::unique_ptr<QLockFile> lock_;
  QTimer timer_;
  RecoveryState spare_;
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
