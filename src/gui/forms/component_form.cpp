// The component editor frame and the field binder.
#include "forms/component_form.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontDialog>
#include <QImage>
#include <QInputDialog>
#include <QFormLayout>
#include <QGraphicsLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QLineEdit>
#include <QLineSeries>
#include <QMessageBox>
#include <QPageSize>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QValueAxis>

#include <algorithm>

#include "design/result_lists.h"
#include "cad/shape_renderer.h"
#include "dialogs/help_window.h"
#include "forms/form_lists.h"
#include "forms/form_print.h"
#include "forms/form_session.h"
#include "forms/street_list.h"
#include "model/element.h"
#include "model/k7model.h"
#include "model/nodes.h"
#include "tools/upn_window.h"

namespace lomira::gui {

namespace {

// Converts between the model's std::string and Qt's QString; QString::fromStdString and
// toStdString treat the bytes as UTF-8.
QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

// Splits a text edit's content into model lines and drops only trailing empty lines. "a\n\nb\n\n"
// gives {"a", "", "b"}. An empty text gives one empty piece, which is popped, so the result is an
// empty vector.
std::vector<std::string> Lines(const QString& text) {
  std::vector<std::string> lines;
  for (const QString& l : text.split(QLatin1Char('\n'))) lines.push_back(S(l));
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

// Rebuilds the text for a plain text edit by joining with '\n' and no final newline, so it reads
// back through Lines unchanged.
QString Joined(const std::vector<std::string>& lines) {
  QStringList l;
  for (const std::string& s : lines) l.append(Q(s));
  return l.join(QLatin1Char('\n'));
}

// A flat, list-like tree for the result tables: no root decoration, alternating row colours and
// uniform row heights for fast layout of long lists.
QTreeWidget* MakeList() {
  auto* list = new QTreeWidget;
  list->setRootIsDecorated(false);
  list->setAlternatingRowColors(true);
  list->setUniformRowHeights(true);
  return list;
}

// "Arial, 8 pt, fett": the label font as the tab "Grafik" names it.
QString FontText(const TCadFont& f) {
  // Built piece by piece. Name "Arial", Size 8 and only Bold set give "Arial, 8 pt, fett". Each
  // further style flag appends its word in the fixed order bold, italic, underline, strike-out.
  QString text = QString::fromStdString(f.Name) + QStringLiteral(", %1 pt").arg(f.Size);
  if (f.Bold) text += QStringLiteral(", fett");
  if (f.Italic) text += QStringLiteral(", kursiv");
  if (f.Underline) text += QStringLiteral(", unterstrichen");
  if (f.StrikeOut) text += QStringLiteral(", durchgestrichen");
  return text;
}



// The load case tables need the project's O2 saturation from the current net node. Without a
// current net the value 10.0 is used.
double O2Saturation(const TK7Model& model) {
  const TNET* node = model.CurrentNet();
  return node ? node->O2SatProject : 10.0;
}

}  // namespace

// Prints the grabbed form picture under a title line. LayoutFormPrint works in millimetres from
// the picture's device-independent size, and every millimetre value is scaled to printer pixels by
// dots.
void printFormPicture(QPrinter& printer, const QImage& picture, const QString& title) {
  const TFormPrintLayout l = LayoutFormPrint(picture.deviceIndependentSize().width(),
                                             picture.deviceIndependentSize().height());
  printer.setFullPage(true);
  printer.setPageOrientation(l.Landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
  QPainter p;
  // When the painter cannot start on the printer, nothing is printed and no error is reported.
  if (!p.begin(&printer)) return;
  // For example, a 1200 dpi printer gives 1200 / 25.4 ≈ 47.2 pixels per millimetre.
  const double dots = printer.resolution() / 25.4;  // device pixels per millimetre
  QFont font(QStringLiteral("Sans Serif"));
  // The title font fills 60 % of the title band. A 10 mm band at 47.2 dots/mm gives 283 px. The
  // size is at least 1 px, so a tiny band still yields a valid font.
  font.setPixelSize(std::max(1, static_cast<int>(l.TitleHeight * 0.6 * dots)));
  p.setFont(font);
  // The title box starts at TitleX and keeps the same margin on the right, so its width is the
  // page width minus 2 × TitleX.
  p.drawText(QRectF(l.TitleX * dots, l.TitleY * dots, (l.PageWidthMm - 2 * l.TitleX) * dots, l.TitleHeight * dots),
             Qt::AlignLeft | Qt::AlignVCenter, title);
  // The picture is scaled from screen size to printer resolution, so smooth sampling keeps the
  // text of the form legible.
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(QRectF(l.X * dots, l.Y * dots, l.Width * dots, l.Height * dots), picture);
  p.end();
}

// Replaces the whole list with the table, so calling it again on each refresh leaves no stale
// rows. The column count comes from the header alone.
void FillTable(QTreeWidget* list, const TFormTable& table) {
  list->clear();
  QStringList header;
  for (const std::string& h : table.Header) header.append(Q(h));
  list->setColumnCount(static_cast<int>(header.size()));
  list->setHeaderLabels(header);
  for (const auto& row : table.Rows) {
    QStringList cells;
    for (const std::string& c : row) cells.append(Q(c));
    auto* item = new QTreeWidgetItem(list, cells);
    // Column 0 keeps its default left alignment for captions; every further cell is right-aligned
    // so numbers line up.
    for (int i = 1; i < cells.size(); ++i) item->setTextAlignment(i, Qt::AlignRight | Qt::AlignVCenter);
  }
  // Widths are fitted after all rows are in, so the widest cell of each column counts.
  for (int i = 0; i < list->columnCount(); ++i) list->resizeColumnToContents(i);
  // Columns keep their width; the last one does not stretch away from the others.
  list->header()->setStretchLastSection(false);
}

// --- choice controls -------------------------------------------------------------------

QWidget* MakeChoiceControl(const TChoiceList& choices, const QString& key, QObject* context,
                           std::function<void(const QString& value)> chosen) {
  // Fixed choices: up to three as a radio group, more in a list to pick from.
  if (choices.Choices.size() > 3) {
    // More than three choices go into a combo box. Each item shows the choice's text and carries
    // its stored value as item data.
    auto* box = new QComboBox;
    for (const TFieldChoice& c : choices.Choices) box->addItem(Q(c.Text), Q(c.Value));
    // activated fires only on a user pick, not on setCurrentIndex, so ShowChoice can set the box
    // without calling back into chosen.
    QObject::connect(box, &QComboBox::activated, context,
                     [box, chosen = std::move(chosen)](int i) { chosen(box->itemData(i).toString()); });
    return box;
  }
  auto* group = new QGroupBox;
  // Short choices side by side, long ones one below the other.
  std::size_t words = 0;
  for (const TFieldChoice& c : choices.Choices) words += c.Text.size();
  // words is the total character count of all choice texts. Three choices of 10 characters (30)
  // sit side by side; a total of 45 stacks them vertically.
  QBoxLayout* layout = words <= 40 ? static_cast<QBoxLayout*>(new QHBoxLayout(group))
                                   : static_cast<QBoxLayout*>(new QVBoxLayout(group));
  layout->setContentsMargins(4, 2, 4, 2);
  // The button group is exclusive by default, and each button's id is its index in the choice
  // list.
  auto* buttons = new QButtonGroup(group);
  for (std::size_t i = 0; i < choices.Choices.size(); ++i) {
    auto* b = new QRadioButton(Q(choices.Choices[i].Text));
    // The stored value travels on the button as a property; ShowChoice and ChosenValue compare and
    // read this property, never the shown text.
    b->setProperty("value", Q(choices.Choices[i].Value));
    // The buttons carry the field's name (for the hint and F4/F5 of the binder).
    b->setObjectName(key + QLatin1Char('_') + QString::number(i));
    // FieldBinder::eventFilter reads this "field" property in preference to the object name, so a
    // button's hint and F4/F5 act on the whole field.
    b->setProperty("field", key);
    buttons->addButton(b, static_cast<int>(i));
    layout->addWidget(b);
  }
  layout->addStretch(1);
  // idClicked comes only from a user click. The clicked button's value property is what gets
  // passed on.
  QObject::connect(buttons, &QButtonGroup::idClicked, context, [buttons, chosen = std::move(chosen)](int id) {
    chosen(buttons->button(id)->property("value").toString());
  });
  return group;
}

// Shows a stored value in a choice control with signals blocked, so showing never counts as a user
// edit.
void ShowChoice(QWidget* control, const QString& value) {
  if (auto* combo = qobject_cast<QComboBox*>(control)) {
    // A stored value that is none of the choices (an older project) stays shown as it is.
    const QSignalBlocker block(combo);
    // The stored value is trimmed before the lookup, so surrounding blanks in old data still match
    // a choice.
    int i = combo->findData(value.trimmed());
    if (i < 0) {
      // An unknown value is appended as an extra item whose text and data are both the value, and
      // that item is selected.
      combo->addItem(value, value);
      i = combo->count() - 1;
    }
    combo->setCurrentIndex(i);
  } else if (auto* group = qobject_cast<QGroupBox*>(control)) {
    for (QRadioButton* b : group->findChildren<QRadioButton*>()) {
      const QSignalBlocker block(b);
      // Each button is checked exactly when its value equals the trimmed stored value.
      b->setChecked(b->property("value").toString() == value.trimmed());
    }
  }
}

// Reads the selected stored value: the combo box's item data, or the value of the first checked
// radio button. It returns an empty string when nothing is checked or the control is null.
QString ChosenValue(const QWidget* control) {
  if (const auto* combo = qobject_cast<const QComboBox*>(control)) return combo->currentData().toString();
  if (control) {
    for (const QRadioButton* b : control->findChildren<QRadioButton*>()) {
      if (b->isChecked()) return b->property("value").toString();
    }
  }
  return {};
}

// --- binder ----------------------------------------------------------------------------

FieldBinder::FieldBinder(TFormSession& session, QStatusBar* status, QObject* parent)
    : QObject(parent), session_(session), status_(status) {}

// Creates, registers and shows the control for one session field. It returns null when the session
// does not know the field, and buildFieldTab then skips that row.
QWidget* FieldBinder::bind(const char* field, const QString& caption) {
  const auto f = session_.Find(field);
  if (!f) return nullptr;
  // The key is the upper-case field name. It serves as the editors_ key, the control's object name
  // and the field name handed back to the session.
  const QString key = QString::fromLatin1(field).toUpper();
  QWidget* w = nullptr;
  // The kind of control is chosen in this order: a choice list wins, then Boolean fields get a
  // check box, and everything else gets a line edit.
  if (const TChoiceList* choices = session_.Choices(field)) {
    // Every user choice goes through take with the key captured here, so all three control kinds
    // share one write path.
    w = MakeChoiceControl(*choices, key, this, [this, key](const QString& value) { take(key, value); });
    // Entering a button shows the hint and F4/F5 work on it as on the control.
    for (QRadioButton* b : w->findChildren<QRadioButton*>()) b->installEventFilter(this);
  } else if (f->Def().type == TFieldType::Boolean) {
    auto* box = new QCheckBox(caption);
    // The check box writes the texts "TRUE" and "FALSE"; showState checks the box only for exactly
    // "TRUE".
    connect(box, &QCheckBox::toggled, this,
            [this, key](bool on) { take(key, on ? QStringLiteral("TRUE") : QStringLiteral("FALSE")); });
    w = box;
  } else {
    auto* edit = new QLineEdit;
    // textEdited fires only on typing, not on setText from showState, so showing a value never
    // writes it back.
    connect(edit, &QLineEdit::textEdited, this, [this, key](const QString& text) { take(key, text); });
    w = edit;
  }
  w->setObjectName(key);
  w->setToolTip(Q(session_.RangeHint(field)));
  // The filter provides the status-bar hint on focus and the F4/F5 keys. The radio buttons above
  // get the same filter.
  w->installEventFilter(this);
  editors_.insert(key, w);
  // Forms drop the tabs their kind does not offer; their controls leave the binder with them.
  connect(w, &QObject::destroyed, this, [this, key, w] {
    // The key is removed only if it still maps to this widget, so a newer control bound to the
    // same key stays registered.
    if (editors_.value(key) == w) editors_.remove(key);
  });
  // Shows the session's current text and validity at once, so a new control starts in step with
  // the session.
  showState(key);
  return w;
}

// Rewrites every bound control, text included. It is needed after the session's values change
// without typing, as addDefaultsButton does.
void FieldBinder::reload() {
  for (auto it = editors_.cbegin(); it != editors_.cend(); ++it) showState(it.key());
}

// Hands one edit to the session and then signals the change, which ComponentForm connects to
// refresh.
void FieldBinder::take(const QString& field, const QString& text) {
  const auto r = session_.SetText(S(field), S(text));
  // The control keeps what is being typed; only its state follows.
  showState(field, false);
  // On success the status bar shows the field's range hint; on refusal it shows the session's
  // error message.
  if (status_) status_->showMessage(r ? Q(session_.RangeHint(S(field))) : Q(r.error().message));
  emit changed();
}

// Brings one control in step with the session: its text or choice, plus the invalid marking.
// Unknown keys are ignored.
void FieldBinder::showState(const QString& field, bool withText) {
  QWidget* w = editors_.value(field);
  if (!w) return;
  const QString text = Q(session_.Text(S(field)));
  // A field counts as invalid when the session has a non-empty message for it; that message is
  // used as the tool tip.
  const bool invalid = !session_.Invalid(S(field)).empty();
  if (auto* box = qobject_cast<QCheckBox*>(w)) {
    const QSignalBlocker block(box);
    box->setChecked(text == QStringLiteral("TRUE"));
  } else if (qobject_cast<QComboBox*>(w) || qobject_cast<QGroupBox*>(w)) {
    ShowChoice(w, text);
  } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
    // The text is compared first, so setText, which resets the cursor, runs only when the value
    // really differs.
    if (withText && edit->text() != text) {
      const QSignalBlocker block(edit);
      edit->setText(text);
    }
    // The invalid state shows as a red field; the message stays in the status bar and tool tip.
    edit->setStyleSheet(invalid ? QStringLiteral("QLineEdit { background: #ffd0d0; }") : QString());
    edit->setToolTip(invalid ? Q(session_.Invalid(S(field))) : Q(session_.RangeHint(S(field))));
  }
  // The "invalid" property is set on every kind of control, while only line edits get the colour
  // and the tool tip change.
  w->setProperty("invalid", invalid);
}

// Shared by all bound controls and radio buttons. It finds the field, shows hints on focus changes
// and handles F4/F5.
bool FieldBinder::eventFilter(QObject* watched, QEvent* event) {
  auto* w = qobject_cast<QWidget*>(watched);
  if (!w) return false;
  // Radio buttons carry the field in their "field" property; every other control is found by its
  // object name, which is the key.
  const QString field = w->property("field").isValid() ? w->property("field").toString() : w->objectName();
  if (event->type() == QEvent::FocusIn && status_) {
    const std::string bad = session_.Invalid(S(field));
    // On focus, an invalid field shows its error; otherwise the status bar shows its range hint.
    status_->showMessage(Q(bad.empty() ? session_.RangeHint(S(field)) : bad));
  } else if (event->type() == QEvent::FocusOut && status_) {
    // Leaving a field clears the status bar only when the field is valid, so an error message
    // stays visible.
    if (session_.Invalid(S(field)).empty()) status_->clearMessage();
  } else if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_F4 || key == Qt::Key_F5) {
      // F4 stores the current value as the default; F5 restores the design default.
      const auto r = key == Qt::Key_F4 ? session_.StoreDefault(S(field)) : session_.RestoreDesignDefault(S(field));
      // The value may have changed, so the text is rewritten as well.
      showState(field);
      if (status_) {
        status_->showMessage(r ? (key == Qt::Key_F4 ? QStringLiteral("Vorgabewert gespeichert.")
                                                    : QStringLiteral("Standardvorgabe wiederhergestellt."))
                               : Q(r.error().message));
      }
      emit changed();
      // Returning true consumes F4/F5, so the control itself never receives those keys.
      return true;
    }
  }
  // Every other event reaches the control unchanged.
  return false;
}

