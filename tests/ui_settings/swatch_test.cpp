// The swatches' saved colours, the colour dialog and the "Help" button,
// driven through real events on the editor window under the offscreen
// platform. Every test keeps its settings in a folder of its own.

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "ui/dialogs/failure_report.h"
#include "ui/dialogs/question.h"
#include "ui/form/help_window.h"
#include "ui/form/main_window.h"
#include "ui/form/swatch_panel.h"
#include "ui/widgets/image_view.h"

using namespace tessaline;

namespace {

constexpr ColorValue kGreen = 0x008000;  // swatch 1's default
constexpr ColorValue kOlive = 0x008080;  // swatch 2's default

// What the first close of a first run writes.
constexpr char kDefaultsFile[] =
    "[Colors]\n"
    "panel0=128\npanel1=32768\npanel2=32896\npanel3=8388608\npanel4=8388736\npanel5=8421376\n"
    "panel6=255\npanel7=65280\npanel8=65535\npanel9=16711680\npanel10=16711935\npanel11=16776960\n"
    "panel12=12639424\npanel13=15780518\npanel14=15793151\npanel15=16777214\n";

const QString kCloseQuestion = QStringLiteral("Close without saving the colours?");

// While it lives, a write that would make a file larger than a few bytes
// fails, as on a full disk (a file size limit holds for root too).
class FullDisk {
 public:
  FullDisk() {
    getrlimit(RLIMIT_FSIZE, &saved_);
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);  // a failed write, not a killed process
    rlimit limited = saved_;
    limited.rlim_cur = 12;
    setrlimit(RLIMIT_FSIZE, &limited);
  }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;
  ~FullDisk() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, oldHandler_);
  }

 private:
  rlimit saved_{};
  void (*oldHandler_)(int) = nullptr;
};

}  // namespace

class SwatchTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<QTemporaryDir> config_;
  std::unique_ptr<TForm1> form_;
  QStringList reports_;
  // The questions asked, and the answer the stand-in gives: Yes when set.
  QStringList questions_;
  bool answerYes_ = false;
  // The colour dialog's stand-in: what it was opened with, and its answer.
  std::vector<ColorValue> dialogOpenedWith_;
  std::vector<ColorValue> leftPenWhenOpened_;
  std::optional<ColorValue> dialogAnswer_;

  QString IniPath() const { return config_->path() + QStringLiteral("/Quorvane/Ostravel/Tilvenna.ini"); }
  // The report of a close that could not save the colours: the file and the
  // reason, never the wording of a registry.
  QString CannotSave(const QString& reason) const {
    return "Cannot save the swatch colours to " + IniPath() + ": " + reason + ".";
  }

  void WriteIni(const QByteArray& bytes) {
    QVERIFY(QDir().mkpath(config_->path() + QStringLiteral("/Quorvane/Ostravel")));
    QFile file(IniPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }

  // Every name in the folder of `path`: files, folders, links and pipes.
  static QStringList EntriesBeside(const QString& path) {
    return QDir(QFileInfo(path).path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  }

  QByteArray ReadIni() {
    QFile file(IniPath());
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
  }

  void StartEditor() {
    form_ = std::make_unique<TForm1>();
    form_->ColorDialog1 = [this](ColorValue initial, QWidget*) {
      dialogOpenedWith_.push_back(initial);
      leftPenWhenOpened_.push_back(form_->PenColors[0]);
      return dialogAnswer_;
    };
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
  }

  // What Qt delivers for a double-click: press, release, double-click,
  // release.
  static void DoubleClick(QWidget* widget, Qt::MouseButton button) {
    const QPoint at(12, 12);
    QTest::mousePress(widget, button, {}, at);
    QTest::mouseRelease(widget, button, {}, at);
    QTest::mouseDClick(widget, button, {}, at);
    QTest::mouseRelease(widget, button, {}, at);
  }

 private slots:
  void initTestCase() {
    SetFailurePresenter([this](const QString&, const QString& text) { reports_ << text; });
    SetQuestionPresenter([this](const QString&, const QString& question) {
      questions_ << question;
      return answerYes_;
    });
  }

  void init() {
    config_ = std::make_unique<QTemporaryDir>();
    QVERIFY(config_->isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_->path()));
    reports_.clear();
    questions_.clear();
    answerYes_ = false;
    dialogOpenedWith_.clear();
    leftPenWhenOpened_.clear();
    dialogAnswer_.reset();
  }

  void cleanup() { form_.reset(); }

  void firstRunSavesEveryColourOnClose() {
    StartEditor();
    QVERIFY(!QFile::exists(IniPath()));
    for (int n = 0; n < kSwatchCount - 1; ++n) QCOMPARE(form_->Swatches[n]->Color(), DefaultSwatchColor(n));
    QCOMPARE(form_->Swatches[15]->Color(), TransparentMarker);

    QVERIFY(form_->close());
    QVERIFY(!form_->isVisible());
    QCOMPARE(ReadIni(), QByteArray(kDefaultsFile));
    QVERIFY(reports_.isEmpty());
  }

  void startColoursFromTheSavedFile_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<ColorValue>("swatch0");
    QTest::addColumn<ColorValue>("swatch2");
    const QByteArray head = "[Colors]\npanel0=1\npanel15=65280\npanel2=";
    QTest::newRow("decimal") << head + "255\n" << ColorValue{1} << ColorValue{0x0000FF};
    QTest::newRow("hexadecimal") << head + "$FF\n" << ColorValue{1} << ColorValue{0x0000FF};
    QTest::newRow("no integer") << head + "red\n" << ColorValue{1} << kOlive;
    QTest::newRow("too long") << head + QByteArray(5000, '7') + "\n" << ColorValue{1} << kOlive;
    // A negative number names a system colour; the swatch keeps it as is.
    QTest::newRow("system colour") << head + "-2147483633\n" << ColorValue{1} << ColorValue{0x8000000F};
    QTest::newRow("no section") << QByteArray("panel0=1\npanel2=255\n") << ColorValue{0x000080} << kOlive;
    QByteArray garbage(3000, '\0');
    for (int i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>((i * 7919) ^ (i >> 3));
    QTest::newRow("binary garbage") << garbage << ColorValue{0x000080} << kOlive;
  }
  void startColoursFromTheSavedFile() {
    QFETCH(QByteArray, file);
    QFETCH(ColorValue, swatch0);
    QFETCH(ColorValue, swatch2);
    WriteIni(file);
    StartEditor();
    QCOMPARE(form_->Swatches[0]->Color(), swatch0);
    QCOMPARE(form_->Swatches[2]->Color(), swatch2);
    // Every swatch is made, and the transparent one ignores what was saved.
    for (SwatchPanel* swatch : form_->Swatches) QVERIFY(swatch != nullptr && swatch->isVisible());
    QCOMPARE(form_->Swatches[15]->Color(), TransparentMarker);
    QVERIFY(reports_.isEmpty());
  }

  void pensFromPresses() {
    StartEditor();
    QTest::mouseClick(form_->Swatches[4], Qt::LeftButton, {}, QPoint(12, 12));
    QTest::mouseClick(form_->Swatches[15], Qt::RightButton, {}, QPoint(12, 12));
    QTest::mouseClick(form_->Panel3, Qt::MiddleButton, {}, QPoint(12, 12));
    QCOMPARE(form_->PenColors[0], ColorValue{0x800080});
    QCOMPARE(form_->PenColors[1], TransparentMarker);
    QCOMPARE(form_->PenColors[2], ColorValue{0x555555});
    QVERIFY(dialogOpenedWith_.empty());
  }

  void doubleClick_data() {
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<std::optional<ColorValue>>("answer");
    QTest::addColumn<bool>("dialogOpens");
    QTest::addColumn<ColorValue>("swatchAfter");
    const ColorValue teal = 0x808000;  // swatch 5's default
    const ColorValue chosen = 0x123456;
    QTest::newRow("left, confirmed") << Qt::LeftButton << std::optional(chosen) << true << chosen;
    QTest::newRow("left, cancelled") << Qt::LeftButton << std::optional<ColorValue>() << true << teal;
    // Other buttons open no dialog: their double-click is two presses.
    QTest::newRow("right") << Qt::RightButton << std::optional(chosen) << false << teal;
    QTest::newRow("middle") << Qt::MiddleButton << std::optional(chosen) << false << teal;
  }
  void doubleClick() {
    QFETCH(Qt::MouseButton, button);
    QFETCH(std::optional<ColorValue>, answer);
    QFETCH(bool, dialogOpens);
    QFETCH(ColorValue, swatchAfter);
    StartEditor();
    const std::array<ColorValue, 3> pensBefore = form_->PenColors;
    dialogAnswer_ = answer;
    SwatchPanel* swatch = form_->Swatches[5];
    const ColorValue before = swatch->Color();

    DoubleClick(swatch, button);

    QCOMPARE(swatch->Color(), swatchAfter);
    const int pen = button == Qt::LeftButton ? 0 : button == Qt::RightButton ? 1 : 2;
    // The button's pen ends with the colour the swatch has after the dialog.
    QCOMPARE(form_->PenColors[pen], swatchAfter);
    for (int other = 0; other < 3; ++other)
      if (other != pen) QCOMPARE(form_->PenColors[other], pensBefore[other]);
    if (dialogOpens) {
      QCOMPARE(dialogOpenedWith_, std::vector<ColorValue>{before});  // preselected, opened once
      QCOMPARE(leftPenWhenOpened_, std::vector<ColorValue>{before});  // the first press came first
    } else {
      QVERIFY(dialogOpenedWith_.empty());
    }
  }

  void fixedSwatchesOpenNoDialog() {
    StartEditor();
    dialogAnswer_ = 0x123456;
    DoubleClick(form_->Panel2, Qt::LeftButton);
    QVERIFY(dialogOpenedWith_.empty());
    QCOMPARE(form_->Panel2->Color(), ColorValue{0xAAAAAA});
    QCOMPARE(form_->PenColors[0], ColorValue{0xAAAAAA});
  }

  // Swatch 15 made green: green pixels go out transparent for the rest of
  // the run, green is saved, and the next start has the marker again.
  void transparentSwatchChangedToGreen() {
    StartEditor();
    QTest::mouseClick(form_->Swatches[1], Qt::LeftButton, {}, QPoint(12, 12));  // green pen
    QTest::mouseClick(form_->Image1, Qt::LeftButton, {}, QPoint(3, 3));       // pixel (0, 0)
    QCOMPARE(form_->GetPicture().GetPixel(0, 0), kGreen);

    // Three white pixels and a green one, the first in the low 16 bits, in
    // the statement that goes onto the clipboard.
    QTest::mouseClick(form_->Button2, Qt::LeftButton);
    QVERIFY(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("DIMGROB_P(G?, 10, 10, {#7FFF7FFF7FFF0200:64h ,")));

    dialogAnswer_ = kGreen;
    DoubleClick(form_->Swatches[15], Qt::LeftButton);
    QCOMPARE(form_->Swatches[15]->Color(), kGreen);
    QTest::mouseClick(form_->Button2, Qt::LeftButton);
    QVERIFY(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("DIMGROB_P(G?, 10, 10, {#7FFF7FFF7FFF8001:64h ,")));

    QVERIFY(form_->close());
    QVERIFY(ReadIni().contains("\npanel15=32768\n"));
    form_.reset();
    StartEditor();
    QCOMPARE(form_->Swatches[15]->Color(), TransparentMarker);
    QVERIFY(reports_.isEmpty());
  }

  // The settings folder cannot be made (a file stands in its place; folder
  // permissions would not stop a test run as root): the close is reported
  // and refused, and the next close tries all sixteen again.
  void aFailedSaveKeepsTheWindowOpen() {
    QFile obstacle(config_->path() + QStringLiteral("/Quorvane"));
    QVERIFY(obstacle.open(QIODevice::WriteOnly));
    obstacle.close();
    StartEditor();
    QVERIFY(reports_.isEmpty());  // opening reports nothing

    QVERIFY(!form_->close());
    QVERIFY(form_->isVisible());
    QCOMPARE(reports_, QStringList{CannotSave(QStringLiteral("Not a directory"))});
    QCOMPARE(questions_, QStringList{kCloseQuestion});  // answered No
    QVERIFY(!form_->close());
    QCOMPARE(reports_.size(), 2);

    QVERIFY(obstacle.remove());
    QVERIFY(form_->close());
    QCOMPARE(ReadIni(), QByteArray(kDefaultsFile));
    QCOMPARE(reports_.size(), 2);
    QCOMPARE(questions_.size(), 2);  // a save that works asks nothing
  }

  // Each failed close reports the failure and then asks; No keeps the
  // window open and the next close tries again from panel0, Yes closes it
  // and leaves whatever stood in the way as it was.
  void aFailedSaveAnsweredNoThenYes_data() {
    QTest::addColumn<QString>("obstacle");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a file where the folder goes") << "file for folder" << "Not a directory";
    QTest::newRow("a folder where the file goes") << "folder for file" << "Is a directory";
    QTest::newRow("a full disk") << "full disk" << "File too large";
  }
  void aFailedSaveAnsweredNoThenYes() {
    QFETCH(QString, obstacle);
    QFETCH(QString, reason);
    const QString report = CannotSave(reason);
    const QString folderPath = config_->path() + QStringLiteral("/Quorvane");
    const QByteArray oldFile = "[Colors]\npanel0=1\n";
    if (obstacle == "file for folder") {
      QFile file(folderPath);
      QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (obstacle == "folder for file") {
      QVERIFY(QDir().mkpath(IniPath()));
    } else {
      WriteIni(oldFile);
    }
    StartEditor();
    std::optional<FullDisk> fullDisk;
    if (obstacle == "full disk") fullDisk.emplace();

    QVERIFY(!form_->close());
    QVERIFY(form_->isVisible());
    QVERIFY(!form_->close());
    QVERIFY(form_->isVisible());
    QCOMPARE(reports_, QStringList({report, report}));
    QCOMPARE(questions_, QStringList({kCloseQuestion, kCloseQuestion}));

    answerYes_ = true;
    QVERIFY(form_->close());
    QVERIFY(!form_->isVisible());
    fullDisk.reset();
    QCOMPARE(reports_, QStringList({report, report, report}));
    QCOMPARE(questions_.size(), 3);

    if (obstacle == "file for folder") {
      QVERIFY(QFileInfo(folderPath).isFile());
    } else if (obstacle == "folder for file") {
      QVERIFY(QFileInfo(IniPath()).isDir());
    } else {
      QCOMPARE(ReadIni(), oldFile);
    }
    // No temporary file left behind.
    QCOMPARE(EntriesBeside(IniPath()), obstacle == "file for folder" ? QStringList() : QStringList{"Tilvenna.ini"});
  }

  // A settings file that cannot be read is kept as it is, with all it
  // holds: one report names it, and the close then asks as for any failed
  // save. A pipe in the file's place stalls neither the start nor the close.
  void anUnreadableFileIsKept_data() {
    QTest::addColumn<bool>("pipe");
    QTest::addColumn<QByteArray>("file");
    QByteArray large = "[Window]\nleft=10\n[Colors]\npanel0=1\n";
    large.append(QByteArray(1200 * 1000 - large.size() - 1, ';')).append('\n');
    QTest::newRow("a 1.2 MB file with another section") << false << large;
    QTest::newRow("a pipe") << true << QByteArray();
  }
  void anUnreadableFileIsKept() {
    QFETCH(bool, pipe);
    QFETCH(QByteArray, file);
    if (pipe) {
      QVERIFY(QDir().mkpath(QFileInfo(IniPath()).path()));
      QCOMPARE(::mkfifo(QFile::encodeName(IniPath()).constData(), 0600), 0);
    } else {
      WriteIni(file);
    }
    StartEditor();
    QCOMPARE(form_->Swatches[0]->Color(), DefaultSwatchColor(0));  // nothing was read
    QVERIFY(reports_.isEmpty());

    answerYes_ = true;
    QVERIFY(form_->close());
    QCOMPARE(reports_, QStringList{CannotSave("the file could not be read, so it is kept as it is")});
    QCOMPARE(questions_, QStringList{kCloseQuestion});
    struct stat info {};
    QCOMPARE(::lstat(QFile::encodeName(IniPath()).constData(), &info), 0);
    if (pipe) {
      QVERIFY(S_ISFIFO(info.st_mode));
    } else {
      QVERIFY(ReadIni() == file);
    }
    QCOMPARE(EntriesBeside(IniPath()), QStringList{"Tilvenna.ini"});
  }

  // The file is a link into a dotfiles folder: the close saves the file the
  // link leads to, keeps its mode and the rest of it, and leaves the link.
  void aLinkedFileStaysALink() {
    const QString target = config_->path() + QStringLiteral("/dotfiles/Tilvenna.ini");
    QVERIFY(QDir().mkpath(QFileInfo(target).path()));
    QVERIFY(QDir().mkpath(QFileInfo(IniPath()).path()));
    {
      QFile file(target);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write("[Window]\nleft=10\n[Colors]\npanel0=1\n");
    }
    QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    const QString link = QStringLiteral("../../dotfiles/Tilvenna.ini");
    QVERIFY(QFile::link(link, IniPath()));
    StartEditor();
    QCOMPARE(form_->Swatches[0]->Color(), ColorValue{1});

    QVERIFY(form_->close());
    QVERIFY(reports_.isEmpty());
    QVERIFY(QFileInfo(IniPath()).isSymLink());
    QCOMPARE(std::filesystem::read_symlink(QFile::encodeName(IniPath()).toStdString()).string(),
             QFile::encodeName(link).toStdString());
    QByteArray expected = "[Window]\nleft=10\n" + QByteArray(kDefaultsFile);
    expected.replace("panel0=128\n", "panel0=1\n");
    QCOMPARE(ReadIni(), expected);
    struct stat info {};
    QCOMPARE(::stat(QFile::encodeName(target).constData(), &info), 0);
    QCOMPARE(info.st_mode & 07777, mode_t{0640});
    QCOMPARE(EntriesBeside(IniPath()), QStringList{"Tilvenna.ini"});
    QCOMPARE(EntriesBeside(target), QStringList{"Tilvenna.ini"});
  }

  // What another program writes into the file while the editor runs is
  // still there after the close.
  void whatOthersWroteMeanwhileIsKept() {
    StartEditor();
    WriteIni("[Window]\nleft=10\n");
    QVERIFY(form_->close());
    QCOMPARE(ReadIni(), "[Window]\nleft=10\n" + QByteArray(kDefaultsFile));
    QVERIFY(reports_.isEmpty());
  }

  void helpButton() {
    StartEditor();
    QTest::mouseClick(form_->Button4, Qt::LeftButton);
    QTest::mouseClick(form_->Button4, Qt::LeftButton);
    const QList<TForm2*> helps = form_->findChildren<TForm2*>();
    QCOMPARE(helps.size(), 1);
    TForm2* help = helps.first();
    QCOMPARE(help, form_->Form2);
    QVERIFY(help->isVisible());
    QVERIFY(QApplication::activeModalWidget() == nullptr);  // the main window stays usable
    QCOMPARE(help->pos(), HelpWindowFirstPosition(form_->frameGeometry()));

    help->move(50, 60);
    help->Memo1->moveCursor(QTextCursor::End);
    QTest::keyClicks(help->Memo1, QStringLiteral(" noted"));
    QVERIFY(help->close());
    QVERIFY(help->isHidden());
    QCOMPARE(form_->findChildren<TForm2*>().size(), 1);

    QTest::mouseClick(form_->Button4, Qt::LeftButton);
    QVERIFY(help->isVisible());
    QCOMPARE(help->pos(), QPoint(50, 60));
    const QString notes = help->Memo1->toPlainText();
    QVERIFY(notes.startsWith(HelpText()) && notes.endsWith(QStringLiteral(" noted")));
  }
};

QTEST_MAIN(SwatchTest)
#include "swatch_test.moc"
