// Windows-1252 <-> UTF-8: files are 1252 on disk, text inside the program is UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace lomira {

// Bytes of a Windows-1252 text to UTF-8. The five byte values 1252 leaves unassigned
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the C1 code points of the same value, so that
// Utf8ToCp1252 gives the original bytes back.
std::string Cp1252ToUtf8(std::string_view bytes);

// UTF-8 to Windows-1252 bytes. Characters without a 1252 form, and malformed UTF-8
// sequences, become '?'.
std::string Utf8ToCp1252(std::string_view utf8);

// True when every character of the UTF-8 text has a Windows-1252 form.
bool IsCp1252Representable(std::string_view utf8);

// Number of characters (code points) of a UTF-8 text; malformed bytes count one each.
std::size_t Utf8Length(std::string_view utf8);

// Decodes one code point at pos and advances pos; malformed input yields U+FFFD and
// advances by one byte.
char32_t DecodeUtf8(std::string_view utf8, std::size_t& pos);

// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& out, char32_t cp);

}  // namespace lomira