// --- frame -----------------------------------------------------------------------------

ComponentForm::ComponentForm(TFormSession& session, const FormDecl& decl, QWidget* parent)
    : QDialog(parent), session_(session) {
  setObjectName(QString::fromLatin1(decl.className));
  // For example, caption "Becken" and element name "B1" give the title "Becken - B1", which is
  // also the print title.
  setWindowTitle(QString::fromUtf8(decl.caption) + QStringLiteral(" - ") + Q(session.Element().Name()));
  setSizeGripEnabled(true);

  status_ = new QStatusBar;
  status_->setSizeGripEnabled(false);
  // The binder has to exist before the tabs are built, because buildFieldTab binds every field
  // through it.
  binder_ = new FieldBinder(session_, status_, this);

  inputTabs_ = new QTabWidget;
  inputTabs_->setObjectName(QStringLiteral("PageControl1"));
  // The declared field tabs come first and the four fixed tabs follow. addDefaultsButton therefore
  // counts its tab index from the declared tabs.
  for (const TabDecl& tab : decl.tabs) inputTabs_->addTab(buildFieldTab(tab), QString::fromUtf8(tab.title));
  inputTabs_->addTab(buildLageTab(), QStringLiteral("Lage"));
  inputTabs_->addTab(buildNotizTab(), QStringLiteral("Notiz"));
  inputTabs_->addTab(buildGrafikTab(), QStringLiteral("Grafik"));
  inputTabs_->addTab(buildScriptTab(), QStringLiteral("Script"));

  resultTabs_ = new QTabWidget;
  resultTabs_->setObjectName(QStringLiteral("PageControl2"));
  // The load cases arriving from upstream and those the component passes on.
  addTablePage(QStringLiteral("Zulauf"), [this] {
    // Without a system sum the Zulauf page shows an empty table.
    TK7Model& m = session_.Model();
    return m.SystemSum ? LoadCaseTable(m.SystemSum->Parameters, O2Saturation(m)) : TFormTable{};
  });
  // Zulauf and Ablauf are always result tabs 0 and 1; the flow-side button switches between
  // exactly these indices.
  addTablePage(QStringLiteral("Ablauf"),
               [this] { return LoadCaseTable(session_.Element().Parameters, O2Saturation(session_.Model())); });
  // A form's own result pages sit between Ablauf and Kennwerte.
  if (decl.addOwnPages) decl.addOwnPages(*this);
  // The design values of the result bar, with the component's own list first.
  addTablePage(QStringLiteral("Kennwerte"), [this] {
    // The Kennwerte rows run in this order: the component's own list, dry weather, rain water, net
    // and project.
    const TResultBar bar = ResultBarFor(session_.Element());
    TFormTable t;
    t.Header = {"Größe", "Wert", "Einheit"};
    for (const TResultList* l : {&bar.Own, &bar.DryWeather, &bar.RainWater, &bar.Net, &bar.Project}) {
      for (const TResultBarRow& r : *l) t.Rows.push_back({r.Caption, r.Text, r.Unit});
    }
    return t;
  });
  {
    // The notes page is read-only and is refilled from the element's messages on every refresh.
    auto* notes = new QPlainTextEdit;
    notes->setReadOnly(true);
    addResultPage(QStringLiteral("Hinweise"), notes,
                  [this, notes] { notes->setPlainText(Joined(session_.Element().Messages)); });
  }

  auto* ok = new QPushButton(QStringLiteral("&OK"));
  ok->setObjectName(QStringLiteral("btnOK"));
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("&Abbrechen"));
  cancel->setObjectName(QStringLiteral("btnAbbrechen"));
  auto* print = new QPushButton(QStringLiteral("&Drucken"));
  print->setObjectName(QStringLiteral("btnDrucken"));
  print->setToolTip(QStringLiteral("Druckt das Formular, wie es zu sehen ist (auch als PDF)."));
  connect(print, &QPushButton::clicked, this, [this] {
    // The picture is the whole dialog as currently shown, including the tab pages that are open.
    const QImage picture = grab().toImage();
    const QString title = windowTitle();
    // When the print member callable is set, it takes the picture instead of the preview dialog.
    // Inside this lambda the local button named print is out of scope.
    if (this->print) {
      this->print(picture, title);
      return;
    }
    // High resolution keeps the grabbed picture sharp on the printer.
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(title);
    printer.setPageSize(QPageSize(QPageSize::A4));
    // The preview opens in the orientation the picture is printed in.
    printer.setFullPage(true);
    // The orientation comes from the same LayoutFormPrint rule that printFormPicture applies, so
    // the preview matches the final page.
    printer.setPageOrientation(LayoutFormPrint(picture.deviceIndependentSize().width(),
                                               picture.deviceIndependentSize().height())
                                       .Landscape
                                   ? QPageLayout::Landscape
                                   : QPageLayout::Portrait);
    QPrintPreviewDialog preview(&printer, this);
    preview.setWindowTitle(QStringLiteral("Vorschau: ") + title);
    // The handler captures picture and title by reference. That holds only because exec runs
    // modally and returns before this lambda's locals end.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [&picture, &title](QPrinter* target) { printFormPicture(*target, picture, title); });
    preview.exec();
  });
  auto* calc = new QPushButton(QStringLiteral("&Rechner..."));
  calc->setObjectName(QStringLiteral("btnRechner"));
  // The calculator opens modally over the form; its state is the program's one calculator.
  connect(calc, &QPushButton::clicked, this, [this] { ExecUpnRechner(this); });
  auto* help = new QPushButton(QStringLiteral("&Hilfe"));
  help->setObjectName(QStringLiteral("btnHilfe"));
  // The help topic is chosen by the session's type code.
  connect(help, &QPushButton::clicked, this, [this] { ShowComponentHelp(this, Q(session_.TypeCode())); });
  flowSide_ = new QPushButton(QStringLiteral("Anzeige Zufluss"));
  flowSide_->setObjectName(QStringLiteral("btnAnzeige"));
  connect(ok, &QPushButton::clicked, this, &ComponentForm::accept);
  connect(cancel, &QPushButton::clicked, this, &ComponentForm::reject);
  // A toggleFlowSide callable, when set, decides the side and returns the title to show. Otherwise
  // side_ alternates between 0 and 1 and the matching Zulauf or Ablauf tab is shown.
  connect(flowSide_, &QPushButton::clicked, this, [this] {
    if (toggleFlowSide) {
      setFlowSideTitle(toggleFlowSide());
      return;
    }
    side_ = 1 - side_;
    setFlowSideTitle(side_ == 0 ? QStringLiteral("Zufluss") : QStringLiteral("Abfluss"));
    resultTabs_->setCurrentIndex(side_);
  });
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  buttons->addWidget(print);
  buttons->addWidget(calc);
  buttons->addWidget(help);
  buttons->addStretch(1);
  buttons->addWidget(flowSide_);

  // Input tabs above and result tabs below start at equal size and grow equally.
  auto* split = new QSplitter(Qt::Vertical);
  split->addWidget(inputTabs_);
  split->addWidget(resultTabs_);
  split->setStretchFactor(0, 1);
  split->setStretchFactor(1, 1);
  split->setSizes({300, 300});
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(split, 1);
  layout->addLayout(buttons);
  layout->addWidget(status_);

  // Every accepted edit refills all result pages.
  connect(binder_, &FieldBinder::changed, this, &ComponentForm::refresh);
  // The result pages get their first content only here, after all pages have been added.
  refresh();
  if (decl.firstField) {
    if (QWidget* w = binder_->editor(QString::fromLatin1(decl.firstField))) {
      // The first field may sit on any tab, so the tab that contains it is selected before it gets
      // focus.
      for (int i = 0; i < inputTabs_->count(); ++i) {
        if (inputTabs_->widget(i)->isAncestorOf(w)) inputTabs_->setCurrentIndex(i);
      }
      w->setFocus();
    }
  }
  resize(760, 640);
}

