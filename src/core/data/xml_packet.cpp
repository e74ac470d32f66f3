/*
 * Converts tables to and from XML data packets. WritePacket builds the whole document as UTF-8
 * text: field metadata, an optional PARAMS element, then the rows, with nested tables written as
 * child elements. At the end it converts the text to Windows-1252, after writing any character
 * that code page cannot hold as a numeric reference. ReadPacket picks the input's encoding, then a
 * TReader parses it with pugixml, builds the field list recursively and appends rows through
 * AppendRow, reporting failures as German syntax errors with a line and column. LoadPacketFileInto
 * reads a file into a separate table and copies its rows into an existing one by field name.
 */
#include "data/xml_packet.h"

#include <cstring>
#include <limits>

#include <fmt/format.h>
#include <pugixml.hpp>

#include "base/codec.h"
#include "base/numbers.h"
#include "data/atomic_file.h"

namespace lomira {

namespace {

// Nested tables deeper than this are refused (the project file uses four levels).
constexpr int kMaxNesting = 16;

// Maps a field type to the packet's fieldtype text; the return after the switch covers enum values
// outside the listed ones. ReadFields accepts each of these texts back, along with several
// aliases.
const char* FieldTypeText(TFieldType type) {
  switch (type) {
    case TFieldType::Integer: return "i4";
    case TFieldType::Float: return "r8";
    case TFieldType::String: return "string";
    case TFieldType::Boolean: return "boolean";
    case TFieldType::Date: return "date";
    case TFieldType::Memo: return "bin.hex";
    case TFieldType::Nested: return "nested";
  }
  return "string";
}

// ---------------------------------------------------------------- writing (UTF-8 text)

void AppendEscaped(std::string& out, std::string_view utf8) {
  // Walks the text one code point at a time; DecodeUtf8 advances pos past the sequence, so
  // start..pos spans exactly its bytes.
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    const std::size_t start = pos;
    const char32_t cp = DecodeUtf8(utf8, pos);
    switch (cp) {
      // The five XML-special characters become entity references, and continue skips the raw copy
      // below.
      case '&': out += "&amp;"; continue;
      case '<': out += "&lt;"; continue;
      case '>': out += "&gt;"; continue;
      case '"': out += "&quot;"; continue;
      case '\'': out += "&apos;"; continue;
      default: break;
    }
    const std::string_view one = utf8.substr(start, pos - start);
    // Control characters, DEL, the C1 range and anything Windows-1252 cannot hold become decimal
    // references, e.g. a tab becomes "&#9;" and U+0416 becomes "&#1046;". Only characters that
    // survive the final Windows-1252 conversion in WritePacket may stay raw.
    if (cp < 0x20 || cp == 0x7F || !IsCp1252Representable(one) ||
        (cp >= 0x80 && cp <= 0x9F)) {
      out += fmt::format("&#{};", static_cast<std::uint32_t>(cp));
    } else {
      out += one;
    }
  }
}

// Writes one FIELD element per definition. String fields carry their WIDTH and memo fields a Text
// SUBTYPE. A nested field recurses into its own FIELDS followed by an empty PARAMS, and a nested
// field without a list is written with an empty FIELDS.
void WriteFields(std::string& out, const TFieldList& fields) {
  out += "<FIELDS>";
  for (const TFieldDef& f : fields) {
    out += "<FIELD attrname=\"";
    AppendEscaped(out, f.name);
    out += "\" fieldtype=\"";
    out += FieldTypeText(f.type);
    out += '"';
    if (f.type == TFieldType::String) out += fmt::format(" WIDTH=\"{}\"", f.width);
    if (f.type == TFieldType::Memo) out += " SUBTYPE=\"Text\"";
    if (f.type == TFieldType::Nested) {
      out += '>';
      WriteFields(out, f.nestedFields ? *f.nestedFields : TFieldList{});
      out += "<PARAMS/></FIELD>";
    } else {
      out += "/>";
    }
  }
  out += "</FIELDS>";
}

// Text of a scalar value as stored in a ROW attribute: integers in decimal, floats via
// FormatRoundTrip, booleans as TRUE/FALSE, dates as zero-padded digits, e.g. year 7, month 3, day
// 5 gives "00070305". Empty and nested values give "".
std::string ValueText(const TValue& value) {
  if (const auto* i = std::get_if<int32_t>(&value)) return std::to_string(*i);
  if (const auto* d = std::get_if<double>(&value)) return FormatRoundTrip(*d);
  if (const auto* b = std::get_if<bool>(&value)) return *b ? "TRUE" : "FALSE";
  if (const auto* t = std::get_if<TDatum>(&value)) {
    return fmt::format("{:04}{:02}{:02}", t->year, t->month, t->day);
  }
  if (const auto* s = std::get_if<std::string>(&value)) return *s;
  return {};
}

// Each row becomes a ROW element whose attributes hold its non-empty scalar values; empty values
// and empty strings are left out, so they read back as the empty value. Nested tables with rows
// become child elements named after their field, each holding that table's ROW elements directly.
void WriteRows(std::string& out, const TTable& table) {
  const TFieldList& fields = table.Fields();
  for (const TRecord& row : table.Rows()) {
    out += "<ROW";
    bool hasNested = false;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      const TValue& value = row.values[i];
      if (std::holds_alternative<std::monostate>(value)) continue;
      if (const auto* nested = std::get_if<TNested>(&value)) {
        // Nested values are never attributes; the loop only notes whether any has rows, which
        // decides between a self-closed ROW and one with children.
        hasNested = hasNested || nested->Table().TotalCount() > 0;
        continue;
      }
      if (const auto* s = std::get_if<std::string>(&value); s && s->empty()) continue;
      out += ' ';
      out += fields[i].name;
      out += "=\"";
      AppendEscaped(out, ValueText(value));
      out += '"';
    }
    if (!hasNested) {
      out += "/>";
      continue;
    }
    out += '>';
    for (std::size_t i = 0; i < fields.size(); ++i) {
      const auto* nested = std::get_if<TNested>(&row.values[i]);
      if (!nested || nested->Table().TotalCount() == 0) continue;
      out += '<' + fields[i].name + '>';
      WriteRows(out, nested->Table());
      out += "</" + fields[i].name + '>';
    }
    out += "</ROW>";
  }
}

