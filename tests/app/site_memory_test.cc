// What the memory of the program holds of an encrypted file's sites after
// the idle lock: a scan of the whole process (its heap, stack and every
// other mapping) after a user sorted, edited, exported, filtered, searched
// and left the program idle, for a password that every site holds.
#include <gtest/gtest.h>
#include <sodium.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/sealed_file.h"
#include "platform/secure_memory.h"
#include "sites/site_record.h"
#include "support/common/memory_scan.h"
#include "support/common/sealed_bytes.h"
#include "support/program_fixture.h"
#include "toolkit/keys.h"

namespace {

using testing_support::FindInMemory;
using testing_support::kTestPassphrase;
using testing_support::MaskedText;
using testing_support::ProgramTest;
using testing_support::WriteBytes;

// "Qz7#kVw!pX9&mR2", masked: the plain bytes exist only in the data file
// the test writes and wherever the program puts them.
const MaskedText kPassword("\x0b\x20\x6d\x79\x31\x0c\x2d\x7b\x2a\x02\x63\x7c\x37\x08\x68");
// "QJ8%LM@TX3WY!K7", masked: a comment in capitals, as the filter's fold
// holds it too.
const MaskedText kComment("\x0b\x10\x62\x7f\x16\x17\x1a\x0e\x02\x69\x0d\x03\x7b\x11\x6d");

constexpr uint32_t kMinute = 1092;  // ticks of 55 ms
constexpr int kSites = 400;

class SiteMemoryTest : public ProgramTest {
 protected:
  // The table made in locked memory and wiped there, so that the test itself
  // leaves no copy of the password behind.
  void WriteSealedSites() {
    platform::SecureBytes table(static_cast<size_t>(kSites) * sites::kRecordSize);
    std::memset(table.data(), ' ', table.size());
    for (int i = 0; i < kSites; ++i) {
      uint8_t* record = table.data() + static_cast<size_t>(i) * sites::kRecordSize;
      const std::string name = "site " + std::to_string((i * 7919) % kSites);
      std::memcpy(record, name.data(), name.size());
      const std::string address = "http://" + std::to_string(i) + ".example";
      std::memcpy(record + 32, address.data(), address.size());
      std::memcpy(record + 107, "me", 2);
      kPassword.Reveal(reinterpret_cast<char*>(record + 122));
      kComment.Reveal(reinterpret_cast<char*>(record + 137));
    }
    platform::SecureBytes passphrase(std::strlen(kTestPassphrase));
    std::memcpy(passphrase.data(), kTestPassphrase, passphrase.size());
    std::vector<uint8_t> image;
    ASSERT_TRUE(
        platform::SealNewFile(table.span(), passphrase, platform::SealPolicy::Quick(), &image)
            .ok());
    WriteBytes(dir.File("SITES.DAT"), std::string(image.begin(), image.end()));
  }
  void TypePassphrase() {
    backend.PushText(kTestPassphrase);
    backend.PushKey(tk::kKeyEnter);
  }
};

TEST_F(SiteMemoryTest, NoCopyOfAPasswordIsLeftAfterTheIdleLock) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer keeps freed blocks aside unwiped and maps terabytes of "
                  "shadow: its process is no picture of the program's memory";
#endif
  WriteSealedSites();
  WriteBytes(dir.File("LINKVLT.INI"), "[General]\r\nLockAfter=1\r\n");
  TypePassphrase();
  backend.PushKey(tk::kKeyEnter);  // the About box
  backend.PushKeys({'s', tk::kKeyEnter});  // sort, and its notice
  backend.PushKeys({'l', tk::kKeyDown, tk::kKeyEnter});  // the second site, viewed
  backend.PushKey('E');  // its name edited and saved
  backend.PushText("x");
  backend.PushKey(tk::kKeyEnter);
  backend.PushKey(tk::kKeyEnter);  // back in the list
  backend.PushKey('/');            // filtered
  backend.PushText("site 1");
  backend.PushKeys({tk::kKeyEnter, tk::kKeyEsc});
  backend.PushKeys({'f', 'p'});  // a search of the passwords
  backend.PushText("kV");
  backend.PushKeys({tk::kKeyEnter, tk::kKeyEnter, tk::kKeyEnter, tk::kKeyEsc});
  backend.PushKey('e');  // a CSV export
  backend.PushText("OUT.CSV");
  backend.PushKeys({tk::kKeyEnter, tk::kKeyEnter});
  std::vector<testing_support::MemoryHit> hits, comment_hits;
  uint64_t scanned = 0;
  backend.PushPause(2 * kMinute);
  backend.PushAction([&] {
    hits = FindInMemory(0, kPassword, &scanned);
    comment_hits = FindInMemory(0, kComment, &scanned);
  });
  TypePassphrase();
  tk::Screen back;
  Snapshot(&back);
  EXPECT_EQ(RunProgram(), 0) << errors.str();
  // The steps took place: the sort, the edit and the export are in the files,
  // and the passphrase brought the user back.
  EXPECT_TRUE(testing_support::Exists(dir.File("OUT.CSV")));
  EXPECT_NE(back.ToString().find("Main Menu"), std::string::npos) << back.ToString();
  EXPECT_GT(scanned, 1u << 20);
  EXPECT_TRUE(hits.empty()) << testing_support::DescribeHits(hits);
  EXPECT_TRUE(comment_hits.empty()) << testing_support::DescribeHits(comment_hits);
}

}  // namespace
