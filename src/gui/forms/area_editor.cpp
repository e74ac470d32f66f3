// The sub-area list editor.
#include "forms/area_editor.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "forms/component_form.h"
#include "forms/form_lists.h"
#include "forms/form_session.h"
#include "model/field_choices.h"

namespace lomira::gui {

// The editor shows a list with New, Change and Delete, plus a hidden panel with one control per
// row field of the session, in RowFields order. controls_ keeps that order, and openPanel and
// takePanel rely on it to match the positions of RowTexts and SetRow.
AreaEditor::AreaEditor(ComponentForm& form) : form_(form) {
  setObjectName(QStringLiteral("Teilflaechen"));
  list_ = new QTreeWidget;
  list_->setObjectName(QStringLiteral("FlaechenListe"));
  list_->setRootIsDecorated(false);
  list_->setAlternatingRowColors(true);
  auto* neu = new QPushButton(QStringLiteral("&Neu"));
  auto* change = new QPushButton(QStringLiteral("&Ändern"));
  auto* remove = new QPushButton(QStringLiteral("&Löschen"));
  neu->setObjectName(QStringLiteral("btnNeu"));
  change->setObjectName(QStringLiteral("btnAendern"));
  remove->setObjectName(QStringLiteral("btnLoeschen"));
  listButtons_ = {neu, change, remove};
  connect(neu, &QPushButton::clicked, this, [this] { openPanel(-1); });
  connect(change, &QPushButton::clicked, this, [this] {
    // indexOfTopLevelItem gives -1 without a current item, so Change and Delete do nothing when no
    // row is selected.
    const int row = list_->indexOfTopLevelItem(list_->currentItem());
    if (row >= 0) openPanel(row);
  });
  connect(remove, &QPushButton::clicked, this, [this] {
    const int row = list_->indexOfTopLevelItem(list_->currentItem());
    if (row < 0) return;
    // Deleting acts on the session at once, and then the list and the form are reloaded to show
    // it.
    form_.session().DeleteRow(row);
    reload();
    form_.refresh();
  });

  panel_ = new QWidget;
  auto* pl = new QFormLayout(panel_);
  // Each label is the sub-area table's header at the same position as the field.
  const TFormTable t = SubAreaTable(form_.session());
  const std::size_t n = form_.session().RowFields().size();
  const TTable* rows = form_.session().RowTable();
  for (std::size_t i = 0; i < n; ++i) {
    const std::string field = form_.session().RowFields()[i];
    const QString key = QString::fromStdString(field);
    QWidget* w = nullptr;
    // A column with fixed choices (the category I/II/III) is offered as the binder offers a field.
    if (const TChoiceList* choices = rows ? FieldChoices(rows->Name(), field) : nullptr) {
      // The empty callback means choice changes are only read when the row is taken.
      w = MakeChoiceControl(*choices, key, this, [](const QString&) {});
    } else {
      auto* e = new QLineEdit;
      edits_.push_back(e);
      w = e;
    }
    w->setObjectName(key);
    pl->addRow(QString::fromStdString(t.Header[i]), w);
    controls_.push_back(w);
  }
  auto* take = new QPushButton(QStringLiteral("&Übernehmen"));
  auto* drop = new QPushButton(QStringLiteral("&Verwerfen"));
  take->setObjectName(QStringLiteral("btnUebernehmen"));
  connect(take, &QPushButton::clicked, this, [this] { takePanel(); });
  connect(drop, &QPushButton::clicked, this, [this] { closePanel(); });
  auto* pb = new QHBoxLayout;
  pb->addWidget(take);
  pb->addWidget(drop);
  pl->addRow(pb);
  panel_->setVisible(false);

  auto* buttons = new QVBoxLayout;
  for (QPushButton* b : listButtons_) buttons->addWidget(b);
  buttons->addStretch(1);
  auto* top = new QHBoxLayout;
  top->addWidget(list_, 1);
  top->addLayout(buttons);
  auto* l = new QVBoxLayout(this);
  l->addLayout(top, 1);
  l->addWidget(panel_);
  reload();
}

void AreaEditor::reload() { FillTable(list_, SubAreaTable(form_.session())); }

// While the panel is open, the list and its buttons are disabled, so row_ cannot change under an
// unfinished edit.
void AreaEditor::setPanelOpen(bool open) {
  panel_->setVisible(open);
  list_->setEnabled(!open);
  for (QPushButton* b : listButtons_) b->setEnabled(!open);
  // While a row is edited the form can be neither confirmed nor cancelled.
  for (const char* name : {"btnOK", "btnAbbrechen"}) {
    if (auto* b = form_.findChild<QPushButton*>(QString::fromLatin1(name))) b->setEnabled(!open);
  }
}

// The field is matched without regard to case against the control's object name, which is set to
// the field name; it returns nullptr when no control matches.
QWidget* AreaEditor::control(const QString& field) const {
  for (QWidget* w : controls_) {
    if (w->objectName().compare(field, Qt::CaseInsensitive) == 0) return w;
  }
  return nullptr;
}

// Row -1 means a new row: there are no texts, so the line edits are cleared and the choice
// controls show the column default.
void AreaEditor::openPanel(int row) {
  row_ = row;
  const std::vector<std::string> texts = row >= 0 ? form_.session().RowTexts(row) : std::vector<std::string>();
  const TTable* rows = form_.session().RowTable();
  for (std::size_t i = 0; i < controls_.size(); ++i) {
    QString text = i < texts.size() ? QString::fromStdString(texts[i]) : QString();
    if (auto* e = qobject_cast<QLineEdit*>(controls_[i])) {
      e->setText(text);
    } else {
      // A new row starts on the column's default choice.
      if (row < 0 && rows) text = QString::fromStdString(rows->Field(controls_[i]->objectName().toStdString()).defaultExpression);
      ShowChoice(controls_[i], text);
    }
  }
  setPanelOpen(true);
  if (!controls_.empty()) controls_.front()->setFocus();
}

// Texts are collected in controls_ order and passed to SetRow with row_, which is -1 for a new
// row. On an error the message goes to the status bar and the panel stays open with its input.
bool AreaEditor::takePanel() {
  std::vector<std::string> texts;
  for (QWidget* w : controls_) {
    const auto* e = qobject_cast<QLineEdit*>(w);
    texts.push_back((e ? e->text() : ChosenValue(w)).toStdString());
  }
  const auto r = form_.session().SetRow(row_, texts);
  if (!r) {
    form_.statusBar()->showMessage(QString::fromStdString(r.error().message));
    return false;
  }
  form_.statusBar()->clearMessage();
  closePanel();
  reload();
  form_.refresh();
  return true;
}

void AreaEditor::closePanel() { setPanelOpen(false); }

}  // namespace lomira::gui