// The button text is always "Anzeige " followed by the given title, for example "Anzeige Abfluss".
void ComponentForm::setFlowSideTitle(const QString& title) { flowSide_->setText(QStringLiteral("Anzeige ") + title); }

ComponentForm::~ComponentForm() {
  // A form destroyed without OK or Cancel still cancels the session. done_ stops a second Cancel
  // after reject or a finished accept.
  if (!done_) session_.Cancel();
}

// Lays out one declared tab as a three-column grid of label, control and unit. The grid sits
// inside a scroll area; buildLageTab and addDefaultsButton rely on this nesting.
QWidget* ComponentForm::buildFieldTab(const TabDecl& tab) {
  auto* page = new QWidget;
  auto* grid = new QGridLayout(page);
  int row = 0;
  for (const FieldDecl& f : tab.fields) {
    QWidget* w = binder_->bind(f.field, QString::fromUtf8(f.caption));
    // Fields that the session does not offer leave no gap, because row is not advanced for them.
    if (!w) continue;
    if (qobject_cast<QCheckBox*>(w)) {
      // A check box shows its own caption and spans columns 1 and 2, so it needs neither a label
      // nor a unit.
      grid->addWidget(w, row, 1, 1, 2);
    } else {
      auto* label = new QLabel(QString::fromUtf8(f.caption));
      // The buddy lets the caption's & mnemonic move focus to the control.
      label->setBuddy(w);
      grid->addWidget(label, row, 0);
      grid->addWidget(w, row, 1);
      grid->addWidget(new QLabel(QString::fromUtf8(f.unit)), row, 2);
    }
    ++row;
  }
  grid->setColumnStretch(1, 1);
  // A stretch row below the last field keeps the fields packed at the top.
  grid->setRowStretch(row, 1);
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidget(page);
  return scroll;
}

