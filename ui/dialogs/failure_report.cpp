/*
 * Turns a message or the exception being handled into a caption and a finished text, then hands
 * both to the presenter or, while none is set, to a modal critical box. ReportCurrentException
 * extracts the text and passes it to ReportFailure; Application::notify gets there through
 * RunGuarded. The presenter is a function-local static that starts empty.
 */
#include "ui/dialogs/failure_report.h"

#include <QFileInfo>
#include <QMessageBox>
#include <exception>

namespace tessaline {
namespace {

FailurePresenter& CurrentPresenter() {
  static FailurePresenter presenter;
  return presenter;
}

void ShowMessageBox(const QString& caption, const QString& text) {
  QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok,
                  QApplication::activeWindow());
  box.exec();
}

}  // namespace

QString ApplicationTitle(const QString& executableFileName) {
  // Folders go first, so a full stop in a folder name cannot cut the title:
  // "/opt/v1.2/tessaline.bin" gives "Tessaline".
  QString name = QFileInfo(executableFileName).fileName();
  const qsizetype dot = name.indexOf(QLatin1Char('.'));
  if (dot >= 0) name.truncate(dot);
  if (name.isEmpty()) return name;
  return name.left(1).toUpper() + name.mid(1).toLower();
}

QString WithFullStop(const QString& message) {
  if (!message.isEmpty() && message.back().unicode() > u'.') return message + QLatin1Char('.');
  return message;
}

FailurePresenter SetFailurePresenter(FailurePresenter presenter) {
  FailurePresenter previous = std::move(CurrentPresenter());
  // A moved-from std::function has an unspecified state; this assignment makes it definite again.
  CurrentPresenter() = std::move(presenter);
  return previous;
}

void ReportFailure(const QString& message) {
  const QString caption = ApplicationTitle(QCoreApplication::applicationFilePath());
  const QString text = WithFullStop(message);
  if (CurrentPresenter()) {
    CurrentPresenter()(caption, text);
  } else {
    ShowMessageBox(caption, text);
  }
}

void ReportCurrentException() {
  try {
    // Rethrows to sort the exception by type; with none being handled, a bare throw ends the
    // program through std::terminate.
    throw;
  } catch (const std::exception& e) {
    ReportFailure(QString::fromUtf8(e.what()));
  } catch (...) {
    ReportFailure(QStringLiteral("Unknown failure"));
  }
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event) {
  // Stays false when delivery throws, so the event then counts as not handled.
  bool result = false;
  RunGuarded([&] { result = QApplication::notify(receiver, event); });
  return result;
}

}  // namespace tessaline
