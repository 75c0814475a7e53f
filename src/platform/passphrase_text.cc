#include "platform/passphrase_text.h"

#include <utf8proc.h>

#include <cerrno>
#include <optional>
#include <string>

#include "platform/cp437.h"

namespace platform {
namespace {

constexpr utf8proc_option_t kNfc =
    static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE);

Status TooLong() {
  return Status::Failure(ErrorKind::kSystem, E2BIG,
                         "The passphrase is too long (at most " +
                             std::to_string(kMaxPassphraseBytes) + " bytes of UTF-8)");
}

Status NoMemory() { return Status::FromErrno(ENOMEM, "passphrase"); }

bool SameBytes(const SecureBytes& a, const SecureBytes& b) {
  return a.size() == b.size() && SameSecret(a, b);
}

// The UTF-8 of the characters, in secure memory.
bool EncodeUtf8(std::span<const char32_t> chars, SecureBytes* utf8) {
  if (!utf8->Resize(chars.size() * 4 + 1)) return false;
  size_t used = 0;
  for (char32_t ch : chars) {
    used += static_cast<size_t>(
        utf8proc_encode_char(static_cast<utf8proc_int32_t>(ch), utf8->data() + used));
  }
  return utf8->Resize(used);
}

}  // namespace

Status NormalisePassphrase(std::span<const uint8_t> utf8, SecureBytes* nfc) {
  nfc->Wipe();
  if (utf8.empty()) return Status();
  const auto* text = reinterpret_cast<const utf8proc_uint8_t*>(utf8.data());
  const auto length = static_cast<utf8proc_ssize_t>(utf8.size());
  // The first pass only counts: utf8proc's own NFC would leave the text in
  // ordinary heap memory.
  const utf8proc_ssize_t count =
      utf8proc_decompose_custom(text, length, nullptr, 0, kNfc, nullptr, nullptr);
  if (count < 0) {
    return Status::Failure(ErrorKind::kSystem, EILSEQ, "The passphrase is not UTF-8 text");
  }
  // Each character is decoded into four bytes; the UTF-8 written back over
  // them (and its closing NUL) never needs more.
  SecureBytes work(static_cast<size_t>(count) * sizeof(utf8proc_int32_t) + 1);
  if (work.size() != static_cast<size_t>(count) * sizeof(utf8proc_int32_t) + 1) return NoMemory();
  auto* cells = reinterpret_cast<utf8proc_int32_t*>(work.data());
  if (utf8proc_decompose_custom(text, length, cells, count, kNfc, nullptr, nullptr) != count) {
    return Status::Failure(ErrorKind::kSystem, EILSEQ, "The passphrase is not UTF-8 text");
  }
  const utf8proc_ssize_t bytes = utf8proc_reencode(cells, count, kNfc);
  if (bytes < 0) {
    return Status::Failure(ErrorKind::kSystem, EILSEQ, "The passphrase is not UTF-8 text");
  }
  if (static_cast<size_t>(bytes) > kMaxPassphraseBytes) return TooLong();
  work.Resize(static_cast<size_t>(bytes));
  *nfc = std::move(work);
  return Status();
}

Status PassphraseFromLine(const SecureBytes& line, Passphrase* passphrase) {
  *passphrase = Passphrase{};
  if (line.size() > kMaxPassphraseBytes) return TooLong();
  Status normalised = NormalisePassphrase(line.span(), &passphrase->bytes);
  if (normalised.code() == EILSEQ) {
    // Bytes that are no UTF-8 were a passphrase as they were read before.
    passphrase->valid_utf8 = false;
    passphrase->earlier = CopySecret(line);
    if (passphrase->earlier.size() != line.size()) return NoMemory();
    return Status();
  }
  if (!normalised.ok()) return normalised;
  if (!SameBytes(passphrase->bytes, line)) {
    passphrase->earlier = CopySecret(line);
    if (passphrase->earlier.size() != line.size()) return NoMemory();
  }
  return Status();
}

Status PassphraseFromCharacters(std::span<const char32_t> typed, Passphrase* passphrase) {
  *passphrase = Passphrase{};
  SecureBytes utf8;
  if (!EncodeUtf8(typed, &utf8)) return NoMemory();
  if (Status s = NormalisePassphrase(utf8.span(), &passphrase->bytes); !s.ok()) return s;
  // The form kept CP437 bytes and made UTF-8 of their pictures; characters
  // without a CP437 form could not be typed at all.
  SecureBytes pictures(typed.size() * sizeof(char32_t) + 4);
  if (pictures.size() != typed.size() * sizeof(char32_t) + 4) return NoMemory();
  auto* cells = reinterpret_cast<char32_t*>(pictures.data());
  size_t kept = 0;
  for (char32_t ch : typed) {
    const std::optional<uint8_t> byte =
        ch < 0x80 ? std::optional<uint8_t>(static_cast<uint8_t>(ch)) : UnicodeToCp437(ch);
    if (byte && *byte >= 0x20 && *byte != 0x7F) cells[kept++] = Cp437ToUnicode(*byte);
  }
  SecureBytes earlier;
  if (!EncodeUtf8({cells, kept}, &earlier)) return NoMemory();
  if (!SameBytes(earlier, passphrase->bytes)) passphrase->earlier = std::move(earlier);
  return Status();
}

Status CheckNewPassphrase(const Passphrase& passphrase) {
  if (!passphrase.valid_utf8) {
    return Status::Failure(ErrorKind::kSystem, EILSEQ, "The passphrase is not UTF-8 text");
  }
  if (passphrase.bytes.empty()) {
    return Status::Failure(ErrorKind::kSystem, EINVAL, "The passphrase is empty");
  }
  // What the passphrase form cannot take would lock the file out of it.
  const uint8_t* p = passphrase.bytes.data();
  for (size_t i = 0; i < passphrase.bytes.size(); ++i) {
    const bool c1 =
        p[i] == 0xC2 && i + 1 < passphrase.bytes.size() && p[i + 1] >= 0x80 && p[i + 1] <= 0x9F;
    if (p[i] < 0x20 || p[i] == 0x7F || c1) {
      return Status::Failure(ErrorKind::kSystem, EINVAL,
                             "The passphrase holds a control character (a tab or the like), "
                             "which the passphrase form cannot take");
    }
  }
  return Status();
}

}  // namespace platform
