// The long-field layout's reader on arbitrary bytes, and the DOS conversion
// on arbitrary records. The first input byte picks the case:
//   even  the rest is a long-field file: it is refused, or every text in it
//         keeps the layout's rules and the table serialises back to exactly
//         the same bytes; turned into DOS records and back, every field that
//         fits comes back as it was (trailing spaces aside, which the DOS
//         padding stands for);
//         held as the program holds it, it is taken or refused as the
//         reader says, and edits in place make the file of the edited table;
//   odd   the rest, padded to whole records, is a DOS table: turned into the
//         long layout it makes a file the reader accepts, and that file
//         turned back gives the records byte for byte; the turn straight
//         into bytes makes the same file but for the ids.
// Either way the rest is also a text for the field check, whose answer on
// normal form C (it asks utf8proc only for texts NFC may change) must be
// the one NFC itself gives.
#include <utf8proc.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory_resource>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "sites/long_layout/held_long_table.h"
#include "sites/long_layout/layout_conversion.h"
#include "sites/long_layout/long_table.h"

namespace {

constexpr size_t kMaxRecords = 16;  // enough for every path; keeps a run short

std::span<const uint8_t> Span(std::string_view bytes) {
  return {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
}

// The table held as the program holds it: the same answer as the reader, and
// edits in place that make the file of the edited table.
void HeldFile(std::string_view input, const sites::LongTable& table,
              const platform::Status& parsed) {
  sites::HeldLongTable held(std::pmr::new_delete_resource());
  const platform::Status taken = held.Take(
      sites::HeldLongTable::Bytes(input.begin(), input.end(), std::pmr::new_delete_resource()),
      input.size(), "F.DAT");
  FUZZ_CHECK(taken.ok() == parsed.ok());
  FUZZ_CHECK(taken.message() == parsed.message());
  if (!taken.ok()) {
    FUZZ_CHECK(held.empty() && held.bytes().empty());
    return;
  }
  FUZZ_CHECK(held.ToTable() == table);
  if (table.sites.empty()) return;
  // The last site in the first's place and the first one dropped from the end.
  sites::LongTable edited = table;
  edited.sites.front() = table.sites.back();
  edited.sites.front().id.fill(0xEE);
  edited.sites.pop_back();
  if (edited.sites.empty()) return;
  held.ReplaceSite(0, edited.sites.front(), nullptr);
  held.RemoveLastSite();
  std::string expected;
  sites::SerializeLongTable(edited, &expected);
  FUZZ_CHECK(std::string_view(reinterpret_cast<const char*>(held.bytes().data()),
                              held.bytes().size()) == expected);
}

void LongFile(std::string_view input) {
  sites::LongTable table;
  const platform::Status parsed = sites::ParseLongTable(Span(input), "F.DAT", &table);
  HeldFile(input, table, parsed);
  if (!parsed.ok()) {
    FUZZ_CHECK(parsed.kind() == platform::ErrorKind::kRefused);
    FUZZ_CHECK(parsed.message().starts_with("F.DAT: "));
    FUZZ_CHECK(table == sites::LongTable());
    return;
  }
  FUZZ_CHECK(sites::HasLongMagic(Span(input)));
  FUZZ_CHECK(table.sites.size() <= sites::kMaxLongSites);
  FUZZ_CHECK(table.tombstones.size() <= sites::kMaxTombstones);
  for (const sites::LongSite& site : table.sites) {
    for (int f = 0; f < sites::kFieldCount; ++f) {
      FUZZ_CHECK(sites::CheckLongText(site.fields[f], sites::kLongFieldLimits[f]) ==
                 sites::TextFault::kFine);
    }
  }
  std::string again;
  sites::SerializeLongTable(table, &again);
  FUZZ_CHECK(again == input);
  FUZZ_CHECK(sites::LongTableSize(table) == input.size());

  std::string records;
  std::vector<sites::DosMisfit> misfits;
  sites::LongTableToDos(table, &records, &misfits);
  FUZZ_CHECK(records.size() == table.sites.size() * sites::kRecordSize);
  sites::LongTable back;
  FUZZ_CHECK(sites::DosTableToLong(Span(records), 0, "F.DAT", &back).ok());
  size_t next_misfit = 0;
  for (size_t i = 0; i < table.sites.size(); ++i) {
    for (const sites::Field field : sites::kAllFields) {
      const bool misfit = next_misfit < misfits.size() && misfits[next_misfit].site == i &&
                          misfits[next_misfit].field == field;
      if (misfit) {
        ++next_misfit;
        continue;
      }
      const std::string& text = table.sites[i].Text(field);
      FUZZ_CHECK(back.sites[i].Text(field) == sites::TrimTrailingSpaces(text));
    }
  }
  FUZZ_CHECK(next_misfit == misfits.size());
}

// NFC of the text as utf8proc makes it, against the field check's answer.
void NfcCheck(std::string_view text) {
  const sites::TextFault fault = sites::CheckLongText(text, text.size());
  if (fault != sites::TextFault::kFine && fault != sites::TextFault::kNotNfc) return;
  utf8proc_uint8_t* composed = nullptr;
  const utf8proc_ssize_t length =
      utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                   static_cast<utf8proc_ssize_t>(text.size()), &composed,
                   static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
  FUZZ_CHECK(length >= 0);
  const bool same = static_cast<size_t>(length) == text.size() &&
                    std::memcmp(composed, text.data(), text.size()) == 0;
  std::free(composed);
  FUZZ_CHECK(same == (fault == sites::TextFault::kFine));
}

void DosTable(std::string_view input) {
  std::string records(input.substr(0, kMaxRecords * sites::kRecordSize));
  records.resize(
      (records.size() + sites::kRecordSize - 1) / sites::kRecordSize * sites::kRecordSize, ' ');
  sites::LongTable table;
  FUZZ_CHECK(sites::DosTableToLong(Span(records), -1, "F.DAT", &table).ok());
  std::string file;
  sites::SerializeLongTable(table, &file);
  sites::LongTable read;
  FUZZ_CHECK(sites::ParseLongTable(Span(file), "F.DAT", &read).ok());
  FUZZ_CHECK(read == table);
  std::string back;
  std::vector<sites::DosMisfit> misfits;
  sites::LongTableToDos(read, &back, &misfits);
  FUZZ_CHECK(misfits.empty());
  FUZZ_CHECK(back == records);
  // Straight into the file's bytes: the same file but for the ids.
  std::string direct;
  FUZZ_CHECK(sites::DosTableToLongBytes(Span(records), -1, "F.DAT", &direct).ok());
  sites::LongTable direct_table;
  FUZZ_CHECK(sites::ParseLongTable(Span(direct), "F.DAT", &direct_table).ok());
  FUZZ_CHECK(direct_table.sites.size() == table.sites.size());
  for (size_t i = 0; i < table.sites.size(); ++i) direct_table.sites[i].id = table.sites[i].id;
  FUZZ_CHECK(direct_table == table);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  NfcCheck(rest);
  if (data[0] % 2 == 0) {
    LongFile(rest);
  } else {
    DosTable(rest);
  }
  return 0;
}
