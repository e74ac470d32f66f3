// "Grafik-Einstellungen": coordinates, lines and fills, text and picture of one shape or of
// the marked shapes. Only what the user changed is applied.
#pragma once

#include <QDialog>
#include <QFont>

#include <vector>

#include "cad/view.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace lomira {
class TCadShape;
}

namespace lomira::gui {

class PictureCache;

class GraphicsDialog : public QDialog {
  Q_OBJECT

 public:
  // shapes: the marked shapes (one shape: its own values are shown).
  GraphicsDialog(std::vector<TCadShape*> shapes, PictureCache& pictures, QWidget* parent = nullptr);

  // Writes the changed properties into the shapes.
  void apply();

  // Controls (public for the tests).
  QTabWidget* pages = nullptr;
  QLineEdit* coords[4] = {};  // X1, Y1, X2, Y2
  QSpinBox* lineWidth = nullptr;
  QPushButton* lineColor = nullptr;
  QCheckBox* arrows = nullptr;
  QPushButton* fillColor = nullptr;
  QComboBox* pattern = nullptr;
  QPushButton* fontButton = nullptr;
  QLineEdit* text = nullptr;
  QLineEdit* picture = nullptr;
  QLabel* pictureState = nullptr;

  // Choices made outside the controls' own editors (colour and font dialogs).
  void setLineColor(TColor c);
  void setFillColor(TColor c);
  void setFont(const TCadFont& font);

 private:
  void showColor(QPushButton* button, TColor c);

  std::vector<TCadShape*> shapes_;
  PictureCache& pictures_;
  TColor lineColor_ = kClBlack;
  TColor fillColor_ = kClWhite;
  TCadFont font_;
  bool coordsChanged_ = false, widthChanged_ = false, lineColorChanged_ = false, arrowsChanged_ = false;
  bool fillColorChanged_ = false, patternChanged_ = false, fontChanged_ = false, textChanged_ = false;
  bool pictureChanged_ = false;
};

}  // namespace lomira::gui
