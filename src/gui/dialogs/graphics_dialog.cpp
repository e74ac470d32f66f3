/*
 * Builds a tabbed dialog for the properties of one or several marked shapes and writes back only
 * what the user touched. When exactly one shape is given, the constructor reads that shape's
 * values into the controls; otherwise it leaves them neutral. A count of shape kinds decides which
 * controls appear or are enabled. Each control's edit signal, and the colour, font and picture
 * choosers, set a private changed flag. apply then loops over the shapes and copies a property
 * only when its flag is set; the constructor alone changes no shape.
 */
#include "dialogs/graphics_dialog.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "cad/shape_renderer.h"
#include "cad/shapes.h"

namespace lomira::gui {

namespace {

QString FormatF(double value) {
  QLocale locale;
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  return locale.toString(value, 'f', 6);
}

// Packs red into the lowest byte, green into the second and blue into the third: pure red gives
// 255, pure blue 255 << 16 = 16711680.
TColor FromQColor(const QColor& c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }

}  // namespace

GraphicsDialog::GraphicsDialog(std::vector<TCadShape*> shapes, PictureCache& pictures, QWidget* parent)
    : QDialog(parent), shapes_(std::move(shapes)), pictures_(pictures) {
  setObjectName(QStringLiteral("GrafikDlg"));
  // one is true only for exactly one shape; first is null for an empty list, so each use of first
  // below is guarded by one or by a null test.
  const bool one = shapes_.size() == 1;
  TCadShape* first = shapes_.empty() ? nullptr : shapes_.front();
  setWindowTitle(one ? QStringLiteral("Grafikeigenschaften Komponente ") + QString::fromStdString(first->Name)
                     : QStringLiteral("Grafikeigenschaften markierte Komponenten"));
  // The per-kind counts decide whether the arrow box is shown, whether the text is editable and
  // whether the picture tab exists.
  TShapeCounter counter;
  for (const TCadShape* s : shapes_) counter.Add(*s);
  const auto count = [&counter](TShapeCounter::Index i) { return counter.Counts[static_cast<std::size_t>(i)]; };

  pages = new QTabWidget;
  // The coordinate tab exists only for a single shape, and apply writes coordinates only in that
  // case.
  if (one) {
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    const double values[4] = {first->X1, first->Y1, first->X2, first->Y2};
    const char* labels[4] = {"X1", "Y1", "X2", "Y2"};
    for (int i = 0; i < 4; ++i) {
      coords[i] = new QLineEdit(FormatF(values[i]));
      // textEdited fires only on typing, so filling the field with FormatF above does not mark it
      // changed.
      connect(coords[i], &QLineEdit::textEdited, this, [this] { coordsChanged_ = true; });
      form->addRow(QString::fromLatin1(labels[i]), coords[i]);
    }
    pages->addTab(page, QStringLiteral("Koordinaten"));
  }

  auto* linesPage = new QWidget;
  auto* linesGroup = new QGroupBox(QStringLiteral("Linien"));
  auto* linesForm = new QFormLayout(linesGroup);
  lineWidth = new QSpinBox;
  lineWidth->setRange(0, 20);
  // Several shapes show width 0; the value is set before the valueChanged connection, so it does
  // not set widthChanged_.
  lineWidth->setValue(one ? first->Pen.Width : 0);
  connect(lineWidth, &QSpinBox::valueChanged, this, [this] { widthChanged_ = true; });
  lineColor = new QPushButton;
  connect(lineColor, &QPushButton::clicked, this, [this] {
    const QColor c = QColorDialog::getColor(ToQColor(lineColor_), this, QStringLiteral("Farbe"));
    if (c.isValid()) setLineColor(FromQColor(c));
  });
  linesForm->addRow(QStringLiteral("Breite"), lineWidth);
  linesForm->addRow(QStringLiteral("Farbe"), lineColor);
  arrows = new QCheckBox(QStringLiteral("Verbindungs-Pfeil Polygone sichtbar"));
  arrows->setChecked(one && first->LinkArrows);
  // The arrow option is visible only when a counted polygon is among the shapes; it is still
  // created so apply can read it.
  arrows->setVisible(count(TShapeCounter::POG) > 0);
  connect(arrows, &QCheckBox::toggled, this, [this] { arrowsChanged_ = true; });
  linesForm->addRow(arrows);
  auto* fillGroup = new QGroupBox(QStringLiteral("Flächen"));
  auto* fillForm = new QFormLayout(fillGroup);
  fillColor = new QPushButton;
  connect(fillColor, &QPushButton::clicked, this, [this] {
    const QColor c = QColorDialog::getColor(ToQColor(fillColor_), this, QStringLiteral("Farbe"));
    if (c.isValid()) setFillColor(FromQColor(c));
  });
  pattern = new QComboBox;
  pattern->addItems({QStringLiteral("deckend"), QStringLiteral("transparent"), QStringLiteral("horizontal"),
                     QStringLiteral("vertikal"), QStringLiteral("diagonal rechts"), QStringLiteral("diagonal links"),
                     QStringLiteral("Gitter rechtwinklig"), QStringLiteral("Gitter diagonal")});
  // Index -1 leaves the box empty for several shapes; activated fires only on a user choice, and
  // apply skips a negative index.
  pattern->setCurrentIndex(one ? first->Brush.Style : -1);
  connect(pattern, &QComboBox::activated, this, [this] { patternChanged_ = true; });
  fillForm->addRow(QStringLiteral("Farbe"), fillColor);
  fillForm->addRow(QStringLiteral("Muster"), pattern);
  auto* linesLayout = new QVBoxLayout(linesPage);
  linesLayout->addWidget(linesGroup);
  linesLayout->addWidget(fillGroup);
  linesLayout->addStretch();
  pages->addTab(linesPage, QStringLiteral("Linien und Flächen"));
  // Only a single shape supplies real colours; several shapes keep the member defaults and show
  // "…" until a colour is chosen, which showColor then replaces.
  if (one) {
    lineColor_ = first->Pen.Color;
    fillColor_ = first->Brush.Color;
    showColor(lineColor, lineColor_);
    showColor(fillColor, fillColor_);
  } else {
    lineColor->setText(QStringLiteral("…"));
    fillColor->setText(QStringLiteral("…"));
  }

  auto* textPage = new QWidget;
  auto* textForm = new QFormLayout(textPage);
  // The font starts from the first shape even when several are marked, so the font dialog opens
  // with that font.
  font_ = first ? first->Font : TCadFont{};
  fontButton = new QPushButton(QStringLiteral("&Schriftart ..."));
  connect(fontButton, &QPushButton::clicked, this, [this] {
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, ToQFont(font_, 0), this, QStringLiteral("Schriftart"));
    // The chosen font keeps the current colour, since QFontDialog offers no colour choice.
    if (ok) setFont(FromQFont(chosen, font_.Color));
  });
  text = new QLineEdit(one ? QString::fromStdString(first->Val) : QString());
  text->setMaxLength(255);
  // With two or more text shapes the field is disabled, and apply then writes no text.
  text->setEnabled(count(TShapeCounter::TEX) <= 1);
  connect(text, &QLineEdit::textEdited, this, [this] { textChanged_ = true; });
  textForm->addRow(fontButton);
  textForm->addRow(QStringLiteral("Text"), text);
  pages->addTab(textPage, QStringLiteral("Text"));