QWidget* ComponentForm::buildLageTab() {
  static const FieldDecl kLage[] = {{"STRASSE", "&Straße"},
                                    {"GELAENDE", "&Gelände / Deckel oben", "m + NN"},
                                    {"RW", "&Rechtswert", "m "},
                                    {"HW", "&Hochwert", "m "}};
  // The Lage fields go through the same grid builder; the street edit is then rearranged below.
  QWidget* tab = buildFieldTab(TabDecl{"Lage", {std::begin(kLage), std::end(kLage)}});
  // The street: the bound text field becomes the editor of a list of the street table, with
  // "neu..." beside it. Any text may still be typed; the binder sees it as before.
  auto* edit = qobject_cast<QLineEdit*>(binder_->editor(QStringLiteral("STRASSE")));
  auto* scroll = qobject_cast<QScrollArea*>(tab);
  auto* grid = scroll ? qobject_cast<QGridLayout*>(scroll->widget()->layout()) : nullptr;
  const int at = grid && edit ? grid->indexOf(edit) : -1;
  // If the street is not bound or not found in the grid, the plain tab is kept.
  if (at < 0) return tab;
  int row = 0, column = 0, rows = 0, columns = 0;
  grid->getItemPosition(at, &row, &column, &rows, &columns);
  // The binder's line edit is moved into the combo box. Its textEdited connection, tool tip and
  // event filter go with it.
  grid->removeWidget(edit);
  streets_ = new QComboBox;
  streets_->setObjectName(QStringLiteral("STRASSE_Liste"));
  streets_->setEditable(true);
  // NoInsert stops Enter from adding typed text to the list; the list shows only the street table.
  streets_->setInsertPolicy(QComboBox::NoInsert);
  streets_->setLineEdit(edit);
  // No completion: what the field shows is exactly what the binder has taken.
  streets_->setCompleter(nullptr);
  fillStreets();
  // A street picked from the list is handed to the binder under the STRASSE field.
  connect(streets_, &QComboBox::textActivated, this,
          [this](const QString& text) { binder_->enter(QStringLiteral("STRASSE"), text); });
  auto* add = new QPushButton(QStringLiteral("neu..."));
  add->setObjectName(QStringLiteral("btnNeueStrasse"));
  connect(add, &QPushButton::clicked, this, &ComponentForm::newStreet);
  auto* line = new QHBoxLayout;
  line->setContentsMargins(0, 0, 0, 0);
  line->addWidget(streets_, 1);
  line->addWidget(add);
  // The combo box and the "neu..." button take the cell the line edit had.
  grid->addLayout(line, row, column);
  return tab;
}

