// Helpers of the page-model tests: the lines of a page's plain text, its texts and polylines.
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

// The first text item that reads text, or nullptr.
inline const TPageItem* FindText(const TPage& page, const std::string& text) {
  for (const TPageItem& item : page.Items) {
    if (item.Kind == TPageItem::TKind::Text && item.Text == text) return &item;
  }
  return nullptr;
}

inline std::vector<const TPageItem*> Polylines(const TPage& page) {
  std::vector<const TPageItem*> out;
  for (const TPageItem& item : page.Items) {
    if (item.Kind == TPageItem::TKind::Polyline) out.push_back(&item);
  }
  return out;
}

}  // namespace lomira::test
