// The generator's draws: what they may hold, how long they are, and that
// every allowed character comes up equally often.
#include "sites/generator/password_generator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "sites/generator/word_list.h"

namespace sites {
namespace {

std::string Draw(const GeneratorOptions& options, const std::vector<std::string>* words = nullptr,
                 int max_length = 0) {
  const PasswordBuffer password = GeneratePassword(options, words, max_length);
  return std::string(password.view());
}

GeneratorOptions Chars(int length, bool upper, bool lower, bool digits, bool symbols,
                       bool no_lookalikes = false) {
  GeneratorOptions o;
  o.length = length;
  o.upper = upper;
  o.lower = lower;
  o.digits = digits;
  o.symbols = symbols;
  o.no_lookalikes = no_lookalikes;
  return o;
}

TEST(PasswordGeneratorTest, DrawsHoldOnlyTheChosenClassesAtTheChosenLength) {
  struct Case {
    const char* what;
    GeneratorOptions options;
    std::string alphabet;
  };
  const std::string upper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  const std::string lower = "abcdefghijklmnopqrstuvwxyz";
  const std::string digits = "0123456789";
  const std::vector<Case> cases = {
      {"digits only", Chars(15, false, false, true, false), digits},
      {"upper and digits without look-alikes", Chars(9, true, false, true, false, true),
       "23456789ABCDEFGHJKLMNPQRSTUVWXYZ"},
      {"lower only", Chars(40, false, true, false, false), lower},
      {"symbols only, look-alikes out", Chars(15, false, false, false, true, true),
       "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{}~"},
      {"everything: printable ASCII but the space", Chars(40, true, true, true, true),
       "!\"#$%&'()*+,-./" + digits + ":;<=>?@" + upper + "[\\]^_`" + lower + "{|}~"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(GeneratorAlphabet(c.options), c.alphabet);
    std::map<char, int> seen;
    for (int i = 0; i < 500; ++i) {
      const std::string p = Draw(c.options);
      ASSERT_EQ(p.size(), static_cast<size_t>(c.options.length));
      for (const char ch : p) {
        ASSERT_NE(c.alphabet.find(ch), std::string::npos) << "drew " << ch;
        ++seen[ch];
      }
    }
    EXPECT_EQ(seen.size(), c.alphabet.size()) << "every allowed character comes up";
  }
}

// Pearson's chi-square of the character counts against the uniform law.
// With 93 degrees of freedom the statistic exceeds 190 with a chance below
// 1e-8, so a fair draw cannot fail here while a modulo bias (a byte taken
// modulo 94 draws 68 of the characters half as often again as the rest) or
// a character never drawn would.
TEST(PasswordGeneratorTest, CharacterFrequenciesAreUniform) {
  const GeneratorOptions all = Chars(1000, true, true, true, true);
  const std::string alphabet = GeneratorAlphabet(all);
  ASSERT_EQ(alphabet.size(), 94u);
  std::map<char, double> count;
  const int draws = 1000;
  for (int i = 0; i < draws; ++i) {
    for (const char ch : Draw(all)) count[ch] += 1;
  }
  const double expected = draws * 1000.0 / 94.0;
  double chi = 0;
  for (const char ch : alphabet) chi += std::pow(count[ch] - expected, 2) / expected;
  EXPECT_LT(chi, 190.0);
}

TEST(PasswordGeneratorTest, PassphrasesFitTheFieldAndUseEveryShortWordAlike) {
  const std::vector<std::string> words =
      WordsFromText("cat\r\ndog\nDog\nowl\nzebra\nhorse\ncat\nyak's\nemu\n\xc3\xa9t\xc3\xa9\n");
  ASSERT_EQ(words, (std::vector<std::string>{"cat", "dog", "owl", "zebra", "horse", "emu"}));
  GeneratorOptions o;
  o.words = 3;
  // 15 characters: 3 words and two '-' leave 4 letters a word, so only the
  // 3-letter words are drawn, each alike.
  std::map<std::string, int> seen;
  for (int i = 0; i < 2000; ++i) {
    const std::string p = Draw(o, &words, 15);
    ASSERT_EQ(p.size(), 11u) << p;
    ASSERT_EQ(p[3], '-');
    ASSERT_EQ(p[7], '-');
    for (const size_t at : {0u, 4u, 8u}) ++seen[p.substr(at, 3)];
  }
  ASSERT_EQ(seen.size(), 4u);
  for (const auto& [word, n] : seen) EXPECT_NEAR(n, 1500, 250) << word;
  EXPECT_DOUBLE_EQ(DrawBits(o, &words, 15), 3 * std::log2(4.0));
  // Without a limit every word is drawn.
  std::map<std::string, int> any;
  for (int i = 0; i < 500; ++i) {
    const std::string p = Draw(o, &words);
    ++any[p.substr(0, p.find('-'))];
  }
  EXPECT_GE(any.size(), 5u);
}

TEST(PasswordGeneratorTest, ImpossibleAsksGiveNothingAndSayWhy) {
  const std::vector<std::string> words = {"alpha", "bravo"};
  GeneratorOptions none = Chars(10, false, false, false, false);
  GeneratorOptions passphrase;
  passphrase.words = 3;
  struct Case {
    const char* what;
    GeneratorOptions options;
    const std::vector<std::string>* words;
    int max_length;
  };
  const std::vector<Case> cases = {
      {"no class", none, nullptr, 0},
      {"zero length", Chars(0, true, true, true, true), nullptr, 0},
      {"longer than the field", Chars(16, true, true, true, true), nullptr, 15},
      {"words without a list", passphrase, nullptr, 0},
      {"words that cannot fit", passphrase, &words, 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(GeneratorProblem(c.options, c.words, c.max_length).has_value());
    EXPECT_TRUE(GeneratePassword(c.options, c.words, c.max_length).empty());
  }
  EXPECT_EQ(Draw(Chars(15, true, true, true, true), nullptr, 15).size(), 15u);
}

}  // namespace
}  // namespace sites