// Refills the street list from the street table's STRASSE column. It does nothing until
// buildLageTab has created the list.
void ComponentForm::fillStreets() {
  if (!streets_) return;
  QLineEdit* edit = streets_->lineEdit();
  const QString shown = edit->text();
  // Signals are blocked, so clearing and filling the list does not count as a user choice.
  const QSignalBlocker block(streets_);
  streets_->clear();
  const TTable& table = session_.Model().Tables.CDSStrassen;
  const int field = table.FieldIndex("STRASSE");
  for (const TRecord& r : table.Rows()) {
    // If the table has no STRASSE column, the list stays empty.
    if (field < 0) break;
    // Only text values become entries; empty or non-text cells are skipped.
    if (const auto* name = std::get_if<std::string>(&r.values[static_cast<std::size_t>(field)])) {
      streets_->addItem(Q(*name));
    }
  }
  // A shown text that is not in the list gives index -1, so no entry is selected.
  streets_->setCurrentIndex(streets_->findText(shown));
  // Filling the list must not change what the field shows (a street not in the list stays).
  if (edit->text() != shown) edit->setText(shown);
}

// Asks for a name, adds it to the street table and makes it the component's street.
void ComponentForm::newStreet() {
  const QString title = QStringLiteral("neue Straße");
  const QString label = QStringLiteral("Name ?");
  std::optional<QString> name;
  // When askText is set, it replaces the input dialog; an empty optional means cancelled.
  if (askText) {
    name = askText(title, label);
  } else {
    bool ok = false;
    const QString typed = QInputDialog::getText(this, title, label, QLineEdit::Normal, QString(), &ok);
    if (ok) name = typed;
  }
  // Cancelling leaves the table and the field untouched.
  if (!name) return;
  TTable& table = session_.Model().Tables.CDSStrassen;
  TStrasseNeu r;
  // With appPaths, AddStrasse does the adding; without it, InsertStrasse inserts directly into the
  // table and reports a refusal as an error.
  if (appPaths) {
    r = AddStrasse(*appPaths, table, S(*name));
  } else if (const auto added = InsertStrasse(table, S(*name))) {
    r.Added = *added;
  } else {
    r.Message = added.error().message;
  }
  // A name counts as refused only when nothing was added and there is a message. A message that
  // comes with an added street is shown, and the adding still goes ahead.
  const bool refused = !r.Added && !r.Message.empty();
  if (!r.Message.empty()) {
    if (warn) {
      warn(Q(r.Message));
    } else {
      QMessageBox::warning(this, windowTitle(), Q(r.Message));
    }
  }
  if (refused) return;
  // The model's modification count rises only when a row was really added.
  if (r.Added) ++session_.Model().ModificationCount;
  // The new street (or the one the list already had) becomes the component's street.
  const QString street = name->trimmed();
  fillStreets();
  streets_->setCurrentIndex(streets_->findText(street));
  streets_->lineEdit()->setText(street);
  // enter is how the binder takes the name, since setText on the line edit alone does not reach
  // the session.
  binder_->enter(QStringLiteral("STRASSE"), street);
  streets_->setFocus();
}

