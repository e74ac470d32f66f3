// The error record that core operations return on bad outside input.
#pragma once

#include <string>

#include <tl/expected.hpp>

namespace lomira {

// What sort of failure a TFehler reports, so that callers and tests react to the sort rather
// than to the wording of the message.
enum class TFehlerKind {
  Other,        // none of the below
  FileMissing,  // the file (or folder) named does not exist
  Syntax,       // a text or file is not in the expected form; line/column tell where
  Range,        // a value lies outside what is permitted
  Reference,    // a name refers to something that does not exist (rain row, shape type, ...)
  Duplicate,    // a name is already taken
  Io,           // reading or writing failed although the file is there (rights, disk full)
};

// What went wrong and where: the German message the user reads, plus the place and the sort.
struct TFehler {
  std::string message;    // German, shown as it stands
  std::string file;       // file concerned, empty if none
  int line = 0;           // 1-based, 0 when unknown
  int column = 0;         // 1-based, 0 when unknown
  std::string component;  // component name, empty if none
  TFehlerKind kind = TFehlerKind::Other;
};

template <typename T>
using TResult = tl::expected<T, TFehler>;

inline tl::unexpected<TFehler> Fehler(TFehlerKind kind, std::string message, std::string file = {}, int line = 0,
                                      int column = 0) {
  return tl::unexpected<TFehler>(TFehler{std::move(message), std::move(file), line, column, {}, kind});
}

inline tl::unexpected<TFehler> Fehler(std::string message, std::string file = {}, int line = 0,
                                      int column = 0) {
  return Fehler(TFehlerKind::Other, std::move(message), std::move(file), line, column);
}

// The same failure with another message (a caller adding its context); kind and place stay.
inline tl::unexpected<TFehler> Fehler(const TFehler& cause, std::string message) {
  TFehler f = cause;
  f.message = std::move(message);
  return tl::unexpected<TFehler>(std::move(f));
}

}  // namespace lomira
