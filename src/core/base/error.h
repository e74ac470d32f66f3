// The error record that core operations return on bad outside input.
#pragma once

#include <string>

#include <tl/expected.hpp>

namespace lomira {

// What went wrong and where: the German message the user reads, plus the place.
struct TFehler {
  std::string message;    // German, shown as it stands
  std::string file;       // file concerned, empty if none
  int line = 0;           // 1-based, 0 when unknown
  int column = 0;         // 1-based, 0 when unknown
  std::string component;  // component name, empty if none
};

template <typename T>
using TResult = tl::expected<T, TFehler>;

inline tl::unexpected<TFehler> Fehler(std::string message, std::string file = {}, int line = 0,
                                      int column = 0) {
  return tl::unexpected<TFehler>(TFehler{std::move(message), std::move(file), line, column, {}});
}

}  // namespace lomira
