/*
 * Lists every default expression of the project tables in an editable two-column tree and writes
 * the edited ones back on request. Each row stores two indices in item data. One points into the
 * combined sequence of registered tables followed by the keyed default tables, and the other is
 * the field index. Every later lookup (info line, reset, apply) resolves the row through EntryAt
 * with these indices. Resetting only changes the shown text. The tables change only when apply()
 * runs, and only for expressions that differ.
 */
#include "dialogs/defaults_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "model/project_tables.h"

namespace lomira::gui {

namespace {

// Both roles are set on column 0: the combined table index and the field index within that table.
constexpr int kTableRole = Qt::UserRole;
constexpr int kFieldRole = Qt::UserRole + 1;

QString TypeText(TFieldType type) {
  switch (type) {
    case TFieldType::Float: return QStringLiteral("Fliesskommazahl");
    case TFieldType::Integer: return QStringLiteral("Ganzzahl");
    case TFieldType::Boolean: return QStringLiteral("Boolean");
    default: return QStringLiteral("Text");
  }
}

// The rows' tables: the registered ones, then the keyed tables of the infiltration kinds.
const TRegistryEntry& EntryAt(const TDataModule1& tables, int t) {
  // Indices past the registered tables continue into KeyedDefaults, e.g. with 5 registered tables,
  // t = 6 is KeyedDefaults[1]; t must stay below the sum of both sizes.
  const auto i = static_cast<std::size_t>(t);
  return i < tables.Registry.size() ? tables.Registry[i] : tables.KeyedDefaults[i - tables.Registry.size()];
}

}  // namespace

DefaultsDialog::DefaultsDialog(TDataModule1& tables, QWidget* parent) : QDialog(parent), tables_(tables) {
  setObjectName(QStringLiteral("DefaultValuesDlg"));
  setWindowTitle(QStringLiteral("Anwender- und Standard-Vorgaben"));
  list = new QTreeWidget;
  list->setColumnCount(2);
  list->setHeaderLabels({QStringLiteral("Feld"), QStringLiteral("Vorgabe-Wert")});
  list->setRootIsDecorated(false);
  list->setUniformRowHeights(true);
  const std::size_t count = tables_.Registry.size() + tables_.KeyedDefaults.size();
  for (std::size_t t = 0; t < count; ++t) {
    const TRegistryEntry& entry = EntryAt(tables_, static_cast<int>(t));
    // Entries without a table and nested or memo fields get no row, so every stored index points
    // at an existing table and field.
    if (!entry.table) continue;
    for (int f = 0; f < entry.table->FieldCount(); ++f) {
      const TFieldDef& field = entry.table->Field(f);
      if (field.type == TFieldType::Nested || field.type == TFieldType::Memo) continue;
      // The key is the uppercased table code, a dot and the field label, e.g. "KEZ.WS"; row()
      // searches for exactly this text.
      const QString key = QString::fromStdString(entry.code).toUpper() + QLatin1Char('.') +
                          QString::fromStdString(field.Label());
      auto* item = new QTreeWidgetItem(list, {key, QString::fromStdString(field.defaultExpression)});
      item->setData(0, kTableRole, static_cast<int>(t));
      item->setData(0, kFieldRole, f);
      // The row is editable, but with NoEditTriggers set below only the double-click handler opens
      // an editor, and only in the value column.
      item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
  }
  list->header()->resizeSection(0, 260);
  // Only the value column is edited.
  connect(list, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int column) {
    if (column == 1) list->editItem(item, 1);
  });
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  info = new QLabel;
  info->setWordWrap(true);
  connect(list, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) { showInfo(item); });
  auto* resetOne = new QPushButton(QStringLiteral("&Feld zurücksetzen"));
  auto* resetEvery = new QPushButton(QStringLiteral("alle Felder &zurücksetzen"));
  connect(resetOne, &QPushButton::clicked, this, [this] { resetRow(list->currentItem()); });
  connect(resetEvery, &QPushButton::clicked, this, &DefaultsDialog::resetAll);
  auto* buttons = new QDialogButtonBox;
  buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
  buttons->addButton(QStringLiteral("&Abbrechen"), QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* resets = new QHBoxLayout;
  resets->addWidget(resetOne);
  resets->addWidget(resetEvery);
  resets->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list, 1);
  layout->addWidget(info);
  layout->addLayout(resets);
  layout->addWidget(buttons);
  resize(560, 520);
}

// With equal keys, the first matching row is returned.
QTreeWidgetItem* DefaultsDialog::row(const QString& key) const {
  const QList<QTreeWidgetItem*> found = list->findItems(key, Qt::MatchExactly, 0);
  return found.isEmpty() ? nullptr : found.front();
}

QString DefaultsDialog::standardDefault(QTreeWidgetItem* item) const {
  const TRegistryEntry& entry = EntryAt(tables_, item->data(0, kTableRole).toInt());
  return QString::fromStdString(tables_.DesignDefaultOf(*entry.table, item->data(0, kFieldRole).toInt()));
}

void DefaultsDialog::showInfo(QTreeWidgetItem* item) {
  if (!item) {
    info->clear();
    return;
  }
  const TRegistryEntry& entry = EntryAt(tables_, item->data(0, kTableRole).toInt());
  const TFieldDef& field = entry.table->Field(item->data(0, kFieldRole).toInt());
  // Shows the type and the design default; the limits follow in the user's locale only for fields
  // that declare a range.
  QString text = QStringLiteral("Typ: %1    Standard: %2").arg(TypeText(field.type), standardDefault(item));
  if (field.hasRange) {
    text += QStringLiteral("    Minimum: %1    Maximum: %2")
                .arg(QLocale().toString(field.minValue), QLocale().toString(field.maxValue));
  }
  info->setText(text);
}

void DefaultsDialog::resetRow(QTreeWidgetItem* item) {
  // Only the shown text changes; the table itself changes when apply() runs.
  if (item) item->setText(1, standardDefault(item));
}

void DefaultsDialog::resetAll() {
  for (int i = 0; i < list->topLevelItemCount(); ++i) resetRow(list->topLevelItem(i));
}

void DefaultsDialog::apply() {
  for (int i = 0; i < list->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = list->topLevelItem(i);
    const TRegistryEntry& entry = EntryAt(tables_, item->data(0, kTableRole).toInt());
    const int field = item->data(0, kFieldRole).toInt();
    const std::string expression = item->text(1).toStdString();
    // Unchanged expressions are skipped, so SetDefaultExpression runs only for real edits.
    if (entry.table->Field(field).defaultExpression != expression) entry.table->SetDefaultExpression(field, expression);
  }
}

}  // namespace lomira::gui
