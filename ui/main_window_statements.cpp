// Statements out of the picture and back in, through Memo1 and the
// clipboard.

#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>

#include "core/failure.h"
#include "statements/dimgrob_writer.h"
#include "ui/main_window.h"
#include "ui/swatch_panel.h"

namespace tessaline {
namespace {

QString FromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

void TForm1::Button2Click() {
  Memo1->clear();
  const std::string width = WidthText();
  const std::string height = HeightText();
  SwatchPanel* transparent = Swatches[kTransparentSwatch];
  if (transparent == nullptr) throw Failure("The transparent swatch is missing");
  const StatementLines lines = WriteDimgrobStatement(width, height, GetPicture(), transparent->Color());
  // Memo1 holds its lines each followed by a line break, the last one
  // included; the clipboard gets the same text with CR LF breaks. Both come
  // straight from the lines rather than from reading Memo1 back.
  SetMemoText(FromUtf8(lines.Joined("\n")));
  CopyMemoText(FromUtf8(lines.Joined("\r\n")));
}

void TForm1::Button10Click() { SelectAllAndCopy(); }

void TForm1::SelectAllAndCopy() {
  QString text = Memo1->toPlainText();
  text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
  CopyMemoText(text);
}

void TForm1::SetMemoText(const QString& text) {
  // A plain-text document without wrapping lays out only the lines that
  // are shown, so hundreds of thousands of lines load quickly.
  Memo1->setPlainText(text);
}

void TForm1::CopyMemoText(const QString& crLfText) {
  Memo1->selectAll();
  Memo1->setFocus();
  QGuiApplication::clipboard()->setText(crLfText);
}

void TForm1::Button1Click() {
  // Get Picture From Text: arrives with the statement readers.
}

void TForm1::Button5Click() {
  // Get ICON From Picture: arrives with the ICON writer.
}

}  // namespace tessaline
