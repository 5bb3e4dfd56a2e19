#include "ui/form/main_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "ui/dialogs/failure_report.h"
#include "ui/dialogs/question.h"
#include "ui/document/edit_history.h"
#include "ui/form/anchors.h"
#include "ui/form/group_frame.h"
#include "ui/form/help_window.h"
#include "ui/form/memo_edit.h"
#include "ui/form/picture_box.h"
#include "ui/form/swatch_panel.h"
#include "ui/form/window_layout.h"
#include "ui/tools/selection_tool.h"
#include "ui/widgets/image_view.h"
#include "ui/widgets/view_mapping.h"

namespace tessaline {
namespace {

bool SameParent(const char* a, const char* b) {
  if (a == nullptr || b == nullptr) return a == b;
  return std::strcmp(a, b) == 0;
}

template <typename T>
T* Control(const QHash<QString, QWidget*>& controls, const char* name) {
  T* control = qobject_cast<T*>(controls.value(QString::fromLatin1(name)));
  Q_ASSERT_X(control != nullptr, "TForm1", name);
  return control;
}

QWidget* MakeControl(const ControlEntry& entry, QWidget* parent) {
  const QString text = QString::fromUtf8(entry.text);
  switch (entry.kind) {
    case ControlKind::kScrollBox: {
      auto* box = new PictureBox(parent);
      box->setWidgetResizable(false);  // the size change sizes the view
      box->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
      box->setLineWidth(1);
      box->setFocusPolicy(Qt::NoFocus);  // the view inside takes the focus
      return box;
    }
    case ControlKind::kImageView:
      return new ImageView(parent);
    case ControlKind::kMemo: {
      auto* memo = new MemoEdit(parent);  // unwrapped, no scroll bars, Tab moves on
      memo->setPlainText(text);
      return memo;
    }
    case ControlKind::kButton:
      return new QPushButton(text, parent);
    case ControlKind::kGroupBox:
      return new GroupFrame(text, parent);
    case ControlKind::kLabel:
      return new QLabel(text, parent);
    case ControlKind::kEdit:
      return new QLineEdit(text, parent);
    case ControlKind::kSwatch:
      return new SwatchPanel(parent, entry.color);
    case ControlKind::kSlider: {
      auto* slider = new QSlider(Qt::Horizontal, parent);
      slider->setRange(kZoomMin, kZoomMax);
      slider->setValue(kZoomStart);
      slider->setPageStep(1);
      slider->setTickPosition(QSlider::TicksBelow);
      slider->setTickInterval(1);
      return slider;
    }
  }
  return nullptr;
}

// The focusable controls in tab order: the window's controls by their tab
// order, a group box's or the scroll box's own controls in its place.
void CollectTabChain(const char* parentName, const QHash<QString, QWidget*>& controls,
                     std::vector<QWidget*>& chain) {
  std::vector<const ControlEntry*> children;
  for (const ControlEntry& entry : MainWindowLayout()) {
    if (entry.tabOrder >= 0 && SameParent(entry.parent, parentName)) children.push_back(&entry);
  }
  std::stable_sort(children.begin(), children.end(),
                   [](const ControlEntry* a, const ControlEntry* b) { return a->tabOrder < b->tabOrder; });
  for (const ControlEntry* entry : children) {
    if (entry->kind == ControlKind::kGroupBox || entry->kind == ControlKind::kScrollBox) {
      CollectTabChain(entry->name, controls, chain);
      continue;
    }
    QWidget* control = controls.value(QString::fromLatin1(entry->name));
    if (control->focusPolicy() & Qt::TabFocus) chain.push_back(control);
  }
}

}  // namespace

ColorValue DefaultSwatchColor(int n) {
  static constexpr std::array<ColorValue, kSwatchCount> kDefaults = {
      0x000080,  // dark red
      0x008000,  // green
      0x008080,  // olive
      0x800000,  // navy
      0x800080,  // purple
      0x808000,  // teal
      0x0000FF,  // red
      0x00FF00,  // lime
      0x00FFFF,  // yellow
      0xFF0000,  // blue
      0xFF00FF,  // fuchsia
      0xFFFF00,  // aqua
      0xC0DCC0,  // pale green
      0xF0CAA6,  // sky blue
      0xF0FBFF,  // cream
      TransparentMarker,
  };
  return kDefaults.at(static_cast<std::size_t>(n));
}

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Tessaline"));
  setFont(EditorFont());
  setAutoFillBackground(true);  // the button-face colour of the palette
  BuildControls();
  // The window is placed and sized before the anchors are recorded, so that
  // later resizes move the anchored controls from their layout places.
  move(kWindowLeft, kWindowTop);
  resize(kClientWidth, kClientHeight);
  History = new EditHistory(*this, this);
  Image1->SetTransparentSource([this] { return TransparentColor(); });
  Selection = new SelectionTool(*this);
  WireHandlers();
  RunGuarded([this] { FormCreate(); });
  SetUpKeyboardAccess();
  Form2 = new TForm2(this);
}