QWidget* ComponentForm::buildNotizTab() {
  memo_ = new QPlainTextEdit(Joined(session_.MemoLines()));
  memo_->setObjectName(QStringLiteral("MEMO"));
  // Every keystroke writes the lines back to the session, with trailing empty lines dropped by
  // Lines.
  connect(memo_, &QPlainTextEdit::textChanged, this, [this] { session_.SetMemoLines(Lines(memo_->toPlainText())); });
  auto* page = new QWidget;
  auto* l = new QVBoxLayout(page);
  l->addWidget(memo_);
  return page;
}

QWidget* ComponentForm::buildGrafikTab() {
  auto* page = new QWidget;
  auto* form = new QFormLayout;
  x1_ = new QLineEdit(Q(session_.PositionX()));
  y1_ = new QLineEdit(Q(session_.PositionY()));
  x1_->setObjectName(QStringLiteral("X1"));
  y1_->setObjectName(QStringLiteral("Y1"));
  // Either edit stores both coordinates together, as the texts currently typed.
  const auto position = [this] { session_.SetPosition(S(x1_->text()), S(y1_->text())); };
  connect(x1_, &QLineEdit::textEdited, this, position);
  connect(y1_, &QLineEdit::textEdited, this, position);
  form->addRow(QStringLiteral("X1"), x1_);
  form->addRow(QStringLiteral("Y1"), y1_);
  auto* group = new QGroupBox(QStringLiteral("TextPosition"));
  auto* gl = new QVBoxLayout(group);
  auto* buttons = new QButtonGroup(group);
  // A button's id is its index 0–4 and is stored as the session's text position; the button whose
  // index equals the current position starts checked.
  const char* items[] = {"keine (Text ausblenden)", "rechts", "unten", "links", "oben"};
  for (int i = 0; i < 5; ++i) {
    auto* b = new QRadioButton(QString::fromUtf8(items[i]));
    buttons->addButton(b, i);
    gl->addWidget(b);
    if (i == session_.TextPosition()) b->setChecked(true);
  }
  connect(buttons, &QButtonGroup::idClicked, this, [this](int id) { session_.SetTextPosition(id); });
  // The label font: chosen here, taken over by "OK" together with the rest of the form.
  auto* font = new QPushButton(QStringLiteral("&Schriftart ..."));
  font->setObjectName(QStringLiteral("btnSchriftart"));
  auto* fontName = new QLabel(FontText(session_.Font()));
  fontName->setObjectName(QStringLiteral("Schriftart"));
  connect(font, &QPushButton::clicked, this, [this, fontName] {
    const TCadFont current = session_.Font();
    std::optional<TCadFont> chosen;
    // When chooseFont is set, it replaces the font dialog; an empty optional means no change.
    if (chooseFont) {
      chosen = chooseFont(current);
    } else {
      bool ok = false;
      QFont start = ToQFont(current, 0);
      // The dialog starts from the current font, with a point size of at least 1.
      start.setPointSize(std::max(1, current.Size));
      const QFont picked = QFontDialog::getFont(&ok, start, this, QStringLiteral("Schriftart"));
      if (ok) {
        // The font dialog knows no colour or character set, so both are carried over from the
        // current font.
        chosen = FromQFont(picked, current.Color);
        chosen->CharSet = current.CharSet;
      }
    }
    if (!chosen) return;
    // The new font goes to the session, and the label names it in FontText's form.
    session_.SetFont(*chosen);
    fontName->setText(FontText(*chosen));
  });
  auto* fontRow = new QHBoxLayout;
  fontRow->addWidget(font);
  fontRow->addWidget(fontName, 1);
  auto* l = new QVBoxLayout(page);
  l->addLayout(form);
  l->addLayout(fontRow);
  l->addWidget(group);
  l->addStretch(1);
  return page;
}

