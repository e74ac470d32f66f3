// "Komponente suchen": finds a component of the alphabetical list by a part of its name.
#pragma once

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QLineEdit;
class QListWidget;

namespace lomira::gui {

// The entries matching term: anywhere or at the beginning, with or without regard to case,
// in list order.
QStringList SearchMatches(const QStringList& entries, const QString& term, bool caseSensitive, bool wordStart);

class SearchDialog : public QDialog {
  Q_OBJECT

 public:
  explicit SearchDialog(QStringList entries, QWidget* parent = nullptr);
  // The selected entry after "&OK" (empty when the list is empty).
  QString result() const;

  QLineEdit* term = nullptr;
  QCheckBox* caseSensitive = nullptr;
  QCheckBox* wordStart = nullptr;
  QListWidget* matches = nullptr;

 private:
  void refill();
  QStringList entries_;
};

}  // namespace lomira::gui