TForm1::~TForm1() {
  // The history detaches its recorder from the Picture, which must still
  // be there.
  delete History;
  History = nullptr;
}

void TForm1::BuildControls() {
  resize(kClientWidth, kClientHeight);
  anchors_ = new Anchors(this);
  QHash<QString, QWidget*> controls;
  for (const ControlEntry& entry : MainWindowLayout()) {
    QWidget* parent = entry.parent ? controls.value(QString::fromLatin1(entry.parent)) : this;
    QWidget* control = MakeControl(entry, parent);
    control->setObjectName(QString::fromLatin1(entry.name));
    if (auto* box = qobject_cast<QScrollArea*>(parent)) {
      box->setWidget(control);  // placed at (0, 0) of the scrolled area
      control->resize(entry.width, entry.height);
    } else {
      control->setGeometry(entry.left, entry.top, entry.width, entry.height);
    }
    if (auto* label = qobject_cast<QLabel*>(control)) {
      // Labels size themselves to their text, as the layout's labels do.
      label->resize(std::max(entry.width, label->sizeHint().width()), entry.height);
    }
    anchors_->Add(control, entry.anchors, parent->size());
    controls.insert(control->objectName(), control);
  }

  ScrollBox1 = Control<QScrollArea>(controls, "ScrollBox1");
  Image1 = Control<ImageView>(controls, "Image1");
  Memo1 = Control<MemoEdit>(controls, "Memo1");
  Button10 = Control<QPushButton>(controls, "Button10");
  Button2 = Control<QPushButton>(controls, "Button2");
  GroupBox1 = Control<QGroupBox>(controls, "GroupBox1");
  Label1 = Control<QLabel>(controls, "Label1");
  Label2 = Control<QLabel>(controls, "Label2");
  Edit1 = Control<QLineEdit>(controls, "Edit1");
  Edit2 = Control<QLineEdit>(controls, "Edit2");
  GroupBox2 = Control<QGroupBox>(controls, "GroupBox2");
  Label3 = Control<QLabel>(controls, "Label3");
  Label5 = Control<QLabel>(controls, "Label5");
  Panel2 = Control<SwatchPanel>(controls, "Panel2");
  TrackBar1 = Control<QSlider>(controls, "TrackBar1");
  Panel1 = Control<SwatchPanel>(controls, "Panel1");
  Panel3 = Control<SwatchPanel>(controls, "Panel3");
  Panel4 = Control<SwatchPanel>(controls, "Panel4");
  Button3 = Control<QPushButton>(controls, "Button3");
  GroupBox3 = Control<QGroupBox>(controls, "GroupBox3");
  Button7 = Control<QPushButton>(controls, "Button7");
  Button11 = Control<QPushButton>(controls, "Button11");
  Button1 = Control<QPushButton>(controls, "Button1");
  Button4 = Control<QPushButton>(controls, "Button4");
  Button5 = Control<QPushButton>(controls, "Button5");

  Button10->raise();  // drawn above the corner of Memo1 that it covers
  // The text and its scroll bars keep clear of that corner; the anchors
  // move both controls together, so the corner keeps its size.
  const QRect covered = Button10->geometry().intersected(Memo1->geometry());
  if (!covered.isEmpty()) {
    Memo1->SetCoveredCorner(QSize(Memo1->geometry().right() - covered.left() + 1,
                                  Memo1->geometry().bottom() - covered.top() + 1));
  }

  std::vector<QWidget*> chain;
  CollectTabChain(nullptr, controls, chain);
  for (std::size_t i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
}

void TForm1::WireHandlers() {
  // Each handler runs guarded: a failure goes to the report and the event
  // loop goes on. Those that change the picture record their step.
  auto guarded = [this](void (TForm1::*handler)()) {
    return [this, handler] { RunGuarded([this, handler] { (this->*handler)(); }); };
  };
  auto stepped = [this](const QString& text, void (TForm1::*handler)(), int merge = kNoMerge) {
    return [this, text, handler, merge] {
      RunGuarded([this, text, handler, merge] {
        const StepScope step(History, text, merge);
        (this->*handler)();
      });
    };
  };
  connect(Edit2, &QLineEdit::textChanged, this, [this] {
    RunGuarded([this] { SizeBoxChanged(SizeSide::kWidth, tr("Change Width"), kWidthBoxMerge); });
  });
  connect(Edit1, &QLineEdit::textChanged, this, [this] {
    RunGuarded([this] { SizeBoxChanged(SizeSide::kHeight, tr("Change Height"), kHeightBoxMerge); });
  });
  // Enter, or the focus leaving the box, ends its typing run: the next
  // change is a step of its own, from the picture as it is then. (The
  // focus also leaves while the window goes, after the history.)
  for (const auto& [box, merge] : {std::pair{Edit2, kWidthBoxMerge}, std::pair{Edit1, kHeightBoxMerge}}) {
    connect(box, &QLineEdit::editingFinished, this, [this, merge] {
      if (History != nullptr) History->EndMerge(merge);
    });
  }
  connect(TrackBar1, &QSlider::valueChanged, this, stepped(tr("Change Size"), &TForm1::TrackBar1Change));

  connect(Image1, &ImageView::FocusChanged, this, [this](bool focused) {
    if (auto* box = qobject_cast<PictureBox*>(ScrollBox1)) box->SetFocusShown(focused);
  });
  connect(Image1, &ImageView::MousePressed, this, [this](Qt::MouseButton button, int x, int y) {
    RunGuarded([&] { ToolPress(button, x, y, QGuiApplication::keyboardModifiers()); });
  });
  connect(Image1, &ImageView::MouseMoved, this, [this](int x, int y) {
    RunGuarded([&] { ToolMove(x, y, QGuiApplication::keyboardModifiers()); });
  });
  connect(Image1, &ImageView::MouseReleased, this,
          [this](Qt::MouseButton, int, int) { RunGuarded([&] { ToolRelease(); }); });

  for (SwatchPanel* panel : {Panel1, Panel2, Panel3, Panel4}) {
    connect(panel, &SwatchPanel::Pressed, this, [this, panel](Qt::MouseButton button) {
      RunGuarded([&] { Panel1MouseDown(panel, button); });
    });
  }

  connect(Button3, &QPushButton::clicked, this, stepped(tr("Fill"), &TForm1::Button3Click));
  connect(Button2, &QPushButton::clicked, this, guarded(&TForm1::Button2Click));
  connect(Button10, &QPushButton::clicked, this, guarded(&TForm1::Button10Click));
  connect(Button1, &QPushButton::clicked, this, stepped(tr("Read Statement"), &TForm1::Button1Click));
  connect(Button5, &QPushButton::clicked, this, guarded(&TForm1::Button5Click));
  connect(Button7, &QPushButton::clicked, this, stepped(tr("Paste Picture"), &TForm1::Button7Click));
  connect(Button11, &QPushButton::clicked, this, stepped(tr("Import Picture"), &TForm1::Button11Click));
  connect(Button4, &QPushButton::clicked, this, guarded(&TForm1::Button4Click));
}

void TForm1::FormCreate() {
  importing_ = false;
  ActiveButton = -1;
  PenColors = {0x000000, 0xFFFFFF, 0xAAAAAA};
  TrackBar1Change();
  OpenSettings();  // before the swatches take their start colours from it
  CreateSwatches();
  ReadStatementNames();
}

void TForm1::closeEvent(QCloseEvent* event) {
  if (CloseSteps()) {
    event->accept();
  } else {
    event->ignore();
  }
}

bool TForm1::CloseSteps() {
  if (RunGuarded([this] { FormClose(); })) return true;
  // The colours could not be saved and the report has said why. Refusing
  // the close every time would leave killing the editor, and losing the
  // picture, as the only way out when the failure lasts; so the user
  // chooses. No keeps the window open, and closing again retries the save
  // from the first swatch.
  if (!AskYesNo(QStringLiteral("Close without saving the colours?"))) return false;
  // Released as after a save, so a window shown again opens the store anew.
  if (SettingsFile) SettingsFile->Release();
  SettingsFile.reset();
  return true;
}

Picture& TForm1::GetPicture() { return Image1->GetPicture(); }

std::string TForm1::WidthText() const { return Edit2->text().toStdString(); }
std::string TForm1::HeightText() const { return Edit1->text().toStdString(); }

void TForm1::SetWidthText(std::string_view text) {
  const QString t = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  if (Edit2->text() != t) Edit2->setText(t);  // runs TrackBar1Change through textChanged
}

void TForm1::SetHeightText(std::string_view text) {
  const QString t = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  if (Edit1->text() != t) Edit1->setText(t);
}

void TForm1::Button4Click() {
  // Shown without waiting: the main window stays usable meanwhile.
  Form2->show();
  Form2->raise();
  Form2->activateWindow();
}

}  // namespace tessaline
