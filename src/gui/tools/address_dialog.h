// "Adresse": the user's own address, one record, for title blocks and sheets.
#pragma once

#include <QDialog>

#include <array>

#include "project/user_address.h"

class QLineEdit;

namespace lomira::gui {

class AddressDialog : public QDialog {
  Q_OBJECT

 public:
  explicit AddressDialog(const TAdresse& address, QWidget* parent = nullptr);
  // The record as the fields show it.
  TAdresse address() const;

  // Name, Straße, PLZ, Ort, Telefon, Fax, E-Mail.
  std::array<QLineEdit*, 7> fields{};
};

}  // namespace lomira::gui
