#include "sites/generator/word_list.h"

#include <unordered_set>

#include "platform/text_files.h"

namespace sites {

namespace {

// wamerican's list is about 1 MB; a larger file is not a word list.
constexpr size_t kMaxWordListBytes = size_t{64} * 1024 * 1024;

bool PlainWord(std::string_view word) {
  if (word.size() < 3 || word.size() > 10) return false;
  for (const char c : word) {
    if (c < 'a' || c > 'z') return false;
  }
  return true;
}

}  // namespace

std::vector<std::string> WordsFromText(std::string_view text) {
  std::vector<std::string> words;
  std::unordered_set<std::string_view> seen;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (PlainWord(line) && seen.insert(line).second) words.emplace_back(line);
  }
  return words;
}

std::string WordListPath(const settings::SettingsFiles& files) {
  std::string path = settings::ReadSetting(files, "General", "WordList");
  return path.empty() ? std::string(kDefaultWordList) : path;
}

std::optional<std::vector<std::string>> LoadWordList(const std::string& path) {
  const std::optional<std::string> text = platform::ReadWholeFile(path, kMaxWordListBytes);
  if (!text) return std::nullopt;
  std::vector<std::string> words = WordsFromText(*text);
  if (words.size() < 2) return std::nullopt;
  return words;
}

}  // namespace sites
