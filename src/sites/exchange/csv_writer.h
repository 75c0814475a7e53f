// Writing CSV as RFC 4180 has it: fields separated by commas, a field that
// holds a comma, a double quote, a CR or a LF (or begins or ends with a
// space, which some readers drop) in double quotes with its quotes doubled.
#pragma once

#include <initializer_list>
#include <memory_resource>
#include <string>
#include <string_view>

namespace sites {

// Whether `text` holds a byte that puts a field in quotes wherever it
// stands (a comma, a double quote, a CR or a LF): a run of fields without
// one needs quotes only for a field that begins or ends with a space.
bool HoldsCsvSpecials(std::string_view text);
// A field of a run HoldsCsvSpecials found none in, as AppendCsvField
// writes it.
void AppendCsvFieldOfPlainRun(std::string_view field, std::string& out);
void AppendCsvFieldOfPlainRun(std::string_view field, std::pmr::string& out);

// Each writes into an ordinary string or one in the site memory.
void AppendCsvField(std::string_view field, std::string& out);
void AppendCsvField(std::string_view field, std::pmr::string& out);
// A CP437 field written as the UTF-8 field AppendCsvField writes for its
// text, without making that text first.
void AppendCsvFieldFromCp437(std::string_view cp437_field, std::string& out);
void AppendCsvFieldFromCp437(std::string_view cp437_field, std::pmr::string& out);
// The fields separated by commas, then `line_end`.
void AppendCsvRow(std::initializer_list<std::string_view> fields, std::string_view line_end,
                  std::string& out);
void AppendCsvRow(std::initializer_list<std::string_view> fields, std::string_view line_end,
                  std::pmr::string& out);

}  // namespace sites