// ---------------------------------------------------------------- reading

struct TPlace {
  int line = 0;
  int column = 0;
};

class TReader {
 public:
  // Keeps the UTF-8 text that is parsed, so offsets reported by pugixml can be turned back into
  // lines and columns.
  TReader(std::string text, std::string fileName) : text_(std::move(text)), file_(std::move(fileName)) {}

  TResult<TTable> Read(const std::string& tableName);

 private:
  TPlace PlaceOf(std::ptrdiff_t offset) const;
  tl::unexpected<TFehler> Fail(const std::string& problem, std::ptrdiff_t offset = -1) const;
  TResult<std::shared_ptr<const TFieldList>> ReadFields(pugi::xml_node fieldsNode, int depth);
  TResult<void> ReadRows(pugi::xml_node container, const TFieldList& fields, TTable& table,
                         int depth);
  TResult<TValue> ReadValue(const TFieldDef& field, pugi::xml_attribute attr, pugi::xml_node row);

  std::string text_;
  std::string file_;
  pugi::xml_document doc_;
};

TPlace TReader::PlaceOf(std::ptrdiff_t offset) const {
  TPlace place;
  if (offset < 0) return place;
  const std::size_t end = std::min<std::size_t>(static_cast<std::size_t>(offset), text_.size());
  place.line = 1;
  std::size_t lineStart = 0;
  for (std::size_t i = 0; i < end; ++i) {
    if (text_[i] == '\n') {
      ++place.line;
      lineStart = i + 1;
    }
  }
  place.column = static_cast<int>(Utf8Length(std::string_view(text_).substr(lineStart, end - lineStart))) + 1;
  return place;
}

// Every reading error passes through here. The German message names the file when one was given
// and adds the line and column when known.
tl::unexpected<TFehler> TReader::Fail(const std::string& problem, std::ptrdiff_t offset) const {
  const TPlace place = PlaceOf(offset);
  std::string message = file_.empty()
                            ? "Das Datenpaket kann nicht gelesen werden: " + problem
                            : "Die Datei \"" + file_ + "\" kann nicht gelesen werden: " + problem;
  if (place.line > 0) message += fmt::format(" (Zeile {}, Spalte {})", place.line, place.column);
  message += '.';
  return Fehler(TFehlerKind::Syntax, std::move(message), file_, place.line, place.column);
}

