#include "ui/document/autosave.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <cstdio>
#include <exception>
#include <new>
#include <vector>

#include "core/failure.h"
#include "platform/atomic_file.h"
#include "platform/files.h"
#include "ui/document/file_names.h"

namespace tessaline {
namespace {

constexpr const char* kPattern = "recovery-*.tsr";

QString LockPath(const QString& recoveryPath) { return recoveryPath + QStringLiteral(".lock"); }

// 64 random bits: no two runs, on this machine or any other sharing the
// folder, pick the same name.
QString RunId() {
  return QStringLiteral("%1").arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
}

}  // namespace

Autosave::Autosave(Snapshot snapshot, QObject* parent)
    : QObject(parent),
      snapshot_(std::move(snapshot)),
      folder_(Folder()),
      path_(folder_ + QStringLiteral("/recovery-") + RunId() + QStringLiteral(".tsr")) {
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, &Autosave::OnTimer);
  thread_ = std::thread([this] { Run(); });
}

Autosave::~Autosave() {
  Post(Job{Job::kStop, {}, nullptr});
  thread_.join();
}

QString Autosave::Folder() {
  // The user's state folder (XDG's, or the local application data on
  // Windows); the home folder's when the system names none.
  QString base = QString::fromStdString(UserStateFolder());
  if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.local/state");
  return QDir::fromNativeSeparators(base) + QStringLiteral("/tessaline");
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
  pending_ = false;
  Post(Job{Job::kRemove, {}, nullptr});
}

void Autosave::WaitUntilIdle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return jobs_.empty() && !working_; });
}

void Autosave::OnTimer() {
  if (busy_) {
    pending_ = true;
    return;
  }
  TakeSnapshot();
}

void Autosave::TakeSnapshot() {
  const auto start = std::chrono::steady_clock::now();
  RecoveryState state;
  SharedPixels pixels = snapshot_(state);
  SpriteBytes sprite = spriteSnapshot ? spriteSnapshot() : SpriteBytes();
  lastSnapshot_ = std::chrono::steady_clock::now() - start;
  busy_ = true;
  Post(Job{Job::kWrite, std::move(state), std::move(pixels), std::move(sprite)});
}

void Autosave::Post(Job job) {
  {
    const std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void Autosave::HoldLock() {
  if (lock_) return;
  // A folder that cannot be made shows as the lock file's failure, with
  // the system's reason.
  QDir().mkpath(folder_);
  lock_ = FileLock::TryTake(NativeFileName(LockPath(path_)));
  // Another holder of a name chosen at random: nothing is written rather
  // than a file another editor believes its own.
  if (!lock_) throw Failure("the recovery file's lock is held by another editor");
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
      working_ = true;
    }
    if (job.kind == Job::kStop) {
      // The lock file goes with the recovery file; one left for an editor
      // that did not close cleanly is made again by whoever claims it.
      if (lock_ && !QFile::exists(path_)) QFile::remove(LockPath(path_));
      lock_.reset();
      const std::lock_guard lock(mutex_);
      working_ = false;
      idle_.notify_all();
      return;
    }
    QString error;
    try {
      switch (job.kind) {
        case Job::kWrite: {
          HoldLock();
          if (job.sprite) job.state.sprite = job.sprite();
          const std::span<const ColorValue> pixels =
              job.pixels ? std::span<const ColorValue>(*job.pixels) : std::span<const ColorValue>();
          WriteFileAtomically(path, [&](const AtomicFilePieces& put) { EncodeRecovery(job.state, pixels, put); });
          break;
        }
        case Job::kRemove:
          std::remove(path.c_str());
          break;
        case Job::kStop:
          break;
      }
    } catch (const std::bad_alloc&) {
      error = QDir::toNativeSeparators(folder_) + QStringLiteral(": not enough memory");
    } catch (const std::exception& e) {
      error = QDir::toNativeSeparators(folder_) + QStringLiteral(": ") + QString::fromLocal8Bit(e.what());
    }
    if (job.kind == Job::kWrite) {
      // The picture may change its grid in place again from here.
      job.pixels.reset();
      job.sprite = nullptr;
      QMetaObject::invokeMethod(
          this,
          [this, error] {
            Done(error);
            if (pending_) {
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

void Autosave::Done(const QString& error) {
  busy_ = false;
  if (!error.isEmpty()) {
    emit WriteFailed(error);
  } else {
    emit WriteSucceeded();
  }
}

QStringList Autosave::Orphans() {
  QDir folder(Folder());
  QStringList found;
  const QFileInfoList files = folder.entryInfoList({QString::fromLatin1(kPattern)}, QDir::Files, QDir::Time);
  for (const QFileInfo& file : files) {
    // Our own file's lock is held by our own open of it, another running
    // editor's by its; only a lock that no running process holds is free.
    if (Claim(file.absoluteFilePath())) found << file.absoluteFilePath();
  }
  return found;
}

std::optional<FileLock> Autosave::Claim(const QString& path) {
  std::optional<FileLock> lock;
  try {
    lock = FileLock::TryTake(NativeFileName(LockPath(path)));
  } catch (const Failure&) {
    return std::nullopt;  // a lock file that cannot be opened or made: not ours to take
  }
  if (!lock) return std::nullopt;
  // Another editor may have restored it and removed it between the listing
  // and the lock: the lock file this made goes too.
  if (!QFileInfo(path).isFile()) {
    QFile::remove(LockPath(path));
    return std::nullopt;
  }
  return lock;
}

RecoveryState Autosave::ReadOrphan(const QString& path) {
  QFile file(path);
  constexpr qint64 kMaxBytes = qint64{5} * 8192 * 8192;  // the largest picture and its texts
  if (!file.open(QIODevice::ReadOnly)) throw Failure(file.errorString().toStdString());
  const qint64 size = file.size();
  if (size > kMaxBytes) throw RecoveryDamaged();  // no file the editor writes is that long
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  const qint64 got = file.read(reinterpret_cast<char*>(bytes.data()), size);
  if (got < 0) throw Failure(file.errorString().toStdString());
  bytes.resize(static_cast<std::size_t>(got));  // a shorter file is damaged, and the decoder says so
  return DecodeRecovery(bytes);
}

void Autosave::RemoveOrphan(const QString& path) {
  QFile::remove(path);
  QFile::remove(LockPath(path));
}

QString Autosave::SetAside(const QString& path) {
  // Never over an earlier damaged file: that one is kept too.
  for (int n = 1; n <= 100; ++n) {
    const QString aside = n == 1 ? path + QStringLiteral(".damaged") : path + QStringLiteral(".%1.damaged").arg(n);
    if (QFileInfo::exists(aside)) continue;
    if (!QFile::rename(path, aside)) return QString();
    QFile::remove(LockPath(path));
    return aside;
  }
  return QString();
}

}  // namespace tessaline
