// The pop-up menu of the result charts (event graph, calibration aid): its entries, when it
// opens, and which file a chart is saved as.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lomira {

// A chart goes to the clipboard and into files as a raster picture (PNG) or as a vector
// picture (SVG, the scalable drawing other programs take).
enum class TChartFileKind { Png, Svg, Invalid };

// The kind of file by the name's extension, compared without regard to case: ".png" and
// ".svg"; every other extension (the older ".bmp" and ".emf" too) is invalid.
TChartFileKind ChartFileKindOf(std::string_view fileName);

inline constexpr const char* kChartBitmapEntry = "Als Bitmap in Zwischenablage exportieren";
inline constexpr const char* kChartMetafileEntry = "Als Metafile in Zwischenablage exportieren";
inline constexpr const char* kChartSaveEntry = "Speichern...";
inline constexpr const char* kInvalidChartFile = "Ungültiges Dateiformat";
inline constexpr const char* kChartFileFilter = "PNG-Bilder (*.png);;SVG-Grafiken (*.svg)";

enum class TChartMenuAction { Bitmap, Metafile, Save };
struct TChartMenuEntry {
  TChartMenuAction Action;
  std::string Text;
  bool Enabled = true;
};

// The entries of the pop-up menu; none (the menu does not open) while the chart is hidden,
// as in the event view's table mode. With nothing drawn yet the entries are disabled.
std::vector<TChartMenuEntry> ChartMenu(bool chartShown, bool hasPoints);

}  // namespace lomira
