/*
 * One pixel buffer travels between two threads. On the window's thread OnTimer and TakeSnapshot
 * fill spare_ and move it into a Job; Run, on the background thread, enlarges the buffer or writes
 * the file, then sends it back through a queued call to Done. busy_, pending_, spare_ and lock_
 * belong to the window's thread and need no mutex, while jobs_ and working_ are shared and are
 * touched only under mutex_. The static functions at the end work on files that other editors left
 * behind.
 */
#include "ui/autosave.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <exception>
#include <vector>

#include "core/failure.h"
#include "platform/atomic_file.h"
#include "ui/file_names.h"

namespace tessaline {
namespace {

// Matches the names the constructor builds, such as recovery-12.tsr, but not their locks, which
// end in .tsr.lock.
constexpr const char* kPattern = "recovery-*.tsr";

std::unique_ptr<QLockFile> LockFor(const QString& recoveryPath) {
  auto lock = std::make_unique<QLockFile>(recoveryPath + QStringLiteral(".lock"));
  // Only a lock whose editor is no longer running is stale, however old:
  // an editor may run for days.
  lock->setStaleLockTime(0);
  return lock;
}

}  // namespace

Autosave::Autosave(Snapshot snapshot, PixelCount pixelCount, QObject* parent)
    : QObject(parent),
      snapshot_(std::move(snapshot)),
      pixelCount_(std::move(pixelCount)),
      path_(Folder() + QStringLiteral("/recovery-%1.tsr").arg(QCoreApplication::applicationPid())) {
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, &Autosave::OnTimer);
  // Started last, once all the members that Run uses exist.
  thread_ = std::thread([this] { Run(); });
}

Autosave::~Autosave() {
  // The stop job queues behind earlier ones, so a write or removal already posted is still carried
  // out before the join returns.
  Post(Job{Job::kStop, {}, 0});
  thread_.join();
}

QString Autosave::Folder() {
  // The XDG state folder: an absolute XDG_STATE_HOME, else ~/.local/state.
  QString base = qEnvironmentVariable("XDG_STATE_HOME");
  if (base.isEmpty() || QDir::isRelativePath(base)) base = QDir::homePath() + QStringLiteral("/.local/state");
  return base + QStringLiteral("/tessaline");
}

void Autosave::Schedule() {
  timer_.start(delay);
}

void Autosave::SaveSoon() {
  timer_.stop();
  OnTimer();
}

void Autosave::Remove() {
  timer_.stop();
  // Otherwise a write that finishes later would see the flag and start a new snapshot.
  pending_ = false;
  Post(Job{Job::kRemove, {}, 0});
}

void Autosave::WaitUntilIdle() {
  std::unique_lock lock(mutex_);
  // An empty queue is not enough, since the job being worked on has already left it. The buffer's
  // return through Done may still be waiting in the event loop afterwards.
  idle_.wait(lock, [this] { return jobs_.empty() && !working_; });
}

void Autosave::OnTimer() {
  if (busy_) {
    // The buffer is away with the background thread. However many requests arrive meanwhile, one
    // flag stands for them, and one later snapshot serves them all.
    pending_ = true;
    return;
  }
  const std::size_t needed = pixelCount_();
  // spare_ starts without room, so a first picture of 64 x 64 pixels (needed is 4096) goes through
  // kPrepare; later ones of that size or smaller are copied at once.
  if (spare_.pixels.capacity() < needed) {
    // A larger buffer is made and touched by the background thread, so its
    // page faults never cost the window anything.
    busy_ = true;
    Post(Job{Job::kPrepare, std::move(spare_), needed});
    return;
  }
  TakeSnapshot();
}

void Autosave::TakeSnapshot() {
  const auto start = std::chrono::steady_clock::now();
  snapshot_(spare_);
  lastSnapshot_ = std::chrono::steady_clock::now() - start;
  // Taken before the first write is posted, so that another editor's Orphans finds the file held.
  // The folder must exist first, because QLockFile does not create it.
  if (!lock_) {
    QDir().mkpath(Folder());
    lock_ = LockFor(path_);
    lock_->tryLock(0);
  }
  busy_ = true;
  Post(Job{Job::kWrite, std::move(spare_), 0});
}

