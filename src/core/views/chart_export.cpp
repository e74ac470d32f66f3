// The result charts' pop-up menu and export file kinds.
#include "views/chart_export.h"

#include <algorithm>
#include <cctype>

namespace lomira {

TChartFileKind ChartFileKindOf(std::string_view fileName) {
  const std::size_t dot = fileName.find_last_of('.');
  const std::size_t slash = fileName.find_last_of("/\\");
  // A dot before the last slash belongs to a folder name: "out.v2/chart" has no extension and is
  // invalid.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
    return TChartFileKind::Invalid;
  }
  std::string ext(fileName.substr(dot + 1));
  // Each byte is lowered through unsigned char, so "Chart.PNG" counts as Png.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (ext == "png") return TChartFileKind::Png;
  if (ext == "svg") return TChartFileKind::Svg;
  return TChartFileKind::Invalid;
}

std::vector<TChartMenuEntry> ChartMenu(bool chartShown, bool hasPoints) {
  // With no entries the caller has nothing to show.
  if (!chartShown) return {};
  return {{TChartMenuAction::Bitmap, kChartBitmapEntry, hasPoints},
          {TChartMenuAction::Metafile, kChartMetafileEntry, hasPoints},
          {TChartMenuAction::Save, kChartSaveEntry, hasPoints}};
}

}  // namespace lomira