QWidget* ComponentForm::buildScriptTab() {
  auto* page = new QWidget;
  script_ = new QPlainTextEdit(Joined(session_.ScriptLines()));
  script_->setObjectName(QStringLiteral("ScriptMemo"));
  script_->setLineWrapMode(QPlainTextEdit::NoWrap);
  scriptOutput_ = new QPlainTextEdit;
  scriptOutput_->setObjectName(QStringLiteral("ScriptAusgabe"));
  scriptOutput_->setReadOnly(true);
  scriptActive_ = new QCheckBox(QStringLiteral("Script aktiv"));
  // The initial active state comes from the master record's ScriptAktiv flag.
  scriptActive_->setChecked(session_.Master().AsBoolean("ScriptAktiv"));
  auto* check = new QPushButton(QStringLiteral("prüfen"));
  check->setObjectName(QStringLiteral("btnPruefen"));
  connect(script_, &QPlainTextEdit::textChanged, this,
          [this] { session_.SetScriptLines(Lines(script_->toPlainText())); });
  connect(scriptActive_, &QCheckBox::toggled, this, [this](bool on) { session_.SetScriptActive(on); });
  connect(check, &QPushButton::clicked, this, [this] {
    // The check's output lines replace the output pane's previous content.
    const TScriptCheck& r = session_.CheckScript();
    QStringList out;
    for (const std::string& line : r.output) out.append(Q(line));
    scriptOutput_->setPlainText(out.join(QLatin1Char('\n')));
  });
  auto* top = new QHBoxLayout;
  top->addWidget(scriptActive_);
  top->addStretch(1);
  top->addWidget(check);
  auto* split = new QSplitter(Qt::Vertical);
  split->addWidget(script_);
  split->addWidget(scriptOutput_);
  auto* l = new QVBoxLayout(page);
  l->addLayout(top);
  l->addWidget(split, 1);
  return page;
}

// Finds a result page by its tab title. It returns null when no tab has that title or when the
// page is not a list, such as a chart page or Hinweise.
QTreeWidget* ComponentForm::resultList(const QString& title) const {
  for (int i = 0; i < resultTabs_->count(); ++i) {
    if (resultTabs_->tabText(i) == title) return qobject_cast<QTreeWidget*>(resultTabs_->widget(i));
  }
  return nullptr;
}

// Refills run in the order the pages were added. The title doubles as the page's object name.
void ComponentForm::addResultPage(const QString& title, QWidget* page, std::function<void()> refill) {
  page->setObjectName(title);
  resultTabs_->addTab(page, title);
  refills_.push_back(std::move(refill));
}

QTreeWidget* ComponentForm::addTablePage(const QString& title, std::function<TFormTable()> table) {
  auto* list = MakeList();
  // The table is computed anew on every refill, and FillTable replaces the list's previous
  // content.
  addResultPage(title, list, [list, table = std::move(table)] { FillTable(list, table()); });
  return list;
}

namespace {
// Up to this many categories, each one is named on the x axis.
constexpr std::size_t kEveryCategoryLabelled = 12;
}  // namespace

