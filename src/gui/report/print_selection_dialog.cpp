// The print selection dialog.
#include "report/print_selection_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

#include "model/k7model.h"
#include "report/report_printing.h"
#include "dialogs/help_window.h"
#include "forms/help_pages.h"

namespace lomira::gui {

namespace {

// Lets the user pick and order the components to print by editing a copy of the model's print
// selection. Every button changes selection_, and then refill rebuilds both lists from its
// Available and Selected names, so a list row number is an index into the matching vector. Preview
// and print build the sheets from Selected with the A128 option, and done writes Selected back to
// the model. chosenRows returns the marked row indices in ascending order, or nothing when no row
// is marked.
std::vector<int> chosenRows(const QListWidget* list) {
  std::vector<int> rows;
  for (int i = 0; i < list->count(); ++i) {
    if (list->item(i)->isSelected()) rows.push_back(i);
  }
  return rows;
}

// Creates a push button owned by parent, with the given Latin-1 object name.
QPushButton* button(const QString& text, const char* name, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(QString::fromLatin1(name));
  return b;
}

}  // namespace

// model_ is held by reference, so the model must outlive the dialog; selection_ starts as a copy
// built from it.
PrintSelectionDialog::PrintSelectionDialog(TK7Model& model, QWidget* parent)
    : QDialog(parent), model_(model), selection_(TPrintSelection::FromModel(model)) {
  setObjectName(QStringLiteral("PrintSelectionDialog"));
  setWindowTitle(QStringLiteral("Druck-Auswahldialog"));
  available_ = new QListWidget(this);
  available_->setObjectName(QStringLiteral("AvailableList"));
  selected_ = new QListWidget(this);
  selected_->setObjectName(QStringLiteral("SelectedList"));
  for (QListWidget* list : {available_, selected_}) {
    // Several rows can be marked at once for the add and remove buttons, and every change of marks
    // re-evaluates which buttons are enabled.
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Each list is at least 22 widths of 'M' in the dialog font.
    list->setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('M')) * 22);
    connect(list, &QListWidget::itemSelectionChanged, this, &PrintSelectionDialog::updateButtons);
  }
  auto* leftLabel = new QLabel(QStringLiteral("&verfügbare Komponenten"), this);
  leftLabel->setBuddy(available_);
  auto* rightLabel = new QLabel(QStringLiteral("&zu druckende Komponenten"), this);
  rightLabel->setBuddy(selected_);

  add_ = button(QStringLiteral(">"), "AddButton", this);
  addAll_ = button(QStringLiteral(">>"), "AddAllButton", this);
  remove_ = button(QStringLiteral("<"), "RemoveButton", this);
  removeAll_ = button(QStringLiteral("<<"), "RemoveAllButton", this);
  leftUp_ = button(QStringLiteral("▲"), "LeftUpButton", this);
  leftDown_ = button(QStringLiteral("▼"), "LeftDownButton", this);
  rightUp_ = button(QStringLiteral("▲"), "RightUpButton", this);
  rightDown_ = button(QStringLiteral("▼"), "RightDownButton", this);
  hideA128_ = new QCheckBox(QStringLiteral("&A128-Ergebnisse ausblenden"), this);
  hideA128_->setObjectName(QStringLiteral("HideA128"));
  // The printer lives as long as the dialog, so the page setup carries over to later prints; it
  // starts at A4 in high resolution.
  printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  printer_->setPageSize(QPageSize(QPageSize::A4));
  auto* setup = button(QStringLiteral("&Einrichten..."), "SetupButton", this);
  preview_ = button(QStringLiteral("&Vorschau..."), "PreviewButton", this);
  print_ = button(QStringLiteral("&Drucken..."), "PrintButton", this);
  auto* close = button(QStringLiteral("&Schließen"), "CloseButton", this);
  auto* help = button(QStringLiteral("&Hilfe"), "HelpButton", this);

  auto* middle = new QVBoxLayout;
  middle->addStretch();
  for (QPushButton* b : {add_, addAll_, remove_, removeAll_}) middle->addWidget(b);
  middle->addStretch();
  auto* leftMoves = new QVBoxLayout;
  leftMoves->addStretch();
  leftMoves->addWidget(leftUp_);
  leftMoves->addWidget(leftDown_);
  leftMoves->addStretch();
  auto* rightMoves = new QVBoxLayout;
  rightMoves->addStretch();
  rightMoves->addWidget(rightUp_);
  rightMoves->addWidget(rightDown_);
  rightMoves->addStretch();

  // Columns: 0 holds the move buttons of the left list, 1 the available list, 2 the transfer
  // buttons, 3 the list to print and 4 its move buttons.
  auto* grid = new QGridLayout;
  grid->addWidget(leftLabel, 0, 1);
  grid->addWidget(rightLabel, 0, 3);
  grid->addLayout(leftMoves, 1, 0);
  grid->addWidget(available_, 1, 1);
  grid->addLayout(middle, 1, 2);
  grid->addWidget(selected_, 1, 3);
  grid->addLayout(rightMoves, 1, 4);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(hideA128_);
  buttons->addStretch();
  buttons->addWidget(setup);
  buttons->addWidget(preview_);
  buttons->addWidget(print_);
  buttons->addWidget(help);
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(buttons);

  connect(add_, &QPushButton::clicked, this, [this] {
    // These are the row indices of the marked available items; refill fills the list in the order
    // of Available, so they index that vector.
    selection_.Add(chosenRows(available_));
    refill();
  });
  connect(addAll_, &QPushButton::clicked, this, [this] {
    selection_.AddAll();
    refill();
  });
  connect(remove_, &QPushButton::clicked, this, [this] {
    selection_.Remove(chosenRows(selected_));
    refill();
  });
  connect(removeAll_, &QPushButton::clicked, this, [this] {
    selection_.RemoveAll();
    refill();
  });
  // The returned slot keeps a reference to a vector inside selection_, which is valid while the
  // dialog lives. The current row is read before refill clears the list, and the index returned by
  // the move is made current afterwards, so the moved name stays current for further clicks.
  auto mover = [this](QListWidget* list, std::vector<std::string>& names, bool up) {
    return [this, list, &names, up] {
      const int row = list->currentRow();
      const int moved = up ? TPrintSelection::MoveUp(names, row) : TPrintSelection::MoveDown(names, row);
      refill();
      list->setCurrentRow(moved);
    };
  };
  connect(leftUp_, &QPushButton::clicked, this, mover(available_, selection_.Available, true));
  connect(leftDown_, &QPushButton::clicked, this, mover(available_, selection_.Available, false));
  connect(rightUp_, &QPushButton::clicked, this, mover(selected_, selection_.Selected, true));
  connect(rightDown_, &QPushButton::clicked, this, mover(selected_, selection_.Selected, false));
  connect(setup, &QPushButton::clicked, this, [this] {
    // The setup dialog works on printer_ itself, so its settings reach the next print.
    QPageSetupDialog dialog(printer_.get(), this);
    dialog.exec();
  });
  connect(preview_, &QPushButton::clicked, this, &PrintSelectionDialog::preview);
  connect(print_, &QPushButton::clicked, this, &PrintSelectionDialog::print);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  connect(help, &QPushButton::clicked, this, [this] { ShowHelp(this, QString::fromLatin1(kHelpPagePrinting)); });
  refill();
}

