/*
 * Lets the user line up the marked shapes and applies that choice. AlignSelected takes the marked
 * shapes in drawing order and uses the first as the reference. In each of the two directions it
 * moves every other shape to the reference's edge or centre, or snaps every shape to the grid, and
 * it keeps each shape's width and height. AlignDialog offers the two choices as radio-button
 * groups whose button ids equal the enum ordinals, so the checked id converts straight into AlignH
 * or AlignV.
 */
#include "dialogs/align_dialog.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

#include "base/numeric.h"
#include "cad/model.h"
#include "cad/shapes.h"
#include "dialogs/help_window.h"

namespace lomira::gui {

void AlignSelected(TCadModel& model, AlignH h, AlignV v, double grid) {
  std::vector<TCadShape*> shapes = model.SelectedShapes();
  std::reverse(shapes.begin(), shapes.end());  // drawing order
  // The empty check must come before `shapes.front()`; reversing an empty vector is harmless, but
  // dereferencing its front is not.
  if (shapes.empty()) return;
  const TCadShape& first = *shapes.front();
  // Oben lines the shapes up on the reference's Y2 and Unten on its Y1; Zentriert uses the middle,
  // e.g. Y1 = 0, Y2 = 10 gives refY = 5.
  const double refY = h == AlignH::Oben        ? first.Y2
                      : h == AlignH::Zentriert ? first.Y1 + (first.Y2 - first.Y1) / 2
                                               : first.Y1;
  const double refX = v == AlignV::Links    ? first.X1
                      : v == AlignV::Mittig ? first.X1 + (first.X2 - first.X1) / 2
                                            : first.X2;
  // A grid of 0 or less leaves the coordinate unchanged, so the grid choices then only keep the
  // size.
  const auto snap = [grid](double x) { return grid > 0 ? grid * static_cast<double>(Round(x / grid)) : x; };
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    TCadShape& s = *shapes[i];
    // The size is taken before any edge moves, so every branch can rebuild the opposite edge from
    // it.
    const double w = s.X2 - s.X1, hgt = s.Y2 - s.Y1;
    const bool reference = i == 0;
    switch (h) {
      case AlignH::Oben:
        if (!reference) { s.Y2 = refY; s.Y1 = refY - hgt; }
        break;
      case AlignH::Zentriert:
        // With refY = 5 and a shape of height 4, this gives Y1 = 3 and Y2 = 7.
        if (!reference) { s.Y1 = refY - hgt / 2; s.Y2 = s.Y1 + hgt; }
        break;
      case AlignH::Unten:
        if (!reference) { s.Y1 = refY; s.Y2 = s.Y1 + hgt; }
        break;
      // The grid choice has no `reference` guard, so the first shape is snapped as well; only Y1
      // is snapped and Y2 follows from the height.
      case AlignH::Raster:
        s.Y1 = snap(s.Y1);
        s.Y2 = s.Y1 + hgt;
        break;
      case AlignH::Keine: break;
    }
    switch (v) {
      case AlignV::Links:
        if (!reference) { s.X1 = refX; s.X2 = s.X1 + w; }
        break;
      case AlignV::Mittig:
        if (!reference) { s.X1 = refX - w / 2; s.X2 = s.X1 + w; }
        break;
      case AlignV::Rechts:
        if (!reference) { s.X2 = refX; s.X1 = refX - w; }
        break;
      // Only X1 snaps to the grid, and X2 keeps the width, so the right edge may stay off the
      // grid.
      case AlignV::Raster:
        s.X1 = snap(s.X1);
        s.X2 = s.X1 + w;
        break;
      case AlignV::Keine: break;
    }
  }
}

namespace {

// Each button's id is its caption index, which matches the enum ordinals that horizontal(),
// vertical() and setChoice() cast to and from; the first button starts checked, so checkedId() is
// never -1.
QButtonGroup* MakeGroup(QDialog* owner, QGroupBox* box, const QStringList& captions) {
  auto* group = new QButtonGroup(owner);
  auto* layout = new QVBoxLayout(box);
  for (int i = 0; i < captions.size(); ++i) {
    auto* button = new QRadioButton(captions[i]);
    button->setChecked(i == 0);
    group->addButton(button, i);
    layout->addWidget(button);
  }
  return group;
}

}  // namespace

AlignDialog::AlignDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("AusrichtenDlg"));
  setWindowTitle(QStringLiteral("markierte Elemente Ausrichten"));
  auto* hBox = new QGroupBox(QStringLiteral("horizontal"));
  auto* vBox = new QGroupBox(QStringLiteral("&vertikal"));
  horizontal_ = MakeGroup(this, hBox, {QStringLiteral("&keine"), QStringLiteral("&oben"), QStringLiteral("&zentriert"),
                                       QStringLiteral("&unten"), QStringLiteral("&am Raster")});
  vertical_ = MakeGroup(this, vBox, {QStringLiteral("keine"), QStringLiteral("&links"), QStringLiteral("&mittig"),
                                     QStringLiteral("&rechts"), QStringLiteral("&am Raster")});
  auto* buttons = new QDialogButtonBox;
  buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
  buttons->addButton(QStringLiteral("&Abbruch"), QDialogButtonBox::RejectRole);
  QPushButton* help = buttons->addButton(QStringLiteral("&Hilfe"), QDialogButtonBox::HelpRole);
  // Aligning belongs to drawing the system, which the workflow page of the manual explains.
  connect(help, &QPushButton::clicked, this, [this] { ShowHelp(this, QStringLiteral("arbeitsablauf.md")); });
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* groups = new QHBoxLayout;
  groups->addWidget(hBox);
  groups->addWidget(vBox);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(groups);
  layout->addWidget(buttons);
}

AlignH AlignDialog::horizontal() const { return static_cast<AlignH>(horizontal_->checkedId()); }
AlignV AlignDialog::vertical() const { return static_cast<AlignV>(vertical_->checkedId()); }

// button() finds ids 0 to 4 only, so h and v must be valid enum values or the call goes through a
// null pointer.
void AlignDialog::setChoice(AlignH h, AlignV v) {
  horizontal_->button(static_cast<int>(h))->setChecked(true);
  vertical_->button(static_cast<int>(v))->setChecked(true);
}

}  // namespace lomira::gui
