/*
 * Turns script values into numbers, texts and date-times under a TScriptLocale. Numbers print
 * through printf's %.15G with the locale's decimal separator and a shortened exponent. Texts are
 * read back with ParseNumber and the formatting module's date reader, and ScriptFormatSettings
 * feeds the locale to the date reader. A conversion that cannot succeed throws TScriptAbbruch,
 * with the offending text cut to 60 characters by Shorten.
 */
#include "script/values.h"

#include <cmath>
#include <cstdio>

#include "base/datetime.h"
#include "base/numbers.h"

namespace lomira {

namespace {

std::string Shorten(std::string_view text) {
  constexpr std::size_t kShown = 60;
  return text.size() <= kShown ? std::string(text) : std::string(text.substr(0, kShown)) + "...";
}

}  // namespace

TFormatSettings ScriptFormatSettings(const TScriptLocale& loc) {
  TFormatSettings fs;
  fs.decimalSeparator = loc.decimalSeparator;
  fs.thousandSeparator = loc.thousandSeparator;
  fs.dateSeparator = loc.dateSeparator;
  fs.timeSeparator = loc.timeSeparator;
  fs.twoDigitYearStart = 1950;
  return fs;
}

std::string ScriptFloatToText(double v, const TScriptLocale& loc) {
  if (std::isnan(v)) return "NAN";
  if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
  // With a decimal comma, 1.5e20 prints as "1,5E20" and 0.1 prints as "0,1". NaN and the
  // infinities get fixed words instead.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15G", v);
  std::string out;
  for (const char* c = buf; *c; ++c) {
    if (*c == '.') {
      out += loc.decimalSeparator;
    } else if (*c == 'E') {
      // "1E+20" -> "1E20", "1E-05" -> "1E-5"
      out += 'E';
      ++c;
      if (*c == '-') out += '-';
      if (*c == '+' || *c == '-') ++c;
      while (*c == '0' && c[1]) ++c;
      out += c;
      break;
    } else {
      out += *c;
    }
  }
  // %G prints a negative zero as "-0", and it is shown as "0".
  if (out == "-0") out.assign(1, '0');
  return out;
}

std::string ScriptToText(const TbbValue& v, const TScriptLocale& loc) {
  switch (v.kind) {
    case TbbKind::Empty:
      return {};
    case TbbKind::Text:
      return v.text;
    case TbbKind::Integer:
    case TbbKind::Real:
      return ScriptFloatToText(v.num, loc);
    case TbbKind::Fixed: {
      // four decimals at most, trailing zeros dropped
      char buf[64];
      std::snprintf(buf, sizeof buf, "%.4f", v.num);
      std::string s = buf;
      // Example: 2.5 gives "2.5000", then "2.5", then "2,5". 3.0 gives "3.0000", then "3.", then
      // "3". The zero loop stops at the dot at the latest.
      if (const auto dot = s.find('.'); dot != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
        else s[dot] = loc.decimalSeparator;
      }
      return s;
    }
    case TbbKind::DateTime: {
      // "c": "dd.mm.yyyy", plus " hh:nn:ss" when the time of day is not 0.
      std::string t = FormatDateTime("c", v.num, ScriptFormatSettings(loc));
      // An empty result from FormatDateTime falls back to the plain day number.
      return t.empty() ? ScriptFloatToText(v.num, loc) : t;
    }
  }
  return {};
}

double ScriptToNumber(const TbbValue& v, const TScriptLocale& loc) {
  switch (v.kind) {
    case TbbKind::Empty:
      return 0.0;
    case TbbKind::Text: {
      if (auto n = ParseNumber(v.text, loc.decimalSeparator)) return *n;
      throw TScriptAbbruch("'" + Shorten(v.text) + "' ist kein gültiger Gleitkommawert");
    }
    default:
      // Integer, Real, Fixed and DateTime all return num as it is, so a date-time gives its day
      // count.
      return v.num;
  }
}

double ScriptToDateTime(const TbbValue& v, const TScriptLocale& loc) {
  double d = 0.0;
  if (v.kind == TbbKind::Text) {
    // The year for dates written without one; texts carry no clock, so the year of the
    // date itself cannot be known here: 1.1.2000's year serves as a fixed default.
    if (auto p = StrToDateTime(v.text, 2000, ScriptFormatSettings(loc))) {
      d = *p;
    } else if (auto n = ParseNumber(v.text, loc.decimalSeparator)) {
      d = *n;
    } else {
      throw TScriptAbbruch("'" + Shorten(v.text) + "' ist kein gültiges Datum");
    }
  } else {
    d = v.num;
  }
  if (DecodeDate(d).year == 0)  // outside the years 1 to 9999, or NaN
    throw TScriptAbbruch("Ungültiges Datum: " + ScriptFloatToText(d, loc));
  return d;
}

}  // namespace lomira
