/*
 * Turns the long-field file of one size into the inputs the benchmarks open and the results they
 * check against. LongTablesOf parses that file once per size, then derives a shuffled file, its
 * sorted counterpart, the export text and the rare-word record numbers from the parsed table. The
 * other public functions build a file or an export from a range of sites, or compare a written
 * file with chosen sites of a table.
 */
#include "bench/long_tables.h"

#include <algorithm>
#include <map>
#include <memory>
#include <span>
#include <utility>

#include "bench/long_layout_bench.h"
#include "bench/site_generator.h"
#include "platform/unicode_text.h"

namespace bench {

namespace {

// The view borrows the string's bytes, so the string must outlive it.
std::span<const uint8_t> Span(const std::string& bytes) {
  return {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
}

// ASCII letters folded, which is all the rare word needs.
bool HoldsRareToken(std::string_view text) {
  // Only the text is folded, so kRareToken must itself be lower case to be found. Bytes of
  // multi-byte UTF-8 characters fall outside A to Z and stay as they are.
  std::string folded(text);
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return folded.find(kRareToken) != std::string::npos;
}

// Fisher-Yates with splitmix64 steps: the same order on every machine.
void Shuffle(std::vector<sites::LongSite>& sites) {
  uint64_t state = 0x53687566666c65ull;
  // With five sites, i runs 5, 4, 3, 2 and z % i picks a slot from 0 to i - 1, so a site may stay
  // put. Tables of no or one site skip the loop.
  for (size_t i = sites.size(); i > 1; --i) {
    uint64_t z = (state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    z ^= z >> 31;
    std::swap(sites[i - 1], sites[static_cast<size_t>(z % i)]);
  }
}

// The layout's order made here the plain way, for the sort's check: by the
// name case-folded without accents, then by its code points (UTF-8 bytes
// compare as they do), sites of one name in the order they stood.
sites::LongTable InLongOrder(sites::LongTable table) {
  std::vector<std::pair<std::string, sites::LongSite>> keyed;
  for (sites::LongSite& site : table.sites) {
    // The key is computed first because the next line moves the site away.
    std::string fold = platform::CaseFold(site.Text(sites::Field::kSiteName), true);
    keyed.emplace_back(std::move(fold), std::move(site));
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first < b.first;
    return a.second.Text(sites::Field::kSiteName) < b.second.Text(sites::Field::kSiteName);
  });
  table.sites.clear();
  for (auto& [fold, site] : keyed) table.sites.push_back(std::move(site));
  return table;
}

}  // namespace

std::string LongFileOfSites(const sites::LongTable& table, size_t first, size_t count) {
  sites::LongTable part;
  // The range is not checked: first + count must not exceed the number of sites.
  part.sites.assign(table.sites.begin() + static_cast<std::ptrdiff_t>(first),
                    table.sites.begin() + static_cast<std::ptrdiff_t>(first + count));
  std::string file;
  sites::SerializeLongTable(part, &file);
  return file;
}

std::string LongExportText(const sites::LongTable& table, size_t first, size_t count) {
  // An empty range gives an empty text, without even the byte order mark.
  std::string text = count > 0 ? "\xEF\xBB\xBF" : "";
  for (size_t i = first; i < first + count; ++i) {
    for (const std::string& field : table.sites[i].fields) {
      text += field;
      text += "\r\n";
    }
  }
  return text;
}

std::string LongFileHolds(const std::string& file, const sites::LongTable& table,
                          const std::vector<size_t>& from, size_t tombstones) {
  sites::LongTable back;
  if (!sites::ParseLongTable(Span(file), "bench", &back).ok()) {
    return "the data file does not read as a long-field file";
  }
  if (back.sites.size() != from.size()) {
    return "the file holds " + std::to_string(back.sites.size()) + " sites, not " +
           std::to_string(from.size());
  }
  // The count check above keeps back.sites[i] in range; the entries of `from` must be valid
  // indexes into table.sites.
  for (size_t i = 0; i < from.size(); ++i) {
    if (back.sites[i].fields != table.sites[from[i]].fields) {
      return "site " + std::to_string(i + 1) + " is not the one expected";
    }
  }
  if (back.tombstones.size() != tombstones) {
    return "the file keeps " + std::to_string(back.tombstones.size()) + " tombstones, not " +
           std::to_string(tombstones);
  }
  return {};
}

const LongTables& LongTablesOf(int count) {
  static std::map<int, std::unique_ptr<LongTables>> made;
  std::unique_ptr<LongTables>& slot = made[count];
  if (slot) return *slot;
  slot = std::make_unique<LongTables>();
  LongTables& t = *slot;
  t.count = count;
  if (!sites::ParseLongTable(Span(LongFileOf(count)), "bench", &t.table).ok()) return t;
  // A copy is shuffled, since the export and the record numbers below follow the order of t.table.
  sites::LongTable shuffled = t.table;
  Shuffle(shuffled.sites);
  sites::SerializeLongTable(shuffled, &t.shuffled_file);
  // Sorted from the shuffled sites, so those with equal names keep the shuffled file's order.
  sites::SerializeLongTable(InLongOrder(shuffled), &t.sorted_file);
  t.export_text = LongExportText(t.table, 0, t.table.sites.size());
  for (size_t i = 0; i < t.table.sites.size(); ++i) {
    const auto& fields = t.table.sites[i].fields;
    // A site is numbered once however many of its fields match, and the numbers come out
    // ascending.
    if (std::any_of(fields.begin(), fields.end(), HoldsRareToken)) {
      t.rare_token_numbers.push_back(static_cast<int>(i) + 1);
    }
  }
  return t;
}

}  // namespace bench