PrintSelectionDialog::~PrintSelectionDialog() = default;

// Clearing a list drops its marks and its current row, so the buttons are re-evaluated after both
// lists are refilled.
void PrintSelectionDialog::refill() {
  auto fill = [](QListWidget* list, const std::vector<std::string>& names) {
    list->clear();
    for (const std::string& n : names) list->addItem(QString::fromStdString(n));
  };
  fill(available_, selection_.Available);
  fill(selected_, selection_.Selected);
  updateButtons();
}

void PrintSelectionDialog::updateButtons() {
  add_->setEnabled(!chosenRows(available_).empty());
  addAll_->setEnabled(!selection_.Available.empty());
  remove_->setEnabled(!chosenRows(selected_).empty());
  removeAll_->setEnabled(!selection_.Selected.empty());
  // With no current row, currentRow is -1, and that value is passed to the move checks unchanged.
  leftUp_->setEnabled(TPrintSelection::CanMoveUp(selection_.Available, available_->currentRow()));
  leftDown_->setEnabled(TPrintSelection::CanMoveDown(selection_.Available, available_->currentRow()));
  rightUp_->setEnabled(TPrintSelection::CanMoveUp(selection_.Selected, selected_->currentRow()));
  rightDown_->setEnabled(TPrintSelection::CanMoveDown(selection_.Selected, selected_->currentRow()));
}

TPageDocument PrintSelectionDialog::sheets() const {
  TSheetOptions options;
  // The sheets are built anew on each call, from the names to print in their current order.
  options.HideA128 = hideA128_->isChecked();
  return BuildSheets(model_, selection_.Selected, options);
}

void PrintSelectionDialog::preview() {
  // With nothing to print, a beep is the only response.
  if (selection_.Selected.empty()) {
    QApplication::beep();
    return;
  }
  // The wait cursor covers only the building of the sheets, not the preview window.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const TPageDocument doc = sheets();
  QApplication::restoreOverrideCursor();
  previewDocument(this, doc, QStringLiteral("Vorschau"));
}

void PrintSelectionDialog::print() {
  if (selection_.Selected.empty()) {
    QApplication::beep();
    return;
  }
  printDocument(this, sheets(), *printer_);
}

// QDialog routes accept and reject through done, so the Close button, Escape and the window's
// close box all store the list to print in the model.
void PrintSelectionDialog::done(int result) {
  model_.PrintSelection = selection_.Selected;
  QDialog::done(result);
}

}  // namespace lomira::gui
