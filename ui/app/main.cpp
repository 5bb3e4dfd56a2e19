#include <QApplication>
#include <QLabel>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QLabel label(QStringLiteral("Tessaline"));
  label.setWindowTitle(QStringLiteral("Tessaline"));
  label.resize(717, 542);
  label.show();
  return app.exec();
}
