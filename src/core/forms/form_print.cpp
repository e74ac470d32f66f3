// The printout of a component form.
#include "forms/form_print.h"

#include <algorithm>

namespace lomira {

TFormPrintLayout LayoutFormPrint(double widthPx, double heightPx, double dotsPerInch) {
  TFormPrintLayout l;
  l.Landscape = widthPx > heightPx;
  // Landscape swaps the A4 sizes, so the page becomes 297 × 210 mm.
  if (l.Landscape) std::swap(l.PageWidthMm, l.PageHeightMm);
  l.TitleX = kFormPrintMarginMm;
  l.TitleY = kFormPrintMarginMm;
  l.TitleHeight = kFormPrintTitleMm;
  l.X = kFormPrintMarginMm;
  l.Y = kFormPrintMarginMm + kFormPrintTitleMm;
  // A zero or negative size or resolution keeps Width and Height at 0.
  if (widthPx <= 0 || heightPx <= 0 || dotsPerInch <= 0) return l;
  const double mmPerPx = 25.4 / dotsPerInch;
  const double w = widthPx * mmPerPx, h = heightPx * mmPerPx;
  const double availableW = l.PageWidthMm - 2 * kFormPrintMarginMm;
  const double availableH = l.PageHeightMm - l.Y - kFormPrintMarginMm;
  // Scale never exceeds 1; 1200 × 600 px at 96 dpi (317,5 × 158,75 mm) on landscape leaves 267 ×
  // 172 mm, giving scale 0,841.
  const double scale = std::min({1.0, availableW / w, availableH / h});
  l.Width = w * scale;
  l.Height = h * scale;
  return l;
}

}  // namespace lomira
