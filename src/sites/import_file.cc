#include "sites/import_file.h"

#include "platform/cp437.h"
#include "sites/file_name_kind.h"

namespace sites {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

std::string_view WithoutBom(std::string_view bytes) {
  if (bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom) bytes.remove_prefix(kUtf8Bom.size());
  return bytes;
}

}  // namespace

ImportFileKind KindOfImportFile(std::string_view file_name) {
  if (IsCsvName(file_name)) return ImportFileKind::kCsv;
  if (IsHtmlName(file_name)) return ImportFileKind::kBookmarks;
  return ImportFileKind::kText;
}

ImportFileReader::ImportFileReader(std::string_view file_name, std::string_view bytes) {
  switch (KindOfImportFile(file_name)) {
    case ImportFileKind::kText: {
      // The mark is only looked for when the text is UTF-8: a CP437 file
      // may well start with those three bytes (a line drawing).
      const TextShape shape = DetectTextShape(bytes);
      reader_.emplace<ImportReader>(shape.utf8 ? WithoutBom(bytes) : bytes, shape);
      return;
    }
    case ImportFileKind::kCsv: {
      const CsvSiteReader& csv = reader_.emplace<CsvSiteReader>(WithoutBom(bytes));
      if (!csv.header_known()) {
        refusal_ = {"Unknown CSV header in " + platform::FileNameForDisplay(file_name),
                    std::string("Needed: ") + kCsvColumnsNeeded + ";", kCsvColumnsAlsoRead};
      }
      return;
    }
    case ImportFileKind::kBookmarks:
      if (!IsBookmarkFile(WithoutBom(bytes))) {
        refusal_ = {platform::FileNameForDisplay(file_name) + " is not a bookmarks file",
                    "HTML files are read as a browser's bookmarks export"};
        return;
      }
      reader_.emplace<BookmarkReader>(WithoutBom(bytes));
      return;
  }
}

std::optional<SiteRecord> ImportFileReader::NextSite() {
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