  // The picture tab, and with it the picture member, exists only when a picture shape is marked;
  // otherwise picture stays null and apply tests for that.
  if (count(TShapeCounter::BMP) > 0) {
    auto* picturePage = new QWidget;
    auto* pictureForm = new QFormLayout(picturePage);
    picture = new QLineEdit(one ? QString::fromStdString(first->Val) : QString());
    pictureState = new QLabel;
    // The note appears when the cache yields a null picture for the name; an empty name shows
    // none.
    if (one && !first->Val.empty() && pictures_.picture(picture->text()).isNull()) {
      pictureState->setText(QStringLiteral("Bild1"));  // the stock picture stands in
    }
    auto* choose = new QPushButton(QStringLiteral("..."));
    connect(choose, &QPushButton::clicked, this, [this] {
      const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Bild"), QString(),
                                                        QStringLiteral("Bilder (*.bmp *.png *.jpg *.svg)"));
      // A cancelled file dialog returns an empty name and changes nothing.
      if (file.isEmpty()) return;
      picture->setText(file);
      pictureChanged_ = true;
      // The name is taken even when QImageReader cannot read the file; the label only warns.
      pictureState->setText(QImageReader(file).canRead() ? QString() : QStringLiteral("Keine gültige Bitmap-Datei"));
    });
    pictureForm->addRow(QStringLiteral("Datei"), picture);
    pictureForm->addRow(choose);
    pictureForm->addRow(pictureState);
    pages->addTab(picturePage, QStringLiteral("Bild"));
  }

  auto* buttons = new QDialogButtonBox;
  buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
  buttons->addButton(QStringLiteral("&Abbrechen"), QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pages);
  layout->addWidget(buttons);
}

