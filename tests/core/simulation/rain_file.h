// Small rain files for run tests, written into a temporary folder of the test process.
#pragma once

#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/datetime.h"

namespace lomira::testing_rain {

// One hour line of a 5-minute rain file: its start and twelve values in 1/1000 mm.
struct TRainLine {
  TDateTime start;
  std::array<int, 12> values;
};

// Writes a layout-L rain file with 5-minute intervals. The last line of a file is never
// data, so a closing line of zeros follows the given ones.
inline std::filesystem::path WriteRainFile(const std::string& name, TDateTime first,
                                           TDateTime last, std::vector<TRainLine> lines) {
  namespace fs = std::filesystem;
  const fs::path dir =
      fs::temp_directory_path() / ("lomira_simulation_test_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path path = dir / name;
  std::ofstream out(path, std::ios::binary);
  char buf[128];
  std::snprintf(buf, sizeof buf, "%5s%3d%-70s\r\n", "4711", 5, "Teststation");
  out << buf;
  const TDateParts f = DecodeDate(first), l = DecodeDate(last);
  std::snprintf(buf, sizeof buf, "%20s%2d%3d%5d%2d%3d%5d\r\n", "", f.day, f.month, f.year, l.day,
                l.month, l.year);
  out << buf << "Kopfzeile 3\r\n";
  lines.push_back({last + 1.0, {}});
  for (const TRainLine& line : lines) {
    const TDateTimeParts p = DecodeDateTime(line.start);
    std::snprintf(buf, sizeof buf, "%5s    %2d%2d%4d %2d", "4711", p.date.day, p.date.month,
                  p.date.year, p.time.hour);
    out << buf;
    for (int v : line.values) {
      std::snprintf(buf, sizeof buf, "%5d", v);
      out << buf;
    }
    out << "\r\n";
  }
  return path;
}

}  // namespace lomira::testing_rain
