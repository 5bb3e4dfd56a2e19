// Start-up: the application object, the editor window, the event loop.
//
//   tessaline [FILE]   FILE (a BMP or PNG picture, or a text file holding a
//                      statement) is opened at start.

#include <QIcon>
#include <QTimer>

#include "platform/files.h"
#include "platform/start_arguments.h"
#include "ui/dialogs/failure_report.h"
#include "ui/editor_window/editor_window.h"

int main(int argc, char* argv[]) {
  // A file-size limit fails the recovery file's or a save's write, which
  // the window reports, rather than ending the editor with the work.
  tessaline::FailWritesPastFileSizeLimit();
  std::vector<char*> arguments = tessaline::StartArguments(
      argc, argv, tessaline::RunningUnderWine(), qEnvironmentVariableIsSet("QT_QPA_PLATFORM"));
  // The toolkit takes its own options out of the list and the count.
  int count = static_cast<int>(arguments.size()) - 1;
  tessaline::Application app(count, arguments.data());
  // Once installed, the desktop finds the editor's entry and icon by these
  // names: the window system matches windows to the entry by the id, and
  // the icon comes from the icon theme. A build run in place has neither
  // and keeps the default icon.
  QGuiApplication::setDesktopFileName(QStringLiteral(TESSALINE_APP_ID));
  QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("tessaline")));
  tessaline::EditorWindow window;
  window.show();
  const QString file = count > 1 ? QString::fromLocal8Bit(arguments[1]) : QString();
  // Once the window shows: first the picture an editor that did not close
  // properly left behind, then the file named on the command line.
  QTimer::singleShot(0, &window, [&window, file] {
    window.OfferRecovery();
    if (!file.isEmpty()) window.OpenFile(file);
  });
  return app.exec();
}