// Turns pugixml's parse status into a German reason; unlisted statuses share the generic text.
std::string ParseProblem(pugi::xml_parse_status status) {
  switch (status) {
    case pugi::status_no_document_element:
      return "Es wurden keine XML-Daten gefunden";
    case pugi::status_end_element_mismatch:
      return "Das XML ist unvollständig oder ein Element ist nicht richtig geschlossen";
    case pugi::status_out_of_memory:
      return "Der Speicher reicht nicht aus";
    default:
      return "Der Inhalt ist kein gültiges XML oder bricht vorzeitig ab";
  }
}

// Requires a DATAPACKET root with METADATA/FIELDS, builds the table on the parsed field list and
// fills it from ROWDATA when present; a packet without ROWDATA gives an empty table. The cursor
// ends on the first row.
TResult<TTable> TReader::Read(const std::string& tableName) {
  const pugi::xml_parse_result parsed =
      doc_.load_buffer(text_.data(), text_.size(), pugi::parse_default, pugi::encoding_utf8);
  if (!parsed) return Fail(ParseProblem(parsed.status), parsed.offset);
  const pugi::xml_node root = doc_.document_element();
  if (std::strcmp(root.name(), "DATAPACKET") != 0) {
    return Fail(fmt::format("Das Wurzelelement heißt \"{}\" statt \"DATAPACKET\"; es ist kein Datenpaket",
                            root.name()),
                root.offset_debug());
  }
  // child() on a missing node yields a null node, so a missing METADATA also ends up in the FIELDS
  // check below.
  const pugi::xml_node fieldsNode = root.child("METADATA").child("FIELDS");
  if (!fieldsNode) return Fail("Die Feldbeschreibung (METADATA/FIELDS) fehlt", root.offset_debug());
  auto fields = ReadFields(fieldsNode, 0);
  if (!fields) return tl::unexpected(fields.error());
  TTable table(tableName, *fields);
  if (const pugi::xml_node rowData = root.child("ROWDATA")) {
    if (auto rows = ReadRows(rowData, **fields, table, 0); !rows) return tl::unexpected(rows.error());
  }
  table.First();
  return table;
}

// Reads one FIELDS level; depth counts the nesting and stops the recursion beyond kMaxNesting.
// Names must be non-empty and unique within the level, compared exactly, and each packet type maps
// onto one of the table's types.
TResult<std::shared_ptr<const TFieldList>> TReader::ReadFields(pugi::xml_node fieldsNode,
                                                                int depth) {
  if (depth > kMaxNesting) return Fail("Die Tabellen sind zu tief verschachtelt", fieldsNode.offset_debug());
  auto fields = std::make_shared<TFieldList>();
  for (pugi::xml_node node : fieldsNode.children("FIELD")) {
    TFieldDef def;
    def.name = node.attribute("attrname").value();
    if (def.name.empty()) return Fail("Ein Feld hat keinen Namen (attrname)", node.offset_debug());
    for (const TFieldDef& other : *fields) {
      if (other.name == def.name) {
        return Fail(fmt::format("Das Feld \"{}\" ist doppelt beschrieben", def.name),
                    node.offset_debug());
      }
    }
    const std::string type = node.attribute("fieldtype").value();
    if (type == "string" || type == "string.uni") {
      def.type = TFieldType::String;
      const auto width = ParseInteger(node.attribute("WIDTH").value());
      // A WIDTH that is missing, unparsable, not positive or above 1 << 20 (1048576) becomes 0.
      def.width = width && *width > 0 && *width <= 1 << 20 ? static_cast<int>(*width) : 0;
    } else if (type == "i4" || type == "i2" || type == "i1" || type == "ui4" || type == "ui2" ||
               type == "ui1") {
      def.type = TFieldType::Integer;
    } else if (type == "r8" || type == "r4" || type == "fixed" || type == "fixedFMT" ||
               type == "i8") {
      // i8 lands here as well, so 64-bit integers are held as doubles because the integer type has
      // 32 bits.
      def.type = TFieldType::Float;
    } else if (type == "boolean") {
      def.type = TFieldType::Boolean;
    } else if (type == "date" || type == "dateTime") {
      def.type = TFieldType::Date;
    } else if (type == "bin.hex") {
      def.type = TFieldType::Memo;
    } else if (type == "nested") {
      def.type = TFieldType::Nested;
      // A nested FIELD without a FIELDS child gets an empty list, since a null node has no
      // children.
      auto nested = ReadFields(node.child("FIELDS"), depth + 1);
      if (!nested) return tl::unexpected(nested.error());
      def.nestedFields = std::move(*nested);
    } else {
      return Fail(fmt::format("Das Feld \"{}\" hat den unbekannten Typ \"{}\"", def.name, type),
                  node.offset_debug());
    }
    fields->push_back(std::move(def));
  }
  return std::shared_ptr<const TFieldList>(std::move(fields));
}

