// "markierte Elemente Ausrichten": lines the marked shapes up at the first marked one or at
// the grid, vertically and horizontally.
#pragma once

#include <QDialog>

class QButtonGroup;

namespace lomira {
class TCadModel;
}

namespace lomira::gui {

// "horizontal" group: moves shapes vertically.
enum class AlignH { Keine, Oben, Zentriert, Unten, Raster };
// "&vertikal" group: moves shapes horizontally.
enum class AlignV { Keine, Links, Mittig, Rechts, Raster };

// Aligns the marked shapes in drawing order; the first is the reference (and is only moved by
// the grid choices). grid: the minor grid spacing, world units.
void AlignSelected(TCadModel& model, AlignH h, AlignV v, double grid);

class AlignDialog : public QDialog {
  Q_OBJECT

 public:
  explicit AlignDialog(QWidget* parent = nullptr);
  AlignH horizontal() const;
  AlignV vertical() const;
  void setChoice(AlignH h, AlignV v);

 private:
  QButtonGroup* horizontal_ = nullptr;
  QButtonGroup* vertical_ = nullptr;
};

}  // namespace lomira::gui
