// "UPN-Rechner": buttons and keyboard of the pocket calculator.
#include "tools/upn_window.h"

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "design/calculator.h"
#include "dialogs/help_window.h"
#include "forms/help_pages.h"

namespace lomira::gui {

namespace {

// Converts the core's std::string text to a QString, read as UTF-8, so umlauts and signs such as
// "²" from the core show correctly.
QString Q(const std::string& text) { return QString::fromStdString(text); }

// One entry of the function keypad: the caption on the button and the operation the core runs when
// it is clicked.
struct UnaryButton {
  const char* caption;
  TUnaryOp op;
};

// Four columns, in the order of the desk calculator's keypad.
constexpr UnaryButton kUnary[] = {
    {"sin", TUnaryOp::Sin},       {"cos", TUnaryOp::Cos},       {"tan", TUnaryOp::Tan},
    {"cot", TUnaryOp::Cot},       {"ASin", TUnaryOp::ASin},     {"ACcos", TUnaryOp::ACos},
    {"ATan", TUnaryOp::ATan},     {"ACot", TUnaryOp::ACot},     {"sinH", TUnaryOp::SinH},
    {"CosH", TUnaryOp::CosH},     {"tanH", TUnaryOp::TanH},     {"cotH", TUnaryOp::CotH},
    {"AsinH", TUnaryOp::ASinH},   {"AcosH", TUnaryOp::ACosH},   {"AtanH", TUnaryOp::ATanH},
    {"AcotH", TUnaryOp::ACotH},   {"exp", TUnaryOp::Exp},       {"W", TUnaryOp::Sqrt},
    {"x ²", TUnaryOp::Square},    {"log", TUnaryOp::Log},       {"ln", TUnaryOp::Ln},
    {"10 ^ X", TUnaryOp::Pow10},  {"1 / x", TUnaryOp::Reciprocal},
};

// Builds one register row: the name label in column 0 and a right-aligned line edit in column 1.
// The edit is read-only and cannot take focus, so the core alone changes it. Its object name is
// the register's name, so it can be looked up by name.
QLineEdit* Register(QGridLayout* grid, int row, const char* name) {
  grid->addWidget(new QLabel(QString::fromUtf8(name)), row, 0);
  auto* edit = new QLineEdit;
  edit->setObjectName(QString::fromUtf8(name));
  edit->setAlignment(Qt::AlignRight);
  edit->setReadOnly(true);
  edit->setFocusPolicy(Qt::NoFocus);
  grid->addWidget(edit, row, 1);
  return edit;
}

}  // namespace

// The function-local static is created on the first call and lives until the program ends.
// ShowUpnRechner and ExecUpnRechner both hand it to their window, so stack, angle unit and entry
// persist after a window is closed.
TUpnRechner& UpnState() {
  static TUpnRechner calc;
  return calc;
}

UpnWindow::UpnWindow(TUpnRechner& calc, QWidget* parent) : QDialog(parent), calc_(calc) {
  setWindowTitle(QStringLiteral("UPN-Rechner"));
  setObjectName(QStringLiteral("UpnWindow"));
  auto* layout = new QVBoxLayout(this);

  auto* stack = new QGroupBox(QStringLiteral("Stack"));
  auto* stackGrid = new QGridLayout(stack);
  t = Register(stackGrid, 0, "T");
  z = Register(stackGrid, 1, "Z");
  y = Register(stackGrid, 2, "Y");
  x = Register(stackGrid, 3, "X");
  // X alone is editable and focusable. The event filter installed here catches its key presses
  // before the line edit sees them, so every typed change goes through the core.
  x->setReadOnly(false);
  x->setFocusPolicy(Qt::StrongFocus);
  x->installEventFilter(this);
  layout->addWidget(stack);

  auto* unitRow = new QHBoxLayout;
  auto* units = new QGroupBox;
  auto* unitLayout = new QHBoxLayout(units);
  deg = new QRadioButton(QStringLiteral("DEG"));
  rad = new QRadioButton(QStringLiteral("RAD"));
  grad = new QRadioButton(QStringLiteral("GRAD"));
  auto* unitGroup = new QButtonGroup(this);
  for (auto [button, unit] : {std::pair{deg, TAngleUnit::Deg}, std::pair{rad, TAngleUnit::Rad},
                              std::pair{grad, TAngleUnit::Grad}}) {
    unitLayout->addWidget(button);
    unitGroup->addButton(button);
    // setChecked runs before the toggled connection exists, so marking the core's current unit
    // does not call SetAngleUnit again. A reopened window shows the unit chosen earlier.
    button->setChecked(calc_.AngleUnit() == unit);
    // toggled fires both for the button losing its check and for the one gaining it. Only the
    // button turned on sets the unit. Focus goes back to X so typing can continue.
    connect(button, &QRadioButton::toggled, this, [this, unit](bool on) {
      if (on) calc_.SetAngleUnit(unit);
      x->setFocus();
    });
  }
  unitRow->addWidget(units);
  auto* hexBin = new QGroupBox;
  auto* hexBinLayout = new QGridLayout(hexBin);
  hexBinLayout->addWidget(new QLabel(QStringLiteral("Hex")), 0, 0);
  hexBinLayout->addWidget(new QLabel(QStringLiteral("Bin")), 1, 0);
  hex = new QLabel;
  bin = new QLabel;
  hex->setObjectName(QStringLiteral("Hex"));
  bin->setObjectName(QStringLiteral("Bin"));
  hex->setTextInteractionFlags(Qt::TextSelectableByMouse);
  bin->setTextInteractionFlags(Qt::TextSelectableByMouse);
  hexBinLayout->addWidget(hex, 0, 1);
  hexBinLayout->addWidget(bin, 1, 1);
  hexBinLayout->setColumnStretch(1, 1);
  unitRow->addWidget(hexBin, 1);
  layout->addLayout(unitRow);

  auto* keys = new QHBoxLayout;
  auto* functions = new QGridLayout;
  int i = 0;
  for (const UnaryButton& b : kUnary) {
    auto* button = new QPushButton(QString::fromUtf8(b.caption));
    // With NoFocus, a click leaves keyboard focus in X, so the event filter keeps getting the
    // keys.
    button->setFocusPolicy(Qt::NoFocus);
    const TUnaryOp op = b.op;
    connect(button, &QPushButton::clicked, this, [this, op] {
      takeSelection();
      // A false return from the core means the operation was refused and only beeps. refresh runs
      // in either case, so the display always matches the core.
      if (!calc_.Unary(op)) QApplication::beep();
      refresh();
    });
    // Four columns filled row by row. kUnary has 23 entries, so the last, "1 / x" at i = 22, lands
    // in row 5, column 2, and the ± button after the loop (i = 23) takes row 5, column 3.
    functions->addWidget(button, i / 4, i % 4);
    ++i;
  }
  auto* sign = new QPushButton(QStringLiteral("±"));
  sign->setFocusPolicy(Qt::NoFocus);
  connect(sign, &QPushButton::clicked, this, [this] {
    calc_.ChangeSign();
    refresh();
  });
  functions->addWidget(sign, i / 4, i % 4);
  keys->addLayout(functions);

  auto* pad = new QGridLayout;
  // The nullptr leaves the cell beside "0" and "," empty; the loop skips it.
  const char* digits[4][3] = {{"7", "8", "9"}, {"4", "5", "6"}, {"1", "2", "3"}, {"0", ",", nullptr}};
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 3; ++c) {
      if (!digits[r][c]) continue;
      auto* button = new QPushButton(QString::fromUtf8(digits[r][c]));
      button->setFocusPolicy(Qt::NoFocus);
      // Every digit caption is one character, so its first char is the whole key sent to
      // DigitButton.
      const char ch = digits[r][c][0];
      connect(button, &QPushButton::clicked, this, [this, ch] {
        calc_.DigitButton(ch);
        refresh();
      });
      pad->addWidget(button, r, c);
    }
  }
  // The four operators fill column 3 beside the digit rows 0 to 3. "Y ^ X" follows in row 4,
  // column 3, and Enter spans columns 0 to 2 of row 4.
  const std::pair<const char*, TBinaryOp> binary[] = {{"/", TBinaryOp::Divide},
                                                      {"x", TBinaryOp::Multiply},
                                                      {"-", TBinaryOp::Subtract},
                                                      {"+", TBinaryOp::Add}};
  for (int r = 0; r < 4; ++r) {
    auto* button = new QPushButton(QString::fromUtf8(binary[r].first));
    button->setFocusPolicy(Qt::NoFocus);
    const TBinaryOp op = binary[r].second;
    connect(button, &QPushButton::clicked, this, [this, op] {
      takeSelection();
      if (!calc_.Binary(op)) QApplication::beep();
      refresh();
    });
    pad->addWidget(button, r, 3);
  }
  auto* power = new QPushButton(QStringLiteral("Y ^ X"));
  power->setFocusPolicy(Qt::NoFocus);
  connect(power, &QPushButton::clicked, this, [this] {
    takeSelection();
    if (!calc_.Binary(TBinaryOp::Power)) QApplication::beep();
    refresh();
  });
  pad->addWidget(power, 4, 3);
  auto* enter = new QPushButton(QStringLiteral("Enter "));
  enter->setObjectName(QStringLiteral("Enter"));
  enter->setFocusPolicy(Qt::NoFocus);
  connect(enter, &QPushButton::clicked, this, [this] {
    calc_.Enter();
    refresh();
  });
  pad->addWidget(enter, 4, 0, 1, 3);
  keys->addLayout(pad);
  layout->addLayout(keys);

  status = new QLabel;
  status->setObjectName(QStringLiteral("Status"));
  status->setFrameShape(QFrame::StyledPanel);
  auto* buttons = new QHBoxLayout;
  auto* copy = new QPushButton(QStringLiteral("&Kopieren"));
  auto* paste = new QPushButton(QStringLiteral("&Einfügen"));
  auto* close = new QPushButton(QStringLiteral("&Schließen"));
  auto* help = new QPushButton(QStringLiteral("&Hilfe"));
  for (QPushButton* b : {copy, paste, close, help}) {
    // Without autoDefault, these buttons do not become the dialog's default button when focused,
    // so Return cannot click one of them.
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  connect(copy, &QPushButton::clicked, this, [this] {
    QApplication::clipboard()->setText(Q(calc_.Copy()));
    refresh();
  });
  connect(paste, &QPushButton::clicked, this, [this] {
    takeSelection();
    calc_.Paste(QApplication::clipboard()->text().toStdString());
    refresh();
  });
  // accept closes the dialog. For the window from ShowUpnRechner, WA_DeleteOnClose then deletes
  // it.
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  help->setObjectName(QStringLiteral("Hilfe"));
  connect(help, &QPushButton::clicked, this, [this] { ShowHelp(this, QString::fromLatin1(kHelpPageTools)); });
  layout->addLayout(buttons);
  layout->addWidget(status);
  // The first refresh fills the display from the core, which may still hold values from an earlier
  // opening.
  refresh();
}

void UpnWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Focus goes to X on every showing, so the first key typed reaches the event filter.
  x->setFocus();
}

// Marked text is passed as start and length, otherwise the caret with length 0. With X = "12,5"
// and "2,5" marked this gives (1, 3); with the caret after "12" it gives (2, 0). Both counts are
// in QString units, the same units setSelection uses in refresh.
void UpnWindow::takeSelection() {
  if (x->hasSelectedText())
    calc_.SetSelection(static_cast<std::size_t>(x->selectionStart()),
                       static_cast<std::size_t>(x->selectedText().size()));
  else
    calc_.SetSelection(static_cast<std::size_t>(x->cursorPosition()), 0);
}

void UpnWindow::refresh() {
  t->setText(Q(calc_.T()));
  z->setText(Q(calc_.Z()));
  y->setText(Q(calc_.Y()));
  // setText moves the caret to the end, so it is put back afterwards from SelStart and SelLength,
  // which the core keeps. A length above 0 restores a selection, otherwise only the caret.
  x->setText(Q(calc_.X()));
  const int start = static_cast<int>(calc_.SelStart());
  const int length = static_cast<int>(calc_.SelLength());
  if (length > 0)
    x->setSelection(start, length);
  else
    x->setCursorPosition(start);
  hex->setText(Q(calc_.Hex()));
  bin->setText(Q(calc_.Bin()));
  status->setText(Q(calc_.Status()));
}

