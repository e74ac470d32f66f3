// The lines of a page's plain text, for the page-model tests.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "report/page.h"

namespace lomira::test {

inline std::vector<std::string> Lines(const TPage& page) {
  std::vector<std::string> lines;
  std::istringstream in(page.PlainText());
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace lomira::test
