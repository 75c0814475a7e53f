#include "sites/generator/password_generator.h"

#include <sodium.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

namespace sites {

namespace {

constexpr std::string_view kLookalikes = "0Oo1lI|";

bool InClass(char c, const GeneratorOptions& options) {
  if (c >= 'A' && c <= 'Z') return options.upper;
  if (c >= 'a' && c <= 'z') return options.lower;
  if (c >= '0' && c <= '9') return options.digits;
  return options.symbols;  // the rest of printable ASCII but the space
}

uint32_t Uniform(size_t bound) { return randombytes_uniform(static_cast<uint32_t>(bound)); }

// The longest word any draw of `words` words may use so that the words and
// the '-' between them fit `max_length`; 0 when no word can.
size_t LongestWord(int words, int max_length) {
  if (max_length <= 0) return SIZE_MAX;
  const int room = max_length - (words - 1);
  return room < words ? 0 : static_cast<size_t>(room / words);
}

size_t UsableWords(const std::vector<std::string>& list, size_t longest) {
  size_t n = 0;
  for (const std::string& word : list) n += word.size() <= longest;
  return n;
}

}  // namespace

std::string GeneratorAlphabet(const GeneratorOptions& options) {
  std::string alphabet;
  for (char c = '!'; c <= '~'; ++c) {
    if (!InClass(c, options)) continue;
    if (options.no_lookalikes && kLookalikes.find(c) != std::string_view::npos) continue;
    alphabet.push_back(c);
  }
  return alphabet;
}

std::optional<std::string> GeneratorProblem(const GeneratorOptions& options,
                                            const std::vector<std::string>* word_list,
                                            int max_length) {
  if (options.words > 0) {
    if (options.words > kMaxGeneratedWords) return "too many words";
    if (!word_list || word_list->empty()) return "no word list";
    if (UsableWords(*word_list, LongestWord(options.words, max_length)) < 2) {
      return "the words do not fit";
    }
    return std::nullopt;
  }
  if (options.length < 1 || options.length > kMaxGeneratedLength) return "a bad length";
  if (max_length > 0 && options.length > max_length) return "longer than the field";
  if (GeneratorAlphabet(options).empty()) return "no character class is left";
  return std::nullopt;
}

PasswordBuffer GeneratePassword(const GeneratorOptions& options,
                                const std::vector<std::string>* word_list, int max_length) {
  PasswordBuffer out;
  GeneratePasswordInto(options, word_list, max_length, out);
  return out;
}

bool GeneratePasswordInto(const GeneratorOptions& options,
                          const std::vector<std::string>* word_list, int max_length,
                          PasswordBuffer& out) {
  if (GeneratorProblem(options, word_list, max_length) || !platform::CryptoReady()) {
    out.Wipe();
    return false;
  }
  if (options.words == 0) {
    const std::string alphabet = GeneratorAlphabet(options);
    if (!out.Resize(static_cast<size_t>(options.length))) return false;
    for (uint8_t& c : out.span()) c = static_cast<uint8_t>(alphabet[Uniform(alphabet.size())]);
    return true;
  }
  // The words short enough, by index, so that each is drawn with the same
  // chance; the indexes are no secret, the choice among them is.
  const size_t longest = LongestWord(options.words, max_length);
  std::vector<const std::string*> usable;
  for (const std::string& word : *word_list) {
    if (word.size() <= longest) usable.push_back(&word);
  }
  PasswordBuffer chosen(static_cast<size_t>(options.words) * sizeof(uint32_t));
  const auto pick = [&chosen](int i) {
    uint32_t index = 0;
    std::memcpy(&index, chosen.data() + i * sizeof index, sizeof index);
    return index;
  };
  size_t total = static_cast<size_t>(options.words - 1);
  for (int i = 0; i < options.words; ++i) {
    const uint32_t index = Uniform(usable.size());
    std::memcpy(chosen.data() + i * sizeof index, &index, sizeof index);
    total += usable[index]->size();
  }
  if (!out.Resize(total)) return false;
  uint8_t* at = out.data();
  for (int i = 0; i < options.words; ++i) {
    if (i > 0) *at++ = '-';
    const std::string& word = *usable[pick(i)];
    at = std::copy(word.begin(), word.end(), at);
  }
  return true;
}

double DrawBits(const GeneratorOptions& options, const std::vector<std::string>* word_list,
                int max_length) {
  if (GeneratorProblem(options, word_list, max_length)) return 0;
  if (options.words == 0) {
    return options.length * std::log2(static_cast<double>(GeneratorAlphabet(options).size()));
  }
  const size_t usable = UsableWords(*word_list, LongestWord(options.words, max_length));
  return options.words * std::log2(static_cast<double>(usable));
}

}  // namespace sites