bool UpnWindow::eventFilter(QObject* watched, QEvent* event) {
  // Only X is handled here; events of any other watched object go on unchanged.
  if (watched != x) return QDialog::eventFilter(watched, event);
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
        return true;  // Enter acts on release, as on the desk calculator
      case Qt::Key_Up:
        // Up and Down change X through the core's Increment and Decrement rather than moving
        // through line edit history.
        calc_.Increment();
        refresh();
        return true;
      case Qt::Key_Down:
        calc_.Decrement();
        refresh();
        return true;
      case Qt::Key_Left:
      case Qt::Key_Right:
      case Qt::Key_Home:
      case Qt::Key_End:
      case Qt::Key_Tab:
      case Qt::Key_Escape:
        return false;  // caret moves and window keys stay the line edit's and the dialog's
      default:
        break;
    }
    // Copy and select-all do not change the text, so they stay with the line edit.
    if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::SelectAll)) return false;
    const QString text = key->text();
    // Keys that bring no single character are swallowed so the line edit never edits on its own.
    // Pure modifier or function keys with empty text pass silently. Text of several characters, or
    // a Backspace or Delete without text, beeps.
    if (text.size() != 1) {
      if (!text.isEmpty() || key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete)
        QApplication::beep();
      return true;
    }
    takeSelection();
    // The one UTF-16 code unit is the key handed to the core; a refused key beeps.
    if (!calc_.KeyChar(text.at(0).unicode())) QApplication::beep();
    refresh();
    return true;
  }
  if (event->type() == QEvent::KeyRelease) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Auto-repeat releases are skipped, so holding Return down gives one Enter, on the final
    // release.
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !key->isAutoRepeat()) {
      calc_.Enter();
      refresh();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void ShowUpnRechner(QWidget* parent) {
  // The QPointer turns null when the window is deleted on close, so the next call builds a new
  // window. Otherwise the open window is only shown, raised and activated.
  static QPointer<UpnWindow> open;
  if (!open) {
    open = new UpnWindow(UpnState(), parent);
    open->setAttribute(Qt::WA_DeleteOnClose);
    open->setModal(false);
  }
  open->show();
  open->raise();
  open->activateWindow();
}

void ExecUpnRechner(QWidget* parent) {
  // The window lives on the stack and exec blocks until it closes. It shares UpnState, so its
  // changes persist just the same.
  UpnWindow window(UpnState(), parent);
  window.exec();
}

}  // namespace lomira::gui
