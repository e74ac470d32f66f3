// The printout of a component form ("&Drucken"): the form's picture on one A4 page with a
// title line above it.
#pragma once

namespace lomira {

// Where title and picture go, in millimetres from the paper's top-left corner.
struct TFormPrintLayout {
  bool Landscape = false;
  double PageWidthMm = 210;
  double PageHeightMm = 297;
  double TitleX = 0, TitleY = 0;  // top-left corner of the title line
  double TitleHeight = 0;         // height of the title line
  double X = 0, Y = 0;            // top-left corner of the picture
  double Width = 0, Height = 0;   // size of the picture
};

// Margins round the page and the title line's height, millimetres.
inline constexpr double kFormPrintMarginMm = 15;
inline constexpr double kFormPrintTitleMm = 8;

// Lays out a picture of widthPx × heightPx screen pixels taken at dotsPerInch: landscape when
// the picture is wider than high; the picture keeps its proportions, prints at its size on the
// screen when that fits inside the margins below the title, and is shrunk to fit otherwise
// (never enlarged). A picture without pixels gets no area.
TFormPrintLayout LayoutFormPrint(double widthPx, double heightPx, double dotsPerInch = 96);

}  // namespace lomira
