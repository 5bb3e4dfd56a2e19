// Start-up: the application object, the main window, the event loop.

#include "ui/failure_report.h"
#include "ui/main_window.h"

int main(int argc, char* argv[]) {
  tessaline::Application app(argc, argv);
  tessaline::TForm1 form;
  form.show();
  return app.exec();
}