// Converts one attribute text to a value of the field's type; text that does not fit is an error
// pointing at the row element.
TResult<TValue> TReader::ReadValue(const TFieldDef& field, pugi::xml_attribute attr,
                                   pugi::xml_node row) {
  const std::string_view text = attr.value();
  const auto bad = [&](const char* what) {
    return Fail(fmt::format("Der Wert \"{}\" des Feldes \"{}\" ist {}", text, field.name, what),
                row.offset_debug());
  };
  switch (field.type) {
    case TFieldType::Integer: {
      const auto value = ParseInteger(text);
      // Numbers outside the int32 range are refused, e.g. "2147483648".
      if (!value || *value < std::numeric_limits<int32_t>::min() ||
          *value > std::numeric_limits<int32_t>::max()) {
        return bad("keine ganze Zahl");
      }
      return TValue(static_cast<int32_t>(*value));
    }
    case TFieldType::Float: {
      // Non-finite floats use these exact spellings; all other numbers are parsed with a decimal
      // point.
      if (text == "NAN") return TValue(std::numeric_limits<double>::quiet_NaN());
      if (text == "INF") return TValue(std::numeric_limits<double>::infinity());
      if (text == "-INF") return TValue(-std::numeric_limits<double>::infinity());
      const auto value = ParseNumber(text, '.');
      if (!value) return bad("keine Zahl");
      return TValue(*value);
    }
    case TFieldType::Boolean: {
      std::string upper(text);
      // ASCII-only upper-casing, so "true" and "True" are accepted too.
      for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
      if (upper == "TRUE") return TValue(true);
      if (upper == "FALSE") return TValue(false);
      return bad("kein Wahrheitswert (TRUE oder FALSE)");
    }
    case TFieldType::Date: {
      // Eight digits year, month, day; a date-time carries more after them.
      bool digits = text.size() >= 8;
      for (std::size_t i = 0; digits && i < 8; ++i) digits = text[i] >= '0' && text[i] <= '9';
      // Only the first eight digits are read. A longer text must continue with 'T', so a date-time
      // keeps its date and drops the time; TDatum::IsValid then decides whether the numbers form a
      // date.
      if (!digits || (text.size() > 8 && text[8] != 'T')) return bad("kein Datum (JJJJMMTT)");
      const auto number = [&](std::size_t from, std::size_t count) {
        int n = 0;
        for (std::size_t i = from; i < from + count; ++i) n = n * 10 + (text[i] - '0');
        return n;
      };
      const TDatum date{number(0, 4), number(4, 2), number(6, 2)};
      if (!date.IsValid()) return bad("kein gültiges Datum");
      return TValue(date);
    }
    case TFieldType::String:
    case TFieldType::Memo:
      // An empty string or memo reads as the empty value, which matches WriteRows leaving empty
      // strings out.
      if (text.empty()) return TValue{};
      return TValue(std::string(text));
    case TFieldType::Nested:
      break;
  }
  // Nested fields are filled by ReadRows and yield the empty value here.
  return TValue{};
}

// Builds one record per ROW child, and fields without an attribute stay empty. Records enter
// through AppendRow, so no new-record handler, range check or width cut runs.
TResult<void> TReader::ReadRows(pugi::xml_node container, const TFieldList& fields, TTable& table,
                                int depth) {
  if (depth > kMaxNesting) return Fail("Die Tabellen sind zu tief verschachtelt", container.offset_debug());
  for (pugi::xml_node row : container.children("ROW")) {
    TRecord record;
    record.values.resize(fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
      const TFieldDef& field = fields[i];
      if (field.type == TFieldType::Nested) {
        // Every nested field gets its own table, even without a child element, so the record
        // always holds a TNested with the field's list.
        TNested nested(field.nestedFields);
        if (const pugi::xml_node child = row.child(field.name.c_str())) {
          auto rows = ReadRows(child, *field.nestedFields, nested.Table(), depth + 1);
          if (!rows) return rows;
          // Puts the nested table's cursor on its first row, as Read does for the outer table.
          nested.Table().First();
        }
        record.values[i] = std::move(nested);
        continue;
      }
      const pugi::xml_attribute attr = row.attribute(field.name.c_str());
      if (!attr) continue;
      auto value = ReadValue(field, attr, row);
      if (!value) return tl::unexpected(value.error());
      record.values[i] = std::move(*value);
    }
    table.AppendRow(std::move(record));
  }
  return {};
}

