// Random passwords and passphrases. Every choice is a uniform draw from the
// system's source of randomness through libsodium (randombytes_uniform, so
// no modulo bias): a password is `length` characters each drawn from the
// union of the chosen classes; a passphrase is `words` words drawn from a
// word list, joined by '-'. Every character is printable ASCII, so a DOS
// field (CP437) holds it as typed.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "sites/password_buffer.h"

namespace sites {

inline constexpr int kMaxGeneratedLength = 1024;
inline constexpr int kMaxGeneratedWords = 64;

struct GeneratorOptions {
  int length = 15;  // characters of a password
  bool upper = true;
  bool lower = true;
  bool digits = true;
  bool symbols = true;
  // Leaves out 0 O o 1 l I |, which read alike in many fonts.
  bool no_lookalikes = false;
  int words = 0;  // above 0: a passphrase of this many words instead
};

// The characters a password may hold under these options, in ASCII order;
// empty when no class is left.
std::string GeneratorAlphabet(const GeneratorOptions& options);

// Why these options cannot make a password ("no character class is left",
// "no word list", ...), or nothing when they can. `word_list` is the list a
// passphrase draws from (null: none); a passphrase must fit `max_length`
// bytes (0: no limit) with words of at least one letter.
std::optional<std::string> GeneratorProblem(const GeneratorOptions& options,
                                            const std::vector<std::string>* word_list,
                                            int max_length);

// A fresh draw; empty when GeneratorProblem names a problem. A passphrase
// that must fit `max_length` draws only from the words short enough that
// any choice fits (every word equally likely among them).
PasswordBuffer GeneratePassword(const GeneratorOptions& options,
                                const std::vector<std::string>* word_list, int max_length);
// The same into `out`, whose locked memory is reused when it is large
// enough (a form drawing one candidate per key); false, with `out` empty,
// when nothing could be made.
bool GeneratePasswordInto(const GeneratorOptions& options,
                          const std::vector<std::string>* word_list, int max_length,
                          PasswordBuffer& out);

// log2 of the number of equally likely results of a draw: what the options
// give an attacker who knows them.
double DrawBits(const GeneratorOptions& options, const std::vector<std::string>* word_list,
                int max_length);

}  // namespace sites
