// Statements out of the picture and back in, through Memo1 and the
// clipboard.

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <cstring>
#include <string_view>

#include "core/failure.h"
#include "statements/dimgrob_writer.h"
#include "ui/main_window.h"
#include "ui/memo_edit.h"
#include "ui/swatch_panel.h"

namespace tessaline {
namespace {

// The clipboard's copy: UTF-8 with CR LF breaks, made straight from the
// lines. Plain text given as bytes spares converting the whole statement to
// UTF-16 and back; pasting reads it as the same text.
QByteArray CrLfText(const StatementLines& lines) {
  QByteArray text;
  text.resize(static_cast<qsizetype>(lines.Text().size() + 2 * lines.size()));
  char* out = text.data();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    std::memcpy(out, line.data(), line.size());
    out += line.size();
    *out++ = '\r';
    *out++ = '\n';
  }
  return text;
}

}  // namespace

void TForm1::Button2Click() {
  Memo1->clear();
  const std::string width = WidthText();
  const std::string height = HeightText();
  SwatchPanel* transparent = Swatches[kTransparentSwatch];
  if (transparent == nullptr) throw Failure("The transparent swatch is missing");
  StatementLines lines = WriteDimgrobStatement(width, height, GetPicture(), transparent->Color());
  // Memo1 holds its lines each followed by a line break, the last one
  // included; the clipboard gets the same text with CR LF breaks. Both come
  // straight from the lines rather than from reading Memo1 back.
  const QByteArray crLfText = CrLfText(lines);
  Memo1->SetLines(std::move(lines));  // kept, not copied
  CopyMemoText(crLfText);
}

void TForm1::Button10Click() { SelectAllAndCopy(); }

void TForm1::SelectAllAndCopy() {
  QString text = Memo1->toPlainText();
  text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
  CopyMemoText(text.toUtf8());
}

void TForm1::CopyMemoText(const QByteArray& crLfText) {
  Memo1->selectAll();
  Memo1->setFocus();
  auto* data = new QMimeData;
  data->setData(QStringLiteral("text/plain"), crLfText);  // read as UTF-8
  QGuiApplication::clipboard()->setMimeData(data);  // the clipboard takes it
}

void TForm1::Button1Click() {
  // Get Picture From Text: arrives with the statement readers.
}

void TForm1::Button5Click() {
  // Get ICON From Picture: arrives with the ICON writer.
}

}  // namespace tessaline
