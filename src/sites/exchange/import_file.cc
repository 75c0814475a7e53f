/*
 * Settles how an import file's bytes are to be read, then hands out its sites through one of three
 * readers. The constructor fixes the text, its kind and whether the reading is still open; Start
 * builds the matching reader in a variant, and the other calls are passed on to it. The readers
 * work on a view of the bytes held here. Until Start succeeds the variant is empty, and the calls
 * give empty results.
 */
#include "sites/exchange/import_file.h"

#include <utility>

#include "platform/cp437.h"
#include "sites/exchange/utf16_text.h"

namespace sites {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr char kEndOfFile = '\x1A';

// Without a Ctrl-Z, find gives npos and the whole text is returned.
std::string_view BeforeEndOfFile(std::string_view bytes) {
  return bytes.substr(0, bytes.find(kEndOfFile));
}

// NUL bytes, or a first block with no line end that is longer than any
// line: a program, a picture, an archive, not lines of text. The whole
// block counts, past a Ctrl-Z too: a picture's header may hold one early.
bool LooksLikeText(std::string_view text) {
  const std::string_view block = text.substr(0, ImportFileReader::kTextBlock);
  if (block.find('\0') != std::string_view::npos) return false;
  // Empty text passes, so an empty file counts as text without sites.
  return block.size() <= ImportFileReader::kLongestLine ||
         block.find_first_of("\r\n") != std::string_view::npos;
}

}  // namespace

ImportFileReader::ImportFileReader(std::string_view file_name, std::string bytes, bool utf8_setting)
    : name_(file_name), bytes_(std::move(bytes)) {
  text_ = bytes_;
  // Must come before the NUL test, since UTF-16 holds a NUL byte for every ASCII character.
  if (std::optional<std::string> utf8 = Utf16AsUtf8(bytes_)) {
    bytes_ = std::move(*utf8);
    // The view taken above pointed into the old bytes, so it is taken again.
    text_ = bytes_;
    marked_utf8_ = true;
  } else if (text_.starts_with(kUtf8Bom) && platform::IsMultiByteUtf8(BeforeEndOfFile(text_))) {
    // Only a mark on valid UTF-8 is one: a CP437 file may well start with
    // those three bytes (a line drawing).
    text_.remove_prefix(kUtf8Bom.size());
    marked_utf8_ = true;
  }
  is_text_ = LooksLikeText(text_);
  if (!is_text_) return;
  if (IsBookmarkFile(text_)) {
    kind_ = ImportFileKind::kBookmarks;
    return;
  }
  if (HasKnownCsvHeader(text_)) kind_ = ImportFileKind::kCsv;
  shape_ = DetectTextShape(text_);
  if (marked_utf8_) {
    shape_.utf8 = true;
  } else if (shape_.utf8 && !shape_.lf_lines && !utf8_setting) {
    // For example, a CR LF file holding the bytes C3 A9 gets here, unless the setting already says
    // UTF-8.
    open_reading_ = true;
  }
}

void ImportFileReader::Start(TextReading reading) {
  if (!is_text_) return;
  // The open flag stays set, so a later Start can choose again.
  if (open_reading_) shape_.utf8 = reading == TextReading::kUtf8;
  refusal_.clear();
  // The pointer leads into the reader held by the variant, which the next emplace destroys.
  fields_ = nullptr;
  switch (kind_) {
    case ImportFileKind::kText:
      fields_ = &reader_.emplace<ImportReader>(text_, shape_).fields();
      return;
    case ImportFileKind::kCsv: {
      const CsvSiteReader& csv = reader_.emplace<CsvSiteReader>(text_, shape_.utf8);
      fields_ = &csv.fields();
      if (const int line = csv.unclosed_quote_line(); line > 0) {
        refusal_ = {platform::FileNameForDisplay(name_) + ": a quote opened on line " +
                        std::to_string(line) + " is never closed,",
                    "so its rows cannot be told apart. Nothing was imported."};
        // Destroys the reader that csv refers to, so the line number had to be used first, and no
        // site can be read after a refusal.
        reader_.emplace<std::monostate>();
        fields_ = nullptr;
      }
      return;
    }
    case ImportFileKind::kBookmarks:
      fields_ = &reader_.emplace<BookmarkReader>(text_).fields();
      return;
  }
}

std::optional<SiteRecord> ImportFileReader::NextSite() {
  // The empty state has no NextSite to call, so it is sorted out at compile time.
  return std::visit(
      [](auto& reader) -> std::optional<SiteRecord> {
        if constexpr (std::is_same_v<std::decay_t<decltype(reader)>, std::monostate>) {
          return std::nullopt;
        } else {
          return reader.NextSite();
        }
      },
      reader_);
}

std::optional<LongSite> ImportFileReader::NextLongSite() {
  return std::visit(
      [](auto& reader) -> std::optional<LongSite> {
        if constexpr (std::is_same_v<std::decay_t<decltype(reader)>, std::monostate>) {
          return std::nullopt;
        } else {
          return reader.NextLongSite();
        }
      },
      reader_);
}

FieldMisfits ImportFileReader::last_misfits() const {
  return fields_ ? fields_->last_misfits() : FieldMisfits{};
}

std::string ImportFileReader::LastName(const SiteRecord& site) const {
  return fields_ ? fields_->LastName(site) : std::string();
}

// Counts belong to the current reader; starting again replaces it, and a second pass does not add
// to the first.
ImportTally ImportFileReader::tally() const {
  return std::visit(
      [](const auto& reader) -> ImportTally {
        if constexpr (std::is_same_v<std::decay_t<decltype(reader)>, std::monostate>) {
          return {};
        } else {
          return reader.tally();
        }
      },
      reader_);
}

}  // namespace sites
