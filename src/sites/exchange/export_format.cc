#include "sites/exchange/export_format.h"

#include <array>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/cp437.h"
#include "sites/exchange/csv_writer.h"
#include "sites/exchange/file_name_kind.h"

namespace sites {

namespace {

std::string_view LineEnd(const ExportForm& form) {
  return form.text == platform::TextForm::kUtf8 ? "\n" : "\r\n";
}

// Which fields' trimmed texts go out as they are: bit f of `ascii` is set
// when field f is printable ASCII (the same bytes in UTF-8, no line end),
// bit f of `csv` when it is that, holds no comma or quote, and has no space
// at either end (a CSV field then needs no quotes). Found for the whole
// record in one look at its bytes; the other fields take the slow way.
// `csv` is looked for only when `for_csv` asks: the six-line UTF-8 export
// needs only `ascii`.
struct PlainFields {
  uint8_t ascii = 0;
  uint8_t csv = 0;
};

PlainFields FindPlainFields(const SiteRecord& record,
                            const std::array<std::string_view, kFieldCount>& fields, bool for_csv) {
  PlainFields plain;
#if defined(__SSE2__)
  // Bit i of the words is set when byte i is not printable ASCII, and when
  // it is a comma or a quote.
  std::array<uint64_t, 3> other{};
  std::array<uint64_t, 3> comma_or_quote{};
  const auto* base = reinterpret_cast<const char*>(record.bytes.data());
  const __m128i below = _mm_set1_epi8(0x20);
  const __m128i del = _mm_set1_epi8(0x7F);
  const __m128i comma = _mm_set1_epi8(',');
  const __m128i quote = _mm_set1_epi8('"');
  for (size_t chunk = 0; chunk < kRecordSize / 16; ++chunk) {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + 16 * chunk));
    // Signed compares: bytes of 0x80 and above are negative, so below 0x20.
    const __m128i bad = _mm_or_si128(_mm_cmplt_epi8(b, below), _mm_cmpeq_epi8(b, del));
    const auto shift = 16 * (chunk % 4);
    other[chunk / 4] |= static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(bad)))
                        << shift;
    if (!for_csv) continue;
    const __m128i special = _mm_or_si128(_mm_cmpeq_epi8(b, comma), _mm_cmpeq_epi8(b, quote));
    comma_or_quote[chunk / 4] |=
        static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(special))) << shift;
  }
  // Whether any bit of [begin, end) is set in the three words.
  const auto any_in = [](const std::array<uint64_t, 3>& bits, size_t begin, size_t end) {
    for (size_t word = begin / 64; word * 64 < end; ++word) {
      uint64_t w = bits[word];
      if (begin > word * 64) w &= ~uint64_t{0} << (begin - word * 64);
      if (end < word * 64 + 64) w &= (uint64_t{1} << (end - word * 64)) - 1;
      if (w != 0) return true;
    }
    return false;
  };
  // Most sites are printable ASCII from end to end: then only the CSV test
  // needs each field's place.
  const bool all_ascii = (other[0] | other[1] | other[2]) == 0;
  if (all_ascii && !for_csv) {
    plain.ascii = (1u << kFieldCount) - 1;
    return plain;
  }
  for (size_t f = 0; f < kFieldCount; ++f) {
    const std::string_view text = fields[f];
    const auto begin = static_cast<size_t>(kFields[f].offset);
    const size_t end = begin + text.size();
    if (!all_ascii && any_in(other, begin, end)) continue;
    plain.ascii |= static_cast<uint8_t>(1u << f);
    if (for_csv && !text.empty() && text.front() != ' ' && text.back() != ' ' &&
        !any_in(comma_or_quote, begin, end)) {
      plain.csv |= static_cast<uint8_t>(1u << f);
    }
  }
#else
  (void)record;
  (void)fields;
  (void)for_csv;
#endif
  return plain;
}

// Appends the six texts, views into `record`, each with `line_end` after it,
// growing `out` once. A field's bytes go in pieces of 16 where the record
// holds 16 bytes from the field's start on (the pieces may carry bytes past
// the text, which the next text or the final size covers); twelve small
// appends, each with its own room check and copy call, were a third of an
// export's work.
template <class Text>
void AppendFieldLines(const SiteRecord& record,
                      const std::array<std::string_view, kFieldCount>& fields,
                      std::string_view line_end, Text& out) {
  constexpr size_t kPiece = 16;
  size_t total = kFieldCount * line_end.size();
  for (const std::string_view text : fields) total += text.size();
  const size_t at = out.size();
  out.resize(at + total + kPiece);
  char* p = out.data() + at;
  const char* const record_end = reinterpret_cast<const char*>(record.bytes.data()) + kRecordSize;
  for (const std::string_view text : fields) {
    const size_t rounded = (text.size() + kPiece - 1) / kPiece * kPiece;
#if defined(__SSE2__)
    if (static_cast<size_t>(record_end - text.data()) >= rounded) {
      for (size_t i = 0; i < text.size(); i += kPiece) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i)));
      }
    } else {
      std::memcpy(p, text.data(), text.size());
    }