// Replaces the button text, such as "…", with a swatch whose background is the colour's #rrggbb
// name.
void GraphicsDialog::showColor(QPushButton* button, TColor c) {
  button->setText(QString());
  button->setStyleSheet(QStringLiteral("background-color: %1;").arg(ToQColor(c).name()));
}

// Reached from the colour button's chooser or called directly; either way it marks the line colour
// changed and repaints the swatch.
void GraphicsDialog::setLineColor(TColor c) {
  lineColor_ = c;
  lineColorChanged_ = true;
  showColor(lineColor, c);
}

void GraphicsDialog::setFillColor(TColor c) {
  fillColor_ = c;
  fillColorChanged_ = true;
  showColor(fillColor, c);
}

void GraphicsDialog::setFont(const TCadFont& font) {
  font_ = font;
  fontChanged_ = true;
}

// Flags are read but never reset, so a second call writes the same values again.
void GraphicsDialog::apply() {
  // A text control marks its change by the edit signal; changes made by code count as well.
  for (TCadShape* s : shapes_) {
    // The font goes to every shape, components included; the remaining properties skip components.
    if (fontChanged_) s->Font = font_;
    if (s->IsComponent()) continue;
    if (fillColorChanged_) s->Brush.Color = fillColor_;
    // Written only when the user picked a pattern and a row is selected.
    if (patternChanged_ && pattern->currentIndex() >= 0) s->Brush.Style = pattern->currentIndex();
    if (widthChanged_) s->Pen.Width = lineWidth->value();
    if (lineColorChanged_) s->Pen.Color = lineColor_;
    if (arrowsChanged_) s->LinkArrows = arrows->isChecked();
    // Text goes to each non-component shape only while the field is enabled, that is when at most
    // one text shape is marked.
    if (textChanged_ && text->isEnabled()) s->Val = text->text().toStdString();
    // The picture name goes only to picture shapes, checked by dynamic_cast, and only when the
    // picture tab was built.
    if (pictureChanged_ && picture && dynamic_cast<TCadBMP*>(s)) {
      s->Val = picture->text().toStdString();
    }
  }
  // Coordinates are written for a single shape only, each parsed on its own in the current locale.
  if (coordsChanged_ && shapes_.size() == 1) {
    TCadShape* s = shapes_.front();
    double* targets[4] = {&s->X1, &s->Y1, &s->X2, &s->Y2};
    for (int i = 0; i < 4; ++i) {
      bool ok = false;
      const double value = QLocale().toDouble(coords[i]->text().trimmed(), &ok);
      if (ok) *targets[i] = value;  // a text that is no number keeps the old value
    }
  }
}

}  // namespace lomira::gui