void Autosave::Post(Job job) {
  {
    const std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  // Notified after the mutex is released, so the woken thread does not at once block on it.
  wake_.notify_one();
}

void Autosave::Run() {
  const std::string path = NativeFileName(path_);
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return !jobs_.empty(); });
      job = std::move(jobs_.front());
      jobs_.pop_front();
      // Set under the same lock as the pop, so WaitUntilIdle cannot see an empty queue and an idle
      // thread in between.
      working_ = true;
    }
    if (job.kind == Job::kStop) {
      const std::lock_guard lock(mutex_);
      working_ = false;
      idle_.notify_all();
      return;
    }
    QString error;
    // An exception that left the thread's function would end the process; its text travels to Done
    // instead.
    try {
      switch (job.kind) {
        case Job::kPrepare:
          // The old pixels go first, so that growing neither copies them nor needs to hold both
          // blocks. The last clear keeps the capacity, which OnTimer tests.
          job.state.pixels.clear();
          job.state.pixels.shrink_to_fit();
          job.state.pixels.resize(job.capacity);  // touched, so its pages are real
          job.state.pixels.clear();
          break;
        case Job::kWrite: {
          const std::vector<std::uint8_t> bytes = EncodeRecovery(job.state);
          WriteFileAtomically(path, bytes);
          break;
        }
        case Job::kRemove:
          std::remove(path.c_str());
          break;
        case Job::kStop:
          break;
      }
    } catch (const std::exception& e) {
      error = QString::fromLocal8Bit(e.what());
    }
    // The buffer goes back even after a failure, since busy_ would otherwise stay set. The
    // shared_ptr lets the lambda be copied without copying the pixels.
    if (job.kind == Job::kPrepare || job.kind == Job::kWrite) {
      auto buffer = std::make_shared<RecoveryState>(std::move(job.state));
      const bool prepared = job.kind == Job::kPrepare;
      QMetaObject::invokeMethod(
          this,
          [this, buffer, error, prepared] {
            Done(std::move(*buffer), error);
            if (prepared) {
              // The copy is made only now, so it holds the picture as it is at this moment, not as
              // it was when the larger buffer was requested.
              TakeSnapshot();
            } else if (pending_) {
              pending_ = false;
              OnTimer();
            }
          },
          Qt::QueuedConnection);
    }
    const std::lock_guard lock(mutex_);
    working_ = false;
    if (jobs_.empty()) idle_.notify_all();
  }
}

void Autosave::Done(RecoveryState buffer, const QString& error) {
  spare_ = std::move(buffer);
  // Cleared before the signal, so a slot that asks for another save finds the buffer free.
  busy_ = false;
  if (!error.isEmpty()) emit WriteFailed(error);
}

QStringList Autosave::Orphans() {
  QDir folder(Folder());
  QStringList found;
  const QFileInfoList files = folder.entryInfoList({QString::fromLatin1(kPattern)}, QDir::Files, QDir::Time);
  for (const QFileInfo& file : files) {
    // Our own file is held by our lock; another running editor holds its
    // own. A lock no running editor holds can be taken.
    const auto lock = LockFor(file.absoluteFilePath());
    // The lock is only a probe and is given back at once.
    if (lock->tryLock(0)) {
      lock->unlock();
      found << file.absoluteFilePath();
    }
  }
  return found;
}

RecoveryState Autosave::ReadOrphan(const QString& path) {
  QFile file(path);
  constexpr qint64 kMaxBytes = qint64{5} * 8192 * 8192;  // the largest picture and its texts
  // The limit is 335,544,320 bytes, checked before readAll so that an oversized file is not read
  // into memory.
  if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxBytes) {
    throw Failure("The recovery file " + NativeFileName(path) + " cannot be read");
  }
  const QByteArray bytes = file.readAll();
  return DecodeRecovery(std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                  static_cast<std::size_t>(bytes.size())));
}

void Autosave::RemoveOrphan(const QString& path) {
  QFile::remove(path);
  // The lock may already be gone, as unlocking it in Orphans deletes it; remove then merely
  // returns false.
  QFile::remove(path + QStringLiteral(".lock"));
}

}  // namespace tessaline
