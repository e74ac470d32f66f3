// "Adresse": seven text fields with the widths of the address file.
#include "tools/address_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace lomira::gui {

namespace {

// One form row: the label with its & mnemonic, the object name, the maximum length in characters,
// and the TAdresse member the field edits.
struct FieldInfo {
  const char* label;
  const char* name;
  int width;  // characters
  std::string TAdresse::*member;
};

// The order must match the fields array (Name, Straße, PLZ, Ort, Telefon, Fax, E-Mail), since the
// same index links a field to its row here.
const FieldInfo kFields[7] = {
    {"&Name", "NAME", 60, &TAdresse::Name},          {"&Straße", "STRASSE", 60, &TAdresse::Strasse},
    {"&PLZ", "PLZ", 7, &TAdresse::PLZ},              {"&Ort", "ORT", 60, &TAdresse::Ort},
    {"&Telefon", "TELEFON", 20, &TAdresse::Telefon}, {"&Fax", "FAX", 20, &TAdresse::Fax},
    {"&E-Mail", "EMAIL", 60, &TAdresse::Email},
};

}  // namespace

AddressDialog::AddressDialog(const TAdresse& address, QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Adresse"));
  setObjectName(QStringLiteral("AddressDialog"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  // fields has seven entries, as kFields does, so each index is valid in both.
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const FieldInfo& f = kFields[i];
    fields[i] = new QLineEdit(QString::fromStdString(address.*f.member));
    fields[i]->setObjectName(QString::fromUtf8(f.name));
    fields[i]->setMaxLength(f.width);
    // The visible width is capped at 40 characters; longer entries up to the maximum length
    // scroll.
    fields[i]->setMinimumWidth(fields[i]->fontMetrics().averageCharWidth() * std::min(f.width, 40));
    form->addRow(QString::fromUtf8(f.label), fields[i]);
  }
  layout->addLayout(form);
  auto* buttons = new QDialogButtonBox;
  buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
  buttons->addButton(QStringLiteral("&Abbrechen"), QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

TAdresse AddressDialog::address() const {
  TAdresse a;
  // Each field is written back through the same member pointers. Leading and trailing spaces are
  // trimmed, so "  Ulm " is stored as "Ulm".
  for (std::size_t i = 0; i < fields.size(); ++i) a.*kFields[i].member = fields[i]->text().trimmed().toStdString();
  return a;
}

}  // namespace lomira::gui
