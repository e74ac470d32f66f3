// The XML data-packet form of a table (version 2.0, Windows-1252 on disk), nested tables included.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"
#include "data/table.h"

namespace lomira {

// The packet of a table as bytes in Windows-1252: declaration, DATAPACKET with METADATA
// (one FIELD per field, nested fields with their own FIELDS) and ROWDATA (one ROW per record,
// every non-empty value an attribute, nested rows as child elements). Characters that
// Windows-1252 lacks are written as numeric character references, so nothing is lost.
std::string WritePacket(const TTable& table);

// Named values kept in the packet's PARAMS element (ASCII names), e.g. the run a result table
// belongs to.
using TPacketParams = std::vector<std::pair<std::string, std::string>>;
std::string WritePacket(const TTable& table, const TPacketParams& params);
// The value of one PARAMS attribute as written above; empty when the packet has none.
std::string ReadPacketParam(std::string_view bytes, std::string_view name);

// Reads a packet into a table with the fields the packet declares (rows in file order, the
// first row current). Bytes are taken as Windows-1252 unless the declaration names UTF-8.
// fileName only names the source in messages. Damaged input gives a German message.
TResult<TTable> ReadPacket(std::string_view bytes, const std::string& fileName = {},
                           const std::string& tableName = {});

// WritePacket to a file, replacing it only when the new file is complete.
TResult<void> WritePacketFile(const TTable& table, const std::string& path);
TResult<TTable> ReadPacketFile(const std::string& path, const std::string& tableName = {});

// Replaces target's rows by those of a packet file, matched by field name: fields the file
// lacks keep their new-record values, fields the target lacks are ignored. On error the
// target is left unchanged.
TResult<void> LoadPacketFileInto(TTable& target, const std::string& path);

}  // namespace lomira