#else
    (void)record_end;
    (void)rounded;
    std::memcpy(p, text.data(), text.size());
#endif
    p += text.size();
    for (const char c : line_end) *p++ = c;
  }
  out.resize(at + total);
}

template <class Text>
void AppendExportSiteTo(const SiteRecord& record, const ExportForm& form, Text& out);
template <class Text>
void AppendExportSiteTo(const LongSiteView& site, const ExportForm& form, Text& out);

}  // namespace

std::string ExportLines(const SiteRecord& record) {
  std::string out;
  AppendExportLines(record, out);
  return out;
}

void AppendExportLines(const SiteRecord& record, std::string& out) {
  AppendFieldLines(record, record.TrimmedFields(), "\r\n", out);
}

void AppendExportLines(const SiteRecord& record, std::pmr::string& out) {
  AppendFieldLines(record, record.TrimmedFields(), "\r\n", out);
}

ExportForm ExportFormFor(std::string_view file_name, platform::TextForm text, Layout sites) {
  return {IsCsvName(file_name) ? ExportLayout::kCsv : ExportLayout::kSixLines, text, sites};
}

std::string ExportHeader(const ExportForm& form, bool starts_file) {
  std::string out;
  if (form.layout == ExportLayout::kCsv && starts_file) {
    // CR LF text is DOS text to the import unless it says otherwise: the
    // byte order mark makes this UTF-8 read back as UTF-8 (spreadsheet
    // programs want it too). LF lines already say so.
    if (form.text == platform::TextForm::kDos) out += "\xEF\xBB\xBF";
    AppendCsvRow({"Title", "URL", "Username", "Password", "Notes", "Group"}, LineEnd(form), out);
  } else if (form.sites == Layout::kLong && form.text == platform::TextForm::kDos && starts_file) {
    out += "\xEF\xBB\xBF";
  }
  return out;
}

void AppendExportSite(const SiteRecord& record, const ExportForm& form, std::string& out) {
  AppendExportSiteTo(record, form, out);
}

void AppendExportSite(const SiteRecord& record, const ExportForm& form, std::pmr::string& out) {
  AppendExportSiteTo(record, form, out);
}

void AppendExportSite(const LongSiteView& site, const ExportForm& form, std::string& out) {
  AppendExportSiteTo(site, form, out);
}

void AppendExportSite(const LongSiteView& site, const ExportForm& form, std::pmr::string& out) {
  AppendExportSiteTo(site, form, out);
}

namespace {

// The columns in the order the header row names them.
constexpr Field kCsvColumns[] = {Field::kSiteName, Field::kAddress, Field::kUsername,
                                 Field::kPassword, Field::kComment, Field::kSiteType};

// A long site's texts are UTF-8 already and hold no line end (no control
// character at all), so they go out as they are.
template <class Text>
void AppendExportSiteTo(const LongSiteView& site, const ExportForm& form, Text& out) {
  if (form.layout == ExportLayout::kCsv) {
    // The six texts lie one after the other in the table's bytes: one look
    // at all of them tells that no field needs quotes for what it holds.
    const std::string_view run = TextsInOneRun(site.fields);
    const bool plain_run = !run.empty() && !HoldsCsvSpecials(run);
    bool first = true;
    for (const Field field : kCsvColumns) {
      if (!first) out += ',';
      first = false;
      if (plain_run) {
        AppendCsvFieldOfPlainRun(site.Text(field), out);
      } else {
        AppendCsvField(site.Text(field), out);
      }
    }
    out += LineEnd(form);
    return;
  }
  for (const std::string_view text : site.fields) {
    out += text;
    out += LineEnd(form);
  }
}

template <class Text>
void AppendExportSiteTo(const SiteRecord& record, const ExportForm& form, Text& out) {
  if (form.layout == ExportLayout::kCsv) {
    const auto fields = record.TrimmedFields();
    const PlainFields plain = FindPlainFields(record, fields, true);
    bool first = true;
    for (const Field field : kCsvColumns) {
      if (!first) out += ',';
      first = false;
      const auto f = static_cast<size_t>(field);
      if (plain.csv & (1u << f)) {
        out += fields[f];
      } else {
        AppendCsvFieldFromCp437(fields[f], out);
      }
    }
    out += LineEnd(form);
    return;
  }
  if (form.text == platform::TextForm::kDos) {
    AppendExportLines(record, out);
    return;
  }
  // Field by field gives the same text as turning the six DOS lines into
  // UTF-8 at once, without making them first: the CR LF after a field never
  // pairs up differently with the field's own bytes.
  const auto fields = record.TrimmedFields();
  const PlainFields plain = FindPlainFields(record, fields, false);
  if (plain.ascii == (1u << kFieldCount) - 1) {
    AppendFieldLines(record, fields, "\n", out);
    return;
  }
  for (size_t f = 0; f < kFieldCount; ++f) {
    if (plain.ascii & (1u << f)) {
      out += fields[f];
    } else {
      platform::AppendInTextForm(fields[f], form.text, out);
    }
    out += '\n';
  }
}

}  // namespace

}  // namespace sites
