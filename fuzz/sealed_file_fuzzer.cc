// Encrypted data files: the header reader and the opening code on files of
// arbitrary bytes, and on real sealed files with one byte changed or cut
// short. The first input byte picks the case:
//   0  the rest is the file as it lies on disk;
//   1  the rest is the records of a sealed file, which must open, read back
//      as written, take a changed record and open again on the new table;
//   2  as 1, then the byte at the position given by the next two input
//      bytes is changed (or, with the top bit set, the file is cut there):
//      the file must be refused.
// In every case a refused file is left byte for byte as it was, and a file
// that starts with the magic is never taken for a plain data file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "data_file_check.h"
#include "fuzz_check.h"
#include "platform/sealed_file.h"
#include "platform/sealed_format.h"
#include "platform/secure_memory.h"
#include "sites/data_file.h"
#include "sites/site_state.h"

namespace {

using platform::ErrorKind;
using platform::SealedFile;
using platform::SecureBytes;
using platform::Status;

constexpr size_t kRecord = 192;
constexpr size_t kMaxRecords = 8;  // enough for every path; keeps a run short

// libsodium's least key settings, and a ceiling low enough that a header of
// random bytes cannot make one run slow.
platform::SealPolicy FuzzPolicy() {
  platform::SealPolicy policy = platform::SealPolicy::Quick();
  policy.max_ops = 3;
  policy.max_memory = 1024 * 1024;
  return policy;
}

SecureBytes Secret(std::string_view text) {
  SecureBytes secret(text.size());
  if (!text.empty()) std::memcpy(secret.data(), text.data(), text.size());
  return secret;
}

std::string Path() { return data_file_check::Folder() + "/SEALED.DAT"; }

std::string OnDisk() {
  bool exists = false;
  std::string bytes = data_file_check::ReadFile(Path(), &exists);
  FUZZ_CHECK(exists);
  return bytes;
}

std::string ReadAll(SealedFile& file) {
  std::string records(file.Length(), '\0');
  if (!records.empty()) {
    FUZZ_CHECK(file.ReadRecords(1, records.size() / kRecord, records).ok());
  }
  return records;
}

// Opening either way must refuse the file and leave it as it was.
void ExpectRefused(const std::string& bytes, std::string_view passphrase) {
  {
    SealedFile file(FuzzPolicy());
    Status status = file.Open(Path());
    if (status.ok()) status = file.Unseal(Secret(passphrase));
    FUZZ_CHECK(!status.ok());
    FUZZ_CHECK(!file.unsealed());
    FUZZ_CHECK(status.kind() == ErrorKind::kRefused ||
               status.kind() == ErrorKind::kWrongPassphrase);
    FUZZ_CHECK(!status.message().empty());
  }
  FUZZ_CHECK(OnDisk() == bytes);
}

// A file of any bytes: a sealed one is either refused or, with a header the
// reader accepts, described exactly by that header.
void RawFile(std::string_view input) {
  const std::string bytes(input);
  data_file_check::WriteFile(Path(), bytes, bytes.size());
  const bool magic = platform::FileLooksSealed(Path());
  {
    SealedFile file(FuzzPolicy());
    const Status opened = file.Open(Path());
    FUZZ_CHECK(opened.ok() || opened.kind() == ErrorKind::kRefused);
    FUZZ_CHECK(!opened.ok() || magic);
    if (opened.ok()) {
      // A version 1 header is the first 64 bytes of the encoding.
      const auto header = platform::EncodeSealHeader(file.header());
      FUZZ_CHECK(std::memcmp(header.data(), bytes.data(), file.header().size()) == 0);
      FUZZ_CHECK(file.header().size() + file.Length() + platform::kSealTagSize == bytes.size());
      // The payload is of any length: which layout it holds shows once it
      // is decrypted.
      // No one forges a tag by chance.
      FUZZ_CHECK(file.Unseal(Secret("fuzz")).kind() == ErrorKind::kWrongPassphrase);
      FUZZ_CHECK(!file.ReadRecords(1, 1, std::span<char>()).ok());
    }
  }
  FUZZ_CHECK(OnDisk() == bytes);
  if (!magic) return;
  // The plain store must not take it for records.
  sites::SiteState state;
  state.data_file_name = Path();
  FUZZ_CHECK(sites::ReopenDataFile(state).kind() == ErrorKind::kSealed);
  FUZZ_CHECK(!state.data_file->is_open());
  FUZZ_CHECK(OnDisk() == bytes);
}

std::string RecordsFrom(std::string_view input) {
  std::string records(input.substr(0, kMaxRecords * kRecord));
  records.resize((records.size() + kRecord - 1) / kRecord * kRecord, ' ');
  return records;
}

std::string SealedFileOf(const std::string& records, std::string_view passphrase) {
  std::vector<uint8_t> image;
  const auto* start = reinterpret_cast<const uint8_t*>(records.data());
  FUZZ_CHECK(
      platform::SealNewFile({start, records.size()}, Secret(passphrase), FuzzPolicy(), &image)
          .ok());
  return std::string(image.begin(), image.end());
}

void GoodFile(std::string_view input) {
  const std::string records = RecordsFrom(input);
  const std::string bytes = SealedFileOf(records, "good");
  data_file_check::WriteFile(Path(), bytes, bytes.size());
  ExpectRefused(bytes, "bad");
  std::string changed = records;
  {
    SealedFile file(FuzzPolicy());
    FUZZ_CHECK(file.Open(Path()).ok());
    FUZZ_CHECK(file.Unseal(Secret("good")).ok());
    FUZZ_CHECK(ReadAll(file) == records);
    // The last record reversed, or a first one for an empty table.
    std::string record =
        records.empty() ? std::string(kRecord, 'x') : records.substr(records.size() - kRecord);
    std::reverse(record.begin(), record.end());
    const uint64_t n = records.empty() ? 1 : records.size() / kRecord;
    FUZZ_CHECK(file.WriteRecord(n, record).ok());
    changed.replace((n - 1) * kRecord, kRecord, record);
    FUZZ_CHECK(ReadAll(file) == changed);
  }
  const std::string after = OnDisk();
  SealedFile file(FuzzPolicy());
  FUZZ_CHECK(file.Open(Path()).ok());
  FUZZ_CHECK(file.Unseal(Secret("good")).ok());
  FUZZ_CHECK(ReadAll(file) == changed);
  FUZZ_CHECK(std::memcmp(after.data() + 40, bytes.data() + 40, platform::kSealNonceSize) != 0);
}

void DamagedFile(std::string_view input) {
  if (input.size() < 3) return;
  const auto at = static_cast<size_t>(((static_cast<uint8_t>(input[0]) & 0x7F) << 8) |
                                      static_cast<uint8_t>(input[1]));
  const bool cut = (static_cast<uint8_t>(input[0]) & 0x80) != 0;
  const uint8_t flip = static_cast<uint8_t>(input[2]) | 1;  // never 0: a real change
  std::string bytes = SealedFileOf(RecordsFrom(input.substr(3)), "good");
  if (cut) {
    bytes.resize(at % bytes.size());
  } else {
    bytes[at % bytes.size()] = static_cast<char>(bytes[at % bytes.size()] ^ flip);
  }
  data_file_check::WriteFile(Path(), bytes, bytes.size());
  ExpectRefused(bytes, "good");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 3) {
    case 0: RawFile(rest); break;
    case 1: GoodFile(rest); break;
    default: DamagedFile(rest); break;
  }
  return 0;
}