// True when the declaration at the start names UTF-8 as the encoding.
bool DeclaresUtf8(std::string_view bytes) {
  // Looks only at a declaration starting at byte 0, lower-cased, and accepts either quote style.
  // When "?>" is missing, it searches the first 200 bytes.
  if (bytes.substr(0, 5) != "<?xml") return false;
  const std::size_t end = bytes.find("?>");
  std::string decl(bytes.substr(0, end == std::string_view::npos ? 200 : end));
  for (char& c : decl) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return decl.find("encoding=\"utf-8\"") != std::string::npos ||
         decl.find("encoding='utf-8'") != std::string::npos;
}

}  // namespace

// Writes a packet with an empty PARAMS element.
std::string WritePacket(const TTable& table) { return WritePacket(table, {}); }

std::string WritePacket(const TTable& table, const TPacketParams& params) {
  // The declaration names no encoding, and ReadPacket reads such a packet as Windows-1252, the
  // encoding produced at the end.
  std::string out = "<?xml version=\"1.0\" standalone=\"yes\"?>\r\n<DATAPACKET Version=\"2.0\">";
  out += "<METADATA>";
  WriteFields(out, table.Fields());
  out += "<PARAMS";
  for (const auto& [name, value] : params) {
    out += " " + name + "=\"";
    AppendEscaped(out, value);
    out += "\"";
  }
  out += "/></METADATA><ROWDATA>";
  WriteRows(out, table);
  out += "</ROWDATA></DATAPACKET>\r\n";
  // Everything not representable was written as a character reference above.
  return Utf8ToCp1252(out);
}

std::string ReadPacketParam(std::string_view bytes, std::string_view name) {
  // The packet's own PARAMS closes the METADATA (nested fields have theirs further up).
  const std::size_t metadataEnd = bytes.find("</METADATA>");
  if (metadataEnd == std::string_view::npos) return {};
  const std::size_t params = bytes.rfind("<PARAMS", metadataEnd);
  if (params == std::string_view::npos) return {};
  const std::size_t close = bytes.find('>', params);
  if (close == std::string_view::npos) return {};
  const std::string_view element = bytes.substr(params, close - params);
  std::string key = " ";
  key.append(name).append("=\"");
  const std::size_t at = element.find(key);
  if (at == std::string_view::npos) return {};
  const std::size_t begin = at + key.size();
  const std::size_t end = element.find('"', begin);
  if (end == std::string_view::npos) return {};
  return std::string(element.substr(begin, end - begin));
}

TResult<TTable> ReadPacket(std::string_view bytes, const std::string& fileName,
                           const std::string& tableName) {
  std::string text;
  // A UTF-8 byte order mark is dropped and the rest taken as UTF-8. A declared UTF-8 encoding
  // keeps the bytes as they are, and anything else is converted from Windows-1252.
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
    text = std::string(bytes.substr(3));
  } else if (DeclaresUtf8(bytes)) {
    text = std::string(bytes);
  } else {
    text = Cp1252ToUtf8(bytes);
  }
  TReader reader(std::move(text), fileName);
  return reader.Read(tableName);
}

TResult<void> WritePacketFile(const TTable& table, const std::string& path) {
  // The file is written through WriteFileAtomically with the text WritePacket produces.
  return WriteFileAtomically(path, WritePacket(table));
}

TResult<TTable> ReadPacketFile(const std::string& path, const std::string& tableName) {
  auto bytes = ReadWholeFile(path);
  if (!bytes) return tl::unexpected(bytes.error());
  auto table = ReadPacket(*bytes, path, tableName);
  // Only a successful read records the path as the table's file name.
  if (table) table->fileName = path;
  return table;
}

// Reads into a separate table first, so a read error leaves target untouched. After that, target's
// rows are replaced, and target keeps its own fields; its new-record handler fills the fields the
// file lacks.
TResult<void> LoadPacketFileInto(TTable& target, const std::string& path) {
  auto source = ReadPacketFile(path);
  if (!source) return tl::unexpected(source.error());
  target.Clear();
  AppendRowsByName(*source, target);
  target.fileName = path;
  target.First();
  return {};
}

}  // namespace lomira
