#pragma once
// The editor's one failure report.
//
// Every failure that escapes an event handler ends up here: the handlers'
// own wiring runs them through RunGuarded, and Application::notify catches
// whatever still escapes an event. The report shows the message in a modal
// box captioned with the application title, with an error icon and one OK
// button, and the event loop goes on; whatever the handler changed before
// the failure stays changed.
//
// The box can be replaced (SetFailurePresenter) so that tests see the
// message instead of blocking on a modal dialog.

#include <QApplication>
#include <QString>
#include <functional>

namespace tessaline {

// The application title: the executable's file name cut before its first
// full stop, the first letter in upper case and every later one in lower
// case ("tessaline" and "TESSALINE.EXE" both give "Tessaline").
QString ApplicationTitle(const QString& executableFileName);

// The message as shown: a full stop is added when the last character's code
// is above that of "." (so "...failed" gets one, "...(x)" and "Done." not).
QString WithFullStop(const QString& message);

// Receives the caption and the finished message text.
using FailurePresenter = std::function<void(const QString& caption, const QString& text)>;

// Replaces the presenter; an empty one restores the message box. Returns the
// previous one.
FailurePresenter SetFailurePresenter(FailurePresenter presenter);

// Shows one failure through the current presenter.
void ReportFailure(const QString& message);

// Reports the exception being handled (inside a catch block).
void ReportCurrentException();

// Runs one handler; a failure it raises goes to the report. Returns false
// when the handler failed.
template <typename Handler>
bool RunGuarded(Handler&& handler) {
  try {
    handler();
    return true;
  } catch (...) {
    ReportCurrentException();
    return false;
  }
}

// The editor's application object: reports any exception that escapes the
// delivery of an event and goes on with the loop.
class Application : public QApplication {
 public:
  Application(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace tessaline