// Each refill draws the charts again, side by side.
void ComponentForm::addChartPage(const QString& title, std::function<std::vector<TFormChart>()> charts) {
  auto* page = new QWidget;
  auto* layout = new QHBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  // The views are shared by all refills of this page, so they persist from one refresh to the
  // next.
  auto views = std::make_shared<std::vector<QChartView*>>();
  addResultPage(title, page, [this, layout, views, charts = std::move(charts)] {
    const std::vector<TFormChart> all = charts();
    // Views are only ever added, one per chart, never removed.
    while (views->size() < all.size()) {
      auto* v = new QChartView;
      v->setRenderHint(QPainter::Antialiasing);
      v->setMinimumSize(200, 160);
      layout->addWidget(v);
      views->push_back(v);
    }
    for (std::size_t i = 0; i < all.size(); ++i) {
      const TFormChart& c = all[i];
      auto* chart = new QChart;
      chart->setLocalizeNumbers(true);
      chart->setLocale(QLocale(QLocale::German, QLocale::Germany));
      chart->setTitle(Q(c.Title));
      // The legend appears only when there is more than one series to tell apart.
      chart->legend()->setVisible(c.Series.size() > 1);
      chart->legend()->setAlignment(Qt::AlignBottom);
      // The x axis names the categories under their bars. Qt shortens a label to "..." when
      // it is wider than its share of the axis, which the 24 hours of a day at the form's size
      // are: a chart of many categories names every second one, at the centre of its bar.
      QAbstractAxis* x = nullptr;
      const std::size_t count = c.Categories.size();
      // With 24 categories, labels are placed at 0, 2, …, 22. The range -0.5 to 23.5 gives each
      // category a band of width 1, centred on its bar.
      if (count > kEveryCategoryLabelled) {
        auto* sparse = new QCategoryAxis;
        sparse->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        sparse->setStartValue(-0.5);
        for (std::size_t k = 0; k < count; k += 2) sparse->append(Q(c.Categories[k]), static_cast<double>(k));
        sparse->setRange(-0.5, static_cast<double>(count) - 0.5);
        sparse->setGridLineVisible(false);
        x = sparse;
      } else {
        auto* every = new QBarCategoryAxis;
        for (const std::string& cat : c.Categories) every->append(Q(cat));
        x = every;
      }
      x->setTitleText(Q(c.XTitle));
      if (c.Bars) {
        // Bars leave the labels little room: the chart gives its frame's margin to the plot,
        // the labels take a somewhat smaller font.
        chart->setMargins(QMargins(4, 4, 4, 4));
        chart->layout()->setContentsMargins(0, 0, 0, 0);
        QFont small = x->labelsFont();
        // For example, a 9 pt label font becomes 7.65 pt.
        small.setPointSizeF(small.pointSizeF() * 0.85);
        x->setLabelsFont(small);
      }
      auto* y = new QValueAxis;
      y->setTitleText(Q(c.YTitle));
      chart->addAxis(x, Qt::AlignBottom);
      chart->addAxis(y, Qt::AlignLeft);
      // top starts at the limit, or at 0 when there is none, so the limit line always lies inside
      // the y range.
      double top = c.Limit.value_or(0);
      if (c.Bars) {
        // Bars, one per category; a click on one names its category and value.
        auto* bars = new QBarSeries;
        for (std::size_t k = 0; k < c.Series.size(); ++k) {
          auto* set = new QBarSet(Q(c.Series[k].Name));
          for (double v : c.Series[k].Values) {
            set->append(v);
            top = std::max(top, v);
          }
          // The chart data is copied into the handler, so the message still works after later
          // refills replace the chart. An empty message shows nothing.
          connect(set, &QBarSet::clicked, this, [this, c, k](int index) {
            const QString text = Q(ChartPointMessage(c, static_cast<int>(k), index));
            if (text.isEmpty()) return;
            if (inform) {
              inform(text);
            } else {
              QMessageBox::information(this, windowTitle(), text);
            }
          });
          bars->append(set);
        }
        chart->addSeries(bars);
        bars->attachAxis(x);
        bars->attachAxis(y);
      }
      // Line series are drawn only for charts without bars; point k lies at x = k, the index of
      // its category.
      for (const TFormChart::TSeries& s : c.Bars ? std::vector<TFormChart::TSeries>{} : c.Series) {
        auto* line = new QLineSeries;
        line->setName(Q(s.Name));
        for (std::size_t k = 0; k < s.Values.size(); ++k) {
          line->append(static_cast<double>(k), s.Values[k]);
          top = std::max(top, s.Values[k]);
        }
        line->setPointsVisible(true);
        chart->addSeries(line);
        line->attachAxis(x);
        line->attachAxis(y);
      }
      if (c.Limit) {
        auto* limit = new QLineSeries;
        limit->setName(QStringLiteral("Grenze"));
        // The limit line runs from the first category to the last, at the limit value.
        limit->append(0, *c.Limit);
        limit->append(static_cast<double>(c.Categories.size()) - 1, *c.Limit);
        QPen pen(Qt::red);
        pen.setStyle(Qt::DashLine);
        limit->setPen(pen);
        chart->addSeries(limit);
        limit->attachAxis(x);
        limit->attachAxis(y);
      }
      // A positive YMax wins. Otherwise the largest value gets 10 % headroom, so a top of 50 gives
      // a range of 0 to 55. When all values are 0 or below, the range is 0 to 1.
      y->setRange(0, c.YMax > 0 ? c.YMax : (top > 0 ? top * 1.1 : 1));
      QChart* old = (*views)[i]->chart();
      (*views)[i]->setChart(chart);
      // setChart gives up ownership of the previous chart, so it is deleted here. On the first
      // refill old is null.
      delete old;
    }
  });
}

// Adds a button below the fields of the input tab at index tab. Only pages laid out as a grid
// qualify, which are the field tabs and Lage, so for other tabs nothing happens.
void ComponentForm::addDefaultsButton(int tab, const QString& text, std::function<void()> action) {
  auto* scroll = qobject_cast<QScrollArea*>(inputTabs_->widget(tab));
  QWidget* page = scroll ? scroll->widget() : inputTabs_->widget(tab);
  auto* grid = page ? qobject_cast<QGridLayout*>(page->layout()) : nullptr;
  if (!grid) return;
  auto* b = new QPushButton(text);
  // After the action the session recalculates, every bound control is rewritten from the session,
  // and the result pages are refilled.
  connect(b, &QPushButton::clicked, this, [this, action = std::move(action)] {
    action();
    session_.Recalculate();
    binder_->reload();
    refresh();
  });
  // The button goes into a new row in the control column, left-aligned.
  grid->addWidget(b, grid->rowCount(), 1, Qt::AlignLeft);
}

void ComponentForm::refresh() {
  // recalculated is emitted only after every page has been refilled.
  for (const auto& refill : refills_) refill();
  emit recalculated();
}

void ComponentForm::accept() {
  // Repeated calls after a finished accept do nothing.
  if (done_) return;
  const auto r = session_.Ok();
  // If the session refuses OK, the message goes to the status bar and a warning, and the dialog
  // stays open for corrections.
  if (!r) {
    status_->showMessage(Q(r.error().message));
    if (warn) {
      warn(Q(r.error().message));
    } else {
      QMessageBox::warning(this, windowTitle(), Q(r.error().message));
    }
    return;
  }
  // Setting done_ before closing stops the destructor from cancelling a committed session.
  done_ = true;
  QDialog::accept();
}

void ComponentForm::reject() {
  // The session is cancelled at most once, and done_ is then set so the destructor does nothing
  // more.
  if (!done_) session_.Cancel();
  done_ = true;
  QDialog::reject();
}

}  // namespace lomira::gui
