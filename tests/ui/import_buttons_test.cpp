// The buttons that bring a picture in or write it out as an ICON statement,
// pressed on the real window under the offscreen platform: "Get Picture From
// Text", "Get ICON From Picture", "Get Picture From File" and "Get Picture
// From Clipboard", with the file dialog and (where the system clipboard
// cannot hold the case) the clipboard answered by the test.

#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#if !defined(_WIN32)
#include <sys/stat.h>
#endif
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "statements/icon_writer.h"
#include "tests/core/bmp_builder.h"
#include "tests/support/address_space_limit.h"
#include "ui/dialogs/failure_report.h"
#include "ui/dialogs/picture_file_dialog.h"
#include "ui/document/clipboard_image.h"
#include "ui/form/main_window.h"
#include "ui/form/memo_edit.h"
#include "ui/form/swatch_panel.h"
#include "ui/widgets/image_view.h"
#include "ui/widgets/view_mapping.h"

using namespace tessaline;

namespace {

constexpr ColorValue kRed = 0x0000FF;  // swatch 6's default
constexpr int kRedSwatch = 6;
constexpr ColorValue kLime = 0x00FF00;  // swatch 7's default; both survive the
constexpr int kLimeSwatch = 7;          // calculator's 5-bit channels

// The worked example: 2 x 3 pixels, black, white, red, transparent, green,
// blue.
const char* const kExampleStatement = "DIMGROB_P(G?, 2, 3, {#80017C007FFF0000:64h ,#1F03E0:64h });";

// A colour that differs in every channel from pixel to pixel.
ColorValue Pattern(int x, int y) {
  return RgbToColor(static_cast<std::uint8_t>(x * 16 + 3), static_cast<std::uint8_t>(y * 16 + 5),
                    static_cast<std::uint8_t>((x + y) * 7));
}

// A 24-bit bottom-up BMP file of width x height Pattern pixels.
std::vector<std::uint8_t> PatternBmp(int width, int height) {
  std::vector<std::vector<std::uint32_t>> rows;
  for (int y = height - 1; y >= 0; --y) {  // stored bottom row first
    std::vector<std::uint32_t> row;
    for (int x = 0; x < width; ++x) {
      const ColorValue c = Pattern(x, y);
      row.push_back(BlueOf(c) | (GreenOf(c) << 8) | (std::uint32_t{RedOf(c)} << 16));  // B, G, R
    }
    rows.push_back(row);
  }
  test::BmpFields fields;
  fields.width = width;
  fields.height = height;
  fields.pixels = test::PackRows(24, rows);
  return test::MakeBmp(fields);
}

QImage PatternImage(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const ColorValue c = Pattern(x, y);
      image.setPixel(x, y, qRgb(RedOf(c), GreenOf(c), BlueOf(c)));
    }
  return image;
}

ColorValue FromQRgb(QRgb rgb) {
  return RgbToColor(static_cast<std::uint8_t>(qRed(rgb)), static_cast<std::uint8_t>(qGreen(rgb)),
                    static_cast<std::uint8_t>(qBlue(rgb)));
}

QByteArray PngOf(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) return QByteArray();
  return bytes;
}

QByteArray BytesOf(const std::vector<std::uint8_t>& bytes) {
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// What another program puts on the clipboard when it offers a picture file's
// bytes under a MIME type; the clipboard owns it.
void OfferOnClipboard(const QString& mimeType, const QByteArray& bytes) {
  auto* data = new QMimeData;
  data->setData(mimeType, bytes);
  QGuiApplication::clipboard()->setMimeData(data);
}

}  // namespace

class ImportButtonsTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TForm1> form_;
  QStringList reports_;
  QTemporaryDir folder_;
  int dialogCalls_ = 0;

  Picture& Pic() { return form_->GetPicture(); }
  std::vector<ColorValue> Pixels() { return {Pic().Pixels().begin(), Pic().Pixels().end()}; }
  // One pixel of the view as drawn (only that pixel is rendered: the view
  // may be far larger than the screen).
  QRgb Shown(QPoint viewPos) { return form_->Image1->grab(QRect(viewPos, QSize(1, 1))).toImage().pixel(0, 0); }

  void TypeInto(QWidget* box, const QString& text) {
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, text);
  }

  void PaintAt(SwatchPanel* swatch, QPoint viewPos) {
    QTest::mouseClick(swatch, Qt::LeftButton, {}, QPoint(12, 12));
    QTest::mouseClick(form_->Image1, Qt::LeftButton, {}, viewPos);
  }

  QString WriteFile(const QString& name, const QByteArray& bytes) {
    const QString path = folder_.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return QString();
    return path;
  }

  // The file dialog answers `path`, or cancels when it is empty.
  void DialogAnswers(const QString& path) {
    form_->OpenPictureDialog1 = [this, path](QWidget* parent) -> std::optional<QString> {
      ++dialogCalls_;
      if (parent != form_.get()) return std::nullopt;
      if (path.isEmpty()) return std::nullopt;
      return path;
    };
  }

  // What a failed or cancelled import must leave alone.
  struct Snapshot {
    QString width, height;
    int picWidth, picHeight;
    QSize view;
    std::int32_t pictureWidth, pictureHeight;
    std::vector<ColorValue> pixels;
  };
  Snapshot Take() {
    return {form_->Edit2->text(), form_->Edit1->text(), form_->PicWidth, form_->PicHeight,
            form_->Image1->size(), Pic().GetWidth(), Pic().GetHeight(), Pixels()};
  }
  void ExpectUnchanged(const Snapshot& before) {
    const Snapshot now = Take();
    QCOMPARE(now.width, before.width);
    QCOMPARE(now.height, before.height);
    QCOMPARE(now.picWidth, before.picWidth);
    QCOMPARE(now.picHeight, before.picHeight);
    QCOMPARE(now.view, before.view);
    QCOMPARE(now.pictureWidth, before.pictureWidth);
    QCOMPARE(now.pictureHeight, before.pictureHeight);
    QVERIFY(now.pixels == before.pixels);
    QVERIFY(!form_->Importing());
  }

  // A picture that is not all white, so that "unchanged" means something.
  void PaintSomething() {
    PaintAt(form_->Swatches[kRedSwatch], QPoint(13, 7));     // (2, 1)
    PaintAt(form_->Swatches[kLimeSwatch], QPoint(55, 55));  // (9, 9)
  }

 private slots:
  void initTestCase() {
    QVERIFY(folder_.isValid());
    SetFailurePresenter([this](const QString&, const QString& text) { reports_ << text; });
  }

  void init() {
    reports_.clear();
    dialogCalls_ = 0;
    QGuiApplication::clipboard()->clear();
    form_ = std::make_unique<TForm1>();
    form_->show();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
  }

  void cleanup() {
    form_.reset();
    QVERIFY2(reports_.isEmpty(), qPrintable(reports_.join(" | ")));
  }

  // --- Get Picture From Text

  void textDimgrobExample() {
    form_->Memo1->setFocus();
    QTest::keyClicks(form_->Memo1, kExampleStatement);
    QTest::mouseClick(form_->Button1, Qt::LeftButton);
    QCOMPARE(form_->Edit2->text(), QString("2"));
    QCOMPARE(form_->Edit1->text(), QString("3"));
    QCOMPARE(form_->PicWidth, 2);
    QCOMPARE(form_->PicHeight, 3);
    QCOMPARE(form_->Image1->size(), QSize(12, 18));
    QCOMPARE(Pixels(), (std::vector<ColorValue>{kBlack, kWhite, 0x0000FF, TransparentMarker, 0x00FF00, 0xFF0000}));
    QVERIFY(!form_->Importing());
    QCOMPARE(form_->Memo1->toPlainText(), QString(kExampleStatement));  // the text stays
  }

  void textDimgrobRoundTripOverSeveralLines() {
    // The statement "Get DIMGROB From Picture" wrote, with its line breaks
    // and indents, reads back to the same pixels.
    TypeInto(form_->Edit2, "17");
    PaintSomething();
    PaintAt(form_->Swatches[kRedSwatch], QPoint(100, 59));  // (16, 9)
    QTest::mouseClick(form_->Button2, Qt::LeftButton);
    QVERIFY(form_->Memo1->LineCount() > 2);
    const auto written = Pixels();
    TypeInto(form_->Edit2, "3");
    QTest::mouseClick(form_->Button3, Qt::LeftButton);  // fill: nothing of the old picture left
    QTest::mouseClick(form_->Button1, Qt::LeftButton);
    QCOMPARE(form_->Edit2->text(), QString("17"));
    QCOMPARE(Pic().GetWidth(), 17);
    QCOMPARE(Pixels(), written);
  }

  // Statement text in; boxes, picture and report out. A refused text
  // changes nothing at all.
  void textStatements_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("width");  // box texts, and the picture's size
    QTest::addColumn<QString>("height");
    QTest::addColumn<ColorValue>("firstPixel");
    QTest::addColumn<QString>("report");  // as shown; empty for none
    // An ICON statement of a 3 x 2 picture whose first pixel is red.
    Picture icon;
    icon.SetWidth(3);
    icon.SetHeight(2);
    icon.SetPixel(0, 0, kRed);
    const QString statement = QString::fromStdString(WriteIconStatement(icon, TransparentMarker));
    const QString noStatement = "The text holds no DIMGROB_P or ICON statement.";
    const QString noPng = "The ICON statement holds no valid PNG image.";
    QTest::newRow("ICON") << statement << "3" << "2" << kRed << "";
    QTest::newRow("icon, lower-case digits") << statement.toLower() << "3" << "2" << kRed << "";
    QTest::newRow("Icon is read as DIMGROB_P") << "Icon, 3, 2, {#7C007C007C007C00:64h ,#7C007C00:64h });"
                                               << "3" << "2" << kRed << "";
    QTest::newRow("compact header") << "DIMGROB_P(G1,2,2,{#7C0003E0001F7FFF:64h});" << "2" << "2" << kWhite << "";
    QTest::newRow("a picture without pixels") << "DIMGROB_P(G?, 0, 0, {});" << "0" << "0" << ColorValue{0xFFFFFFFF}
                                              << "";
    QTest::newRow("fewer literals than pixels: read, then told")
        << "DIMGROB_P(G?, 3, 3, {#7C00:64h });" << "3" << "3" << kRed
        << "The statement ends after 4 of its 9 pixels.";
    QTest::newRow("another statement without a literal") << "BLIT_P(G0, 10, 20, G1);" << "" << "" << kWhite
                                                         << noStatement;
    QTest::newRow("garbage") << "hello, world" << "" << "" << kWhite << noStatement;
    QTest::newRow("Icon before an ICON statement's digits") << "Icon" + statement.mid(4) << "" << "" << kWhite
                                                            << noStatement;
    QTest::newRow("size field without a digit") << "DIMGROB_P(G?, 3, x, {#0:64h });" << "" << "" << kWhite
                                                << "The statement's width and height are not numbers.";
    QTest::newRow("size beyond the bound") << "DIMGROB_P(G?, 100000, 100000, {#0:64h });" << "" << "" << kWhite
                                           << "The picture would be 100000 x 100000 pixels; the largest is 8192 x 8192.";
    QTest::newRow("ICON with a cut PNG") << statement.left(60) + ";" << "" << "" << kWhite << noPng;
    QTest::newRow("ICON alone") << "ICON" << "" << "" << kWhite << noPng;
  }

  void textStatements() {
    QFETCH(QString, text);
    QFETCH(QString, width);
    QFETCH(QString, height);
    QFETCH(ColorValue, firstPixel);
    QFETCH(QString, report);
    PaintSomething();
    const Snapshot before = Take();
    form_->Memo1->setPlainText(text);  // as pasted
    QTest::mouseClick(form_->Button1, Qt::LeftButton);
    QCOMPARE(reports_, report.isEmpty() ? QStringList() : QStringList{report});
    reports_.clear();
    QCOMPARE(form_->Memo1->toPlainText(), text);  // the text stays
    if (width.isEmpty()) {
      ExpectUnchanged(before);
      return;
    }
    QCOMPARE(form_->Edit2->text(), width);
    QCOMPARE(form_->Edit1->text(), height);
    QCOMPARE(Pic().GetWidth(), width.toInt());
    QCOMPARE(Pic().GetHeight(), height.toInt());
    QCOMPARE(form_->Image1->size(), QSize(width.toInt() * 6, height.toInt() * 6));
    QCOMPARE(Pic().GetPixel(0, 0), firstPixel);
    QVERIFY(!form_->Importing());
  }

  // Pixels read as transparent take the transparent swatch's colour, so a
  // statement read and written again keeps them transparent.
  void textTransparencySurvivesARecolouredSwatch() {
    constexpr ColorValue kPurple = 0x800080;  // none of the example's colours
    form_->Swatches[kTransparentSwatch]->SetColor(kPurple);
    form_->Memo1->setPlainText(kExampleStatement);
    QTest::mouseClick(form_->Button1, Qt::LeftButton);
    QCOMPARE(Pic().GetPixel(1, 1), kPurple);
    QTest::mouseClick(form_->Button2, Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(), QString(kExampleStatement) + "\r\n");
  }

  // --- Get ICON From Picture

  void iconStatementToMemoAndClipboard() {
    PaintSomething();
    form_->Memo1->setPlainText("old\ntext");
    form_->Edit2->setFocus();
    QTest::mouseClick(form_->Button5, Qt::LeftButton);
    const QString expected = QString::fromStdString(WriteIconStatement(Pic(), TransparentMarker));
    QVERIFY(expected.startsWith("ICON name 89504E470D0A1A0A0000000D49484452"));
    QVERIFY(expected.endsWith("0000000049454E44AE426082;"));
    // Exactly the one line, with no break after it, in Memo1 and on the
    // clipboard; all of it selected, Memo1 focused.
    QCOMPARE(form_->Memo1->LineCount(), 1);
    QCOMPARE(form_->Memo1->toPlainText(), expected);
    QCOMPARE(QGuiApplication::clipboard()->text(), expected);
    QCOMPARE(form_->Memo1->SelectedText(), expected);
    QCOMPARE(QApplication::focusWidget(), form_->Memo1);
    // Select all copies the same text again.
    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(form_->Button10, Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(), expected);
  }

  void iconRoundTrip() {
    // Red is the transparent colour: its pixels come back red, the
    // transparent swatch's colour, so the picture comes back as it was.
    form_->Swatches[kTransparentSwatch]->SetColor(kRed);
    TypeInto(form_->Edit2, "5");
    TypeInto(form_->Edit1, "4");
    PaintAt(form_->Swatches[kRedSwatch], QPoint(13, 7));     // (2, 1)
    PaintAt(form_->Swatches[kLimeSwatch], QPoint(25, 19));  // (4, 3)
    const std::vector<ColorValue> expected = Pixels();
    QTest::mouseClick(form_->Button5, Qt::LeftButton);
    TypeInto(form_->Edit2, "8");
    TypeInto(form_->Edit1, "8");
    QTest::mouseClick(form_->Button3, Qt::LeftButton);
    QTest::mouseClick(form_->Button1, Qt::LeftButton);
    QCOMPARE(form_->Edit2->text(), QString("5"));
    QCOMPARE(form_->Edit1->text(), QString("4"));
    QCOMPARE(form_->PicWidth, 5);
    QCOMPARE(form_->PicHeight, 4);
    QCOMPARE(form_->Image1->size(), QSize(30, 24));
    QCOMPARE(Pixels(), expected);
    QCOMPARE(Pic().GetPixel(2, 1), kRed);
    QCOMPARE(Pic().GetPixel(4, 3), kLime);
    QVERIFY(!form_->Importing());
  }

  void iconEncoderOutOfMemory() {
    if (!test::kAddressSpaceLimitsWork) QSKIP("the address sanitizer takes over allocation failures");
    // A picture as a file import leaves it: 2048 x 2048 pixels of noise, for
    // which the codec needs megabytes.
    constexpr int kSide = 2048;
    std::vector<ColorValue> pixels(std::size_t{kSide} * kSide);
    std::uint32_t noise = 1;
    for (ColorValue& c : pixels) {
      noise = noise * 1664525u + 1013904223u;
      c = noise >> 8;
    }
    Pic().Replace(kSide, kSide, std::move(pixels));
    form_->Memo1->setPlainText("old\ntext");
    QGuiApplication::clipboard()->setText("clipboard text");
    bool limited = false;
    {
      // Room for the writer's copy of the pixels as the codec's input and a
      // megabyte more: too little for the codec, which fails.
      const test::AddressSpaceLimit limit(std::size_t{kSide} * kSide * 4 + (std::size_t{1} << 20));
      limited = limit.Active();
      QTest::mouseClick(form_->Button5, Qt::LeftButton);
    }
    QVERIFY(limited);
    QCOMPARE(reports_, QStringList{"The ICON statement could not be made."});
    reports_.clear();
    QCOMPARE(form_->Memo1->toPlainText(), QString("old\ntext"));
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("clipboard text"));
  }

  // --- Get Picture From File

  void fileFilters() {
    QCOMPARE(PictureFileFilters(),
             QStringList({"Pictures (*.bmp *.png)", "Bitmaps (*.bmp)", "PNG images (*.png)", "All files (*)"}));
  }

  void fileSetsTheSize() {
    const std::vector<std::uint8_t> bmp = PatternBmp(16, 16);
    DialogAnswers(WriteFile("sixteen.bmp", QByteArray(reinterpret_cast<const char*>(bmp.data()),
                                                      static_cast<qsizetype>(bmp.size()))));
    QTest::mouseClick(form_->Button11, Qt::LeftButton);
    QCOMPARE(dialogCalls_, 1);
    // The boxes, the stored size and the view follow the picture, which is
    // shown unstretched, each pixel a 6 x 6 block.
    QCOMPARE(form_->Edit2->text(), QString("16"));
    QCOMPARE(form_->Edit1->text(), QString("16"));
    QCOMPARE(form_->PicWidth, 16);
    QCOMPARE(form_->PicHeight, 16);
    QCOMPARE(form_->Image1->size(), QSize(96, 96));
    QVERIFY(!form_->Importing());
    const QImage shown = form_->Image1->grab().toImage();
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        QCOMPARE(Pic().GetPixel(x, y), Pattern(x, y));
        QCOMPARE(FromQRgb(shown.pixel(6 * x + 5, 6 * y + 5)), Pattern(x, y));
      }
    // A later size change keeps the picture: the zoom, then one more column.
    form_->TrackBar1->setFocus();
    QTest::keyClick(form_->TrackBar1, Qt::Key_Right);
    QCOMPARE(form_->Image1->size(), QSize(112, 112));
    form_->Edit2->setText("17");  // pasted: one change
    QCOMPARE(Pic().GetWidth(), 17);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) QCOMPARE(Pic().GetPixel(x, y), Pattern(x, y));
    // And the statement's header states the size.
    QTest::mouseClick(form_->Button2, Qt::LeftButton);
    QVERIFY(QGuiApplication::clipboard()->text().startsWith("DIMGROB_P(G?, 17, 16, {"));
  }

  // PNG files load, whatever their name; pixels with alpha below 128 take
  // the transparent swatch's colour.
  void filePng_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("sprite.png") << "sprite.png";
    QTest::newRow("a PNG named .bmp") << "sprite.bmp";
  }

  void filePng() {
    QFETCH(QString, name);
    form_->Swatches[kTransparentSwatch]->SetColor(kLime);
    QImage image(5, 3, QImage::Format_ARGB32);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) {
        const ColorValue c = Pattern(x, y);
        image.setPixel(x, y, qRgba(RedOf(c), GreenOf(c), BlueOf(c), x * 63));  // 0, 63, 126, 189, 252
      }
    const QString path = folder_.filePath(name);
    QVERIFY(image.save(path, "PNG"));
    DialogAnswers(path);
    QTest::mouseClick(form_->Button11, Qt::LeftButton);
    QCOMPARE(form_->Edit2->text(), QString("5"));
    QCOMPARE(form_->Edit1->text(), QString("3"));
    QCOMPARE(form_->Image1->size(), QSize(30, 18));
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) QCOMPARE(Pic().GetPixel(x, y), x < 3 ? kLime : Pattern(x, y));
    // Written as transparent.
    QTest::mouseClick(form_->Button2, Qt::LeftButton);
    QVERIFY(QGuiApplication::clipboard()->text().startsWith("DIMGROB_P(G?, 5, 3, {#"));
    QVERIFY(QGuiApplication::clipboard()->text().contains("80018001:64h"));
  }

  void fileDialogCancelled() {
    PaintSomething();
    const Snapshot before = Take();
    DialogAnswers(QString());
    QTest::mouseClick(form_->Button11, Qt::LeftButton);
    QCOMPARE(dialogCalls_, 1);
    ExpectUnchanged(before);
  }

  void fileNotABitmap_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    // An icon file: its directory of one 16 x 16 image, then the image.
    QByteArray ico("\0\0\1\0\1\0\x10\x10\0\0\1\0\x20\0\x28\1\0\0\x16\0\0\0", 22);
    ico.append(296, '\0');
    QByteArray png;
    {
      QImage image(4, 4, QImage::Format_RGB32);
      image.fill(Qt::red);
      QFile file(folder_.filePath("made.png"));
      QVERIFY(image.save(&file, "PNG"));
      file.close();
      QVERIFY(file.open(QIODevice::ReadOnly));
      png = file.readAll();
    }
    QTest::newRow("icon") << "picture.ico" << ico << "picture.ico: Bitmap image is not valid.";
    QTest::newRow("damaged PNG") << "picture.png" << png.left(png.size() - 20) << "picture.png: PNG image is not valid.";
    QTest::newRow("metafile") << "picture.wmf" << QByteArray("\xD7\xCD\xC6\x9A\0\0\0\0\0\0\0\0\0\0\0\0", 16)
                              << "picture.wmf: Bitmap image is not valid.";
    QTest::newRow("cut inside the header") << "short.bmp" << QByteArray("BM\0\0", 4) << "short.bmp: Stream read error.";
  }

  void fileNotABitmap() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    PaintSomething();
    const Snapshot before = Take();
    DialogAnswers(WriteFile(name, bytes));
    QTest::mouseClick(form_->Button11, Qt::LeftButton);
    QCOMPARE(reports_, QStringList{message});
    reports_.clear();
    ExpectUnchanged(before);
  }

  void fileThatIsAPipe() {
#if defined(_WIN32)
    QSKIP("Windows has no named pipes in the file system");
#else
    // A pipe would block the window until something writes to it; it is
    // refused without being opened.
    PaintSomething();
    const Snapshot before = Take();
    const QString path = folder_.filePath("pipe.bmp");
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    DialogAnswers(path);
    QTest::mouseClick(form_->Button11, Qt::LeftButton);
    QCOMPARE(reports_, QStringList{"pipe.bmp is not a regular file."});
    reports_.clear();
    ExpectUnchanged(before);
#endif
  }

  void fileMissing() {
    const Snapshot before = Take();
    const QString path = folder_.filePath("gone.bmp");
    DialogAnswers(path);
    QTest::mouseClick(form_->Button11, Qt::LeftButton);
    QCOMPARE(reports_, QStringList{"Cannot open file \"" + path + "\". No such file or directory."});
    reports_.clear();
    ExpectUnchanged(before);
  }

  // --- Get Picture From Clipboard

  void clipboardPicture() {
    const QImage image = PatternImage(32, 20);
    QGuiApplication::clipboard()->setImage(image);
    QTest::mouseClick(form_->Button7, Qt::LeftButton);
    QCOMPARE(form_->Edit2->text(), QString("32"));
    QCOMPARE(form_->Edit1->text(), QString("20"));
    QCOMPARE(form_->PicWidth, 32);
    QCOMPARE(form_->PicHeight, 20);
    QCOMPARE(form_->Image1->size(), QSize(192, 120));
    QCOMPARE(Pic().GetWidth(), 32);
    QCOMPARE(Pic().GetHeight(), 20);
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 32; ++x) QCOMPARE(Pic().GetPixel(x, y), Pattern(x, y));
    QCOMPARE(FromQRgb(Shown(QPoint(191, 119))), Pattern(31, 19));
    QVERIFY(!form_->Importing());
    // The same picture again: the boxes already say 32 and 20.
    QTest::mouseClick(form_->Button7, Qt::LeftButton);
    QCOMPARE(Pic().GetPixel(31, 19), Pattern(31, 19));
    QCOMPARE(form_->Image1->size(), QSize(192, 120));
  }

  void clipboardTextOnly() {
    PaintSomething();
    const Snapshot before = Take();
    QGuiApplication::clipboard()->setText("DIMGROB_P(G?, 2, 3, {});");
    QTest::mouseClick(form_->Button7, Qt::LeftButton);
    QCOMPARE(reports_, QStringList{"Unsupported clipboard format."});
    reports_.clear();
    ExpectUnchanged(before);
    // The boxes and the slider work as before.
    TypeInto(form_->Edit2, "12");
    QCOMPARE(Pic().GetWidth(), 12);
    QCOMPARE(form_->Image1->size(), QSize(72, 60));
    form_->TrackBar1->setFocus();
    QTest::keyClick(form_->TrackBar1, Qt::Key_Left);
    QCOMPARE(form_->Image1->size(), QSize(60, 50));
  }

  void clipboardEmpty() {
    const Snapshot before = Take();
    QTest::mouseClick(form_->Button7, Qt::LeftButton);
    QCOMPARE(reports_, QStringList{"Unsupported clipboard format."});
    reports_.clear();
    ExpectUnchanged(before);
  }

  void clipboardPictureBeyondTheBound() {
    // Refused from its size, before a pixel of it is converted; the boxes
    // still work afterwards.
    PaintSomething();
    const Snapshot before = Take();
    form_->ClipboardImage = [] { return QImage(Picture::kMaxSide + 1, 2, QImage::Format_RGB32); };
    QTest::mouseClick(form_->Button7, Qt::LeftButton);
    QCOMPARE(reports_, QStringList{"The picture is 8193 x 2 pixels; the largest is 8192 x 8192."});
    reports_.clear();
    ExpectUnchanged(before);
    TypeInto(form_->Edit1, "7");
    QCOMPARE(Pic().GetHeight(), 7);
  }

  void clipboardPictureFormats_data() {
    QTest::addColumn<QImage>("image");
    QTest::addColumn<QImage>("colors");  // the colours expected, straight
    QTest::addColumn<int>("tolerance");  // per channel
    // 130 rows cross the converter's strips.
    const QImage base = PatternImage(9, 130);
    auto withAlpha = [&](int lowest) {
      QImage image(9, 130, QImage::Format_ARGB32);
      for (int y = 0; y < 130; ++y)
        for (int x = 0; x < 9; ++x) {
          const QRgb c = base.pixel(x, y);
          image.setPixel(x, y, qRgba(qRed(c), qGreen(c), qBlue(c), lowest + x * (255 - lowest) / 8));
        }
      return image;
    };
    const QImage translucent = withAlpha(0);
    const QImage halfOpaque = withAlpha(128);
    QTest::newRow("RGB32") << base << base << 0;
    QTest::newRow("ARGB32, alpha below 128 transparent") << translucent << translucent << 0;
    // Premultiplied pixels are taken back to their own colours, as closely
    // as the premultiplied values allow.
    QTest::newRow("ARGB32 premultiplied")
        << halfOpaque.convertToFormat(QImage::Format_ARGB32_Premultiplied) << halfOpaque << 2;
    QTest::newRow("RGB888") << base.convertToFormat(QImage::Format_RGB888) << base << 0;
    const QImage rgb16 = base.convertToFormat(QImage::Format_RGB16);
    QTest::newRow("RGB16") << rgb16 << rgb16 << 0;
    const QImage indexed = base.convertToFormat(QImage::Format_Indexed8);
    QTest::newRow("Indexed8") << indexed << indexed << 0;
    QTest::newRow("one pixel") << base.copy(3, 4, 1, 1) << base.copy(3, 4, 1, 1) << 0;
  }

  void clipboardPictureFormats() {
    QFETCH(QImage, image);
    QFETCH(QImage, colors);
    QFETCH(int, tolerance);
    const std::optional<ClipboardBitmap> bitmap = ToClipboardBitmap(image, TransparentMarker);
    QVERIFY(bitmap.has_value());
    QCOMPARE(bitmap->width, image.width());
    QCOMPARE(bitmap->height, image.height());
    QCOMPARE(bitmap->pixels.size(), std::size_t(image.width() * image.height()));
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const ColorValue got = bitmap->pixels[std::size_t(y * image.width() + x)];
        const QRgb want = colors.pixel(x, y);
        if (image.hasAlphaChannel() && qAlpha(want) < 128) {
          QCOMPARE(got, TransparentMarker);
          continue;
        }
        QVERIFY(got <= kRgbMask);
        QVERIFY2(std::abs(RedOf(got) - qRed(want)) <= tolerance && std::abs(GreenOf(got) - qGreen(want)) <= tolerance &&
                     std::abs(BlueOf(got) - qBlue(want)) <= tolerance,
                 qPrintable(QString("(%1, %2): %3").arg(x).arg(y).arg(got, 6, 16, QChar('0'))));
      }
    // Through the window as well.
    form_->ClipboardImage = [image] { return image; };
    QTest::mouseClick(form_->Button7, Qt::LeftButton);
    QCOMPARE(Pic().GetWidth(), image.width());
    QCOMPARE(Pic().GetHeight(), image.height());
    QVERIFY(Pixels() == bitmap->pixels);
  }

  void clipboardAlphaBecomesTheTransparentSwatch() {
    form_->Swatches[kTransparentSwatch]->SetColor(kLime);
    QImage image(4, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(255, 0, 0, 0));
    image.setPixel(1, 0, qRgba(255, 0, 0, 127));
    image.setPixel(2, 0, qRgba(255, 0, 0, 128));
    image.setPixel(3, 0, qRgba(255, 0, 0, 255));
    QGuiApplication::clipboard()->setImage(image);
    QTest::mouseClick(form_->Button7, Qt::LeftButton);
    QCOMPARE(Pixels(), (std::vector<ColorValue>{kLime, kLime, kRed, kRed}));
    QTest::mouseClick(form_->Button2, Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("DIMGROB_P(G?, 4, 1, {#7C007C0080018001:64h });\r\n"));
  }

  // A picture file's bytes on the clipboard are read as the file is, by the
  // same decoder: any depth, a palette, the transparent swatch for alpha
  // below 128. "Get Picture From File" reads them as File > Open does.
  void clipboardFileBytesAsAFile_data() {
    QTest::addColumn<QString>("mimeType");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QImage>("colors");  // the colours expected, straight, alpha below 128 transparent
    // 16 bits a sample. QImage would round each sample to 8 bits, the
    // decoder takes the high byte: the low bytes of 0xC0 tell them apart,
    // and alpha 0x7FFF is transparent here but opaque when rounded.
    QImage deep(6, 5, QImage::Format_RGBA64);
    QImage deepColors(6, 5, QImage::Format_ARGB32);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 6; ++x) {
        const ColorValue c = Pattern(x, y);
        const std::uint16_t alpha = x == 0 ? 0x7FFF : x == 1 ? 0x8000 : x == 2 ? 0x0000 : 0xFFFF;
        deep.setPixelColor(x, y, QColor::fromRgba64(RedOf(c) << 8 | 0xC0, GreenOf(c) << 8 | 0xC0,
                                                    BlueOf(c) << 8 | 0xC0, alpha));
        deepColors.setPixel(x, y, qRgba(RedOf(c), GreenOf(c), BlueOf(c), alpha >> 8));
      }
    const QByteArray deepPng = PngOf(deep);
    QCOMPARE(deepPng.at(24), char(16));  // the header's depth: 16 bits a sample
    QTest::newRow("16-bit RGBA PNG") << "image/png" << deepPng << deepColors;

    QImage indexed(7, 3, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(10, 20, 30), qRgba(200, 0, 0, 127), qRgba(0, 200, 0, 128), qRgb(250, 240, 230)});
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 7; ++x) indexed.setPixel(x, y, static_cast<uint>((x + y) % 4));
    const QByteArray palettePng = PngOf(indexed);
    QCOMPARE(palettePng.at(25), char(3));  // the header's colour type: palette indices
    QTest::newRow("palette PNG") << "image/png" << palettePng << indexed.convertToFormat(QImage::Format_ARGB32);

    QTest::newRow("24-bit BMP") << "image/bmp" << BytesOf(PatternBmp(9, 4)) << PatternImage(9, 4);
  }

  void clipboardFileBytesAsAFile() {
    QFETCH(QString, mimeType);
    QFETCH(QByteArray, bytes);
    QFETCH(QImage, colors);
    form_->Swatches[kTransparentSwatch]->SetColor(kLime);
    std::vector<ColorValue> expected;
    for (int y = 0; y < colors.height(); ++y)
      for (int x = 0; x < colors.width(); ++x) {
        const QRgb c = colors.pixel(x, y);
        expected.push_back(qAlpha(c) < 128 ? kLime : FromQRgb(c));
      }

    OfferOnClipboard(mimeType, bytes);
    QTest::mouseClick(form_->Button7, Qt::LeftButton);
    QCOMPARE(form_->Edit2->text(), QString::number(colors.width()));
    QCOMPARE(form_->Edit1->text(), QString::number(colors.height()));
    QCOMPARE(Pic().GetWidth(), colors.width());
    QCOMPARE(Pic().GetHeight(), colors.height());
    QCOMPARE(Pixels(), expected);

    PaintSomething();
    DialogAnswers(WriteFile("offered.png", bytes));
    QTest::mouseClick(form_->Button11, Qt::LeftButton);
    QCOMPARE(Pic().GetWidth(), colors.width());
    QCOMPARE(Pixels(), expected);
  }

  // A picture file over the bound, on the clipboard or in a file, is told
  // its size; the Picture keeps its own.
  void pictureFileBeyondTheBound_data() {
    QTest::addColumn<QString>("mimeType");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("size");
    QImage wide(Picture::kMaxSide + 1, 1, QImage::Format_RGB32);
    wide.fill(Qt::red);
    QTest::newRow("PNG 8193 x 1") << "image/png" << PngOf(wide) << "8193 x 1";
    test::BmpFields tall;
    tall.height = Picture::kMaxSide + 1;
    tall.pixels.assign(std::size_t{4} * tall.height, 0);
    QTest::newRow("BMP 1 x 8193") << "image/bmp" << BytesOf(test::MakeBmp(tall)) << "1 x 8193";
  }

  void pictureFileBeyondTheBound() {
    QFETCH(QString, mimeType);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, size);
    PaintSomething();
    const Snapshot before = Take();
    const QString message = "The picture is " + size + " pixels; the largest is 8192 x 8192.";
    OfferOnClipboard(mimeType, bytes);
    QTest::mouseClick(form_->Button7, Qt::LeftButton);
    QCOMPARE(reports_, QStringList{message});
    reports_.clear();
    ExpectUnchanged(before);
    DialogAnswers(WriteFile("huge.png", bytes));
    QTest::mouseClick(form_->Button11, Qt::LeftButton);
    QCOMPARE(reports_, QStringList{"huge.png: " + message});
    reports_.clear();
    ExpectUnchanged(before);
  }

  // A damaged PNG on the clipboard says so, as the file does; the clipboard's
  // other formats are not tried in its place.
  void clipboardDamagedPng() {
    PaintSomething();
    const Snapshot before = Take();
    const QByteArray png = PngOf(PatternImage(4, 4));
    auto* data = new QMimeData;
    data->setData("image/png", png.left(png.size() - 20));
    data->setImageData(PatternImage(4, 4));
    QGuiApplication::clipboard()->setMimeData(data);
    QTest::mouseClick(form_->Button7, Qt::LeftButton);
    QCOMPARE(reports_, QStringList{"PNG image is not valid."});
    reports_.clear();
    ExpectUnchanged(before);
  }

  // --- A hostile size

  void hugeSizeIsRefusedAtOnce() {
    // 100000 x 100000 pixels would take 40 GB: the Picture refuses the size
    // before allocating, keeps its pixels, and the editor goes on working.
    PaintSomething();
    const auto pixels = Pixels();
    // Pasted into each box: one change of its text.
    form_->Edit2->setText("100000");
    form_->Edit1->setText("100000");
    QCOMPARE(form_->PicWidth, 100000);
    QCOMPARE(form_->PicHeight, 100000);
    QCOMPARE(Pic().GetWidth(), 10);
    QCOMPARE(Pic().GetHeight(), 10);
    QCOMPARE(Pixels(), pixels);
    // The view may be that large: it draws only what shows, the picture's
    // top left pixel stretched over all of it.
    const QImage seen = form_->ScrollBox1->viewport()->grab().toImage();
    QCOMPARE(seen.pixel(0, 0), qRgb(255, 255, 255));
    QCOMPARE(seen.pixel(seen.width() - 1, seen.height() - 1), qRgb(255, 255, 255));
    QTest::mouseClick(form_->Button2, Qt::LeftButton);
    // The header states the picture's own size.
    QVERIFY(QGuiApplication::clipboard()->text().startsWith("DIMGROB_P(G?, 10, 10, {#7FFF7FFF7FFF7FFF:64h ,"));
    TypeInto(form_->Edit2, "12");
    TypeInto(form_->Edit1, "8");
    QCOMPARE(Pic().GetWidth(), 12);
    QCOMPARE(Pic().GetHeight(), 8);
    QCOMPARE(form_->Image1->size(), QSize(72, 48));
    PaintAt(form_->Swatches[kRedSwatch], QPoint(70, 46));
    QCOMPARE(Pic().GetPixel(11, 7), kRed);
  }
};

int main(int argc, char** argv) {
  tessaline::Application app(argc, argv);
  ImportButtonsTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "import_buttons_test.moc"
