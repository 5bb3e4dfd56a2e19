// Statements out of the picture and back in, through Memo1 and the
// clipboard.

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <cstring>
#include <string>
#include <string_view>

#include "core/failure.h"
#include "statements/dimgrob_writer.h"
#include "statements/icon_writer.h"
#include "statements/statement_names.h"
#include "statements/statement_reader.h"
#include "ui/form/main_window.h"
#include "ui/form/memo_edit.h"
#include "ui/form/swatch_panel.h"
#include "ui/tools/selection_tool.h"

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

// Memo1's whole text as the readers take it: its lines in UTF-8 with CR LF
// between them, so that a statement written here comes back as the text it
// was. Line by line, so a long statement is never held as one UTF-16 copy.
std::string MemoText(const MemoEdit& memo) {
  std::string text;
  for (int line = 0; line < memo.LineCount(); ++line) {
    if (line > 0) text += "\r\n";
    text += memo.LineText(line).toStdString();
  }
  return text;
}

ColorValue TransparentSwatchColor(const std::array<SwatchPanel*, kSwatchCount>& swatches) {
  SwatchPanel* transparent = swatches[kTransparentSwatch];
  if (transparent == nullptr) throw Failure("The transparent swatch is missing");
  return transparent->Color();
}

}  // namespace

ColorValue TForm1::TransparentColor() const {
  const SwatchPanel* transparent = Swatches[kTransparentSwatch];
  return transparent != nullptr ? transparent->Color() : TransparentMarker;
}

// The selected pixels when there is a selection (what floats lands
// first), else none: the statement is then the whole picture's.
std::optional<Picture> TForm1::StatementSource() {
  if (Selection == nullptr || !Selection->HasSelection()) return std::nullopt;
  Selection->Drop();
  return Selection->SelectedPicture();
}

void TForm1::SayStatementOfSelection(const QString& keyword, const Picture& selected) {
  emit StatusMessage(
      tr("%1 of the selection, %2 x %3").arg(keyword).arg(selected.GetWidth()).arg(selected.GetHeight()));
}

void TForm1::Button2Click() {
  const std::optional<Picture> selected = StatementSource();
  const std::optional<Picture> frame = selected || !FramePicture ? std::nullopt : FramePicture();
  const Picture& source = selected ? *selected : frame ? *frame : GetPicture();
  Memo1->clear();
  // The header states the Picture's own size, whatever the boxes hold
  // ("abc", "007", "$10"), so it always describes the pixels after it.
  const std::string width = std::to_string(source.GetWidth());
  const std::string height = std::to_string(source.GetHeight());
  StatementLines lines =
      WriteDimgrobStatement(width, height, source, TransparentSwatchColor(Swatches), Names.graphic.toStdString());
  // Memo1 holds its lines each followed by a line break, the last one
  // included; the clipboard gets the same text with CR LF breaks. Both come
  // straight from the lines rather than from reading Memo1 back.
  const QByteArray crLfText = CrLfText(lines);
  Memo1->SetLines(std::move(lines));  // kept, not copied
  CopyMemoText(crLfText);
  if (selected) SayStatementOfSelection(QStringLiteral("DIMGROB_P"), *selected);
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
  // What the reader could not read goes to the failure report; a statement
  // that ends early keeps the pixels it gave.
  const StatementReadResult result = ReadStatement(MemoText(*Memo1), *this);
  if (!result.problem.empty()) throw Failure(result.problem);
}

void TForm1::Button5Click() {
  // A failure of the PNG encoder raises "The ICON statement could not be
  // made" for the failure report before Memo1 or the clipboard is touched,
  // so both keep what they held.
  const std::optional<Picture> selected = StatementSource();
  const std::optional<Picture> frame = selected || !FramePicture ? std::nullopt : FramePicture();
  const std::string statement = WriteIconStatement(selected ? *selected : frame ? *frame : GetPicture(),
                                                   TransparentSwatchColor(Swatches), Names.icon.toStdString());
  // One line with no break after it: Memo1 holds exactly the statement, and
  // the clipboard exactly the same text. Both come from the statement
  // itself rather than from reading Memo1 back.
  const auto size = static_cast<qsizetype>(statement.size());
  Memo1->setPlainText(QString::fromLatin1(statement.data(), size));
  CopyMemoText(QByteArray(statement.data(), size));
  if (selected) SayStatementOfSelection(QStringLiteral("ICON"), *selected);
}

void TForm1::ReadStatementNames() {
  Names = StatementNames{};
  if (!SettingsFile) return;
  const std::string graphic = SettingsFile->ReadString("Statement", "graphic", kAnyGraphic);
  const std::string icon = SettingsFile->ReadString("Statement", "icon", kIconName);
  if (IsGraphicName(graphic)) Names.graphic = QString::fromStdString(graphic);
  if (IsIconName(icon)) Names.icon = QString::fromStdString(icon);
}

void TForm1::WriteStatementNames() {
  if (!SettingsFile) throw Failure("The settings file is not open");
  SettingsFile->WriteString("Statement", "graphic", Names.graphic.toStdString());
  SettingsFile->WriteString("Statement", "icon", Names.icon.toStdString());
}

}  // namespace tessaline
