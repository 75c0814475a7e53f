// What the memory of the program holds of an encrypted file's sites after
// the idle lock: a scan of the whole process (its heap, stack and every
// other mapping) after a user sorted, edited, exported, filtered, searched
// and left the program idle, for a password that every site holds.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/sealed_file.h"
#include "platform/secure_memory.h"
#include "sites/long_layout/long_table.h"
#include "sites/site_record.h"
#include "support/common/memory_scan.h"
#include "support/common/sealed_bytes.h"
#include "support/program_fixture.h"
#include "toolkit/screen/keys.h"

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

// "Пароль#2026!ok-Lq9$Vw2!Zx7#Kp4&Mn8*Rt5" in UTF-8, masked: a password no
// DOS record could hold, for a long-field file.
const MaskedText kLongPassword(
    "\x8a\xc5\x8a\xea\x8b\xda\x8a\xe4\x8a\xe1\x8b\xd6\x79\x68\x6a\x68\x6c\x7b\x35\x31\x77\x16"
    "\x2b\x63\x7e\x0c\x2d\x68\x7b\x00\x22\x6d\x79\x11\x2a\x6e\x7c\x17\x34\x62\x70\x08\x2e\x6f");

// "Vk8TzqWm3Rb", masked: the name of one site, which every report names.
const MaskedText kSiteName("\x0c\x31\x62\x0e\x20\x2b\x0d\x37\x69\x08\x38");

// "Yr4!Hq8#Lm2%Tv6^Wb9&Xc3*Ny7(Pk5)", masked: a new password typed into a
// long site's entry form.
const MaskedText kTypedPassword(
    "\x03\x28\x6e\x7b\x12\x2b\x62\x79\x16\x37\x68\x7f\x0e\x2c\x6c\x04\x0d\x38\x63\x7c\x02\x39"
    "\x69\x70\x14\x23\x6d\x72\x0a\x31\x6f\x73");

constexpr uint32_t kMinute = 1092;  // ticks of 55 ms
constexpr int kSites = 400;

class SiteMemoryTest : public ProgramTest {
 protected:
  // The table made in locked memory and wiped there, so that the test itself
  // leaves no copy of the password behind.
  void WriteSealedSites(int count = kSites) {
    platform::SecureBytes table(static_cast<size_t>(count) * sites::kRecordSize);
    std::memset(table.data(), ' ', table.size());
    for (int i = 0; i < count; ++i) {
      uint8_t* record = table.data() + static_cast<size_t>(i) * sites::kRecordSize;
      if (i == count / 2) {
        kSiteName.Reveal(reinterpret_cast<char*>(record));
      } else {
        const std::string name = "site " + std::to_string((i * 7919) % count);
        std::memcpy(record, name.data(), name.size());
      }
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
  // The same for a long-field table, every site with the long password. The
  // sites are made one at a time, serialized into locked memory and wiped.
  void WriteSealedLongSites(int count = kSites) {
    sites::LongTable table;
    table.sites.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
      sites::LongSite& site = table.sites[static_cast<size_t>(i)];
      site.id[0] = static_cast<uint8_t>(i);
      site.id[1] = static_cast<uint8_t>(i >> 8);
      site.Text(sites::Field::kSiteName) = "site " + std::to_string((i * 7919) % count);
      std::string& password = site.Text(sites::Field::kPassword);
      password.resize(kLongPassword.size());
      kLongPassword.Reveal(password.data());
    }
    platform::SecureBytes payload(sites::LongTableSize(table));
    sites::SerializeLongTableInto(table, reinterpret_cast<char*>(payload.data()));
    for (sites::LongSite& site : table.sites) {
      for (std::string& text : site.fields) platform::WipeString(text);
    }
    platform::SecureBytes passphrase(std::strlen(kTestPassphrase));
    std::memcpy(passphrase.data(), kTestPassphrase, passphrase.size());
    std::vector<uint8_t> image;
    ASSERT_TRUE(
        platform::SealNewFile(payload.span(), passphrase, platform::SealPolicy::Quick(), &image)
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
  backend.PushKey(tk::kKeyEnter);                        // the About box
  backend.PushKeys({'s', tk::kKeyEnter});                // sort, and its notice
  backend.PushKeys({'l', tk::kKeyDown, tk::kKeyEnter});  // the second site, viewed
  backend.PushKey('E');                                  // its name edited and saved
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

// Every site shares one password, so the report names them all, the one
// with the distinctive name among them; it is printed, then closed.
TEST_F(SiteMemoryTest, NoSiteNameOfThePasswordReportIsLeftAfterTheIdleLock) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer keeps freed blocks aside unwiped and maps terabytes of "
                  "shadow: its process is no picture of the program's memory";
#endif
  WriteSealedSites();
  WriteBytes(dir.File("LINKVLT.INI"), "[General]\r\nLockAfter=1\r\n");
  TypePassphrase();
  backend.PushKeys({tk::kKeyEnter, 'l', 'r'});         // the About box, the list, the report
  backend.PushKeys({tk::AltKey('p'), tk::kKeyEnter});  // printed to a text file
  backend.PushText("REPORT.TXT");
  backend.PushKeys({tk::kKeyEnter, tk::kKeyEsc, tk::kKeyEsc});
  std::vector<testing_support::MemoryHit> hits;
  uint64_t scanned = 0;
  backend.PushPause(2 * kMinute);
  backend.PushAction([&] { hits = FindInMemory(0, kSiteName, &scanned); });
  TypePassphrase();
  EXPECT_EQ(RunProgram(), 0) << errors.str();
  const std::string printed = testing_support::ReadBytes(dir.File("REPORT.TXT"));
  EXPECT_NE(printed.find("400 sites: 0 empty"), std::string::npos) << printed;
  EXPECT_EQ(printed.find(kPassword.masked()), std::string::npos);
  EXPECT_GT(scanned, 1u << 20);
  EXPECT_TRUE(hits.empty()) << testing_support::DescribeHits(hits);
}

TEST_F(SiteMemoryTest, NoCopyOfALongPasswordIsLeftAfterTheIdleLockAndTheSitesComeBack) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer keeps freed blocks aside unwiped and maps terabytes of "
                  "shadow: its process is no picture of the program's memory";
#endif
  WriteSealedLongSites();
  WriteBytes(dir.File("LINKVLT.INI"), "[General]\r\nLockAfter=1\r\n");
  TypePassphrase();
  backend.PushKey(tk::kKeyEnter);          // the About box
  backend.PushKeys({'s', tk::kKeyEnter});  // sorted, which writes the whole table anew
  backend.PushKeys({'l', tk::kKeyDown, tk::kKeyEnter});  // the second site, viewed
  backend.PushKey(tk::kKeyEnter);                        // back in the list
  backend.PushKey('/');                                  // filtered by a Cyrillic word
  backend.PushUtf8("\xd0\xbf\xd0\xb0\xd1\x80");          // "пар", folded to meet "Пар"
  backend.PushKeys({tk::kKeyEnter, tk::kKeyEsc});
  backend.PushKeys({'f', 'p'});                  // a search of the passwords, not ASCII either
  backend.PushUtf8("\xd0\x9f\xd0\x90\xd0\xa0");  // "ПАР"
  backend.PushKeys({tk::kKeyEnter, tk::kKeyEnter, tk::kKeyEnter, tk::kKeyEsc});
  std::vector<testing_support::MemoryHit> hits;
  uint64_t scanned = 0;
  backend.PushPause(2 * kMinute);
  // A freed block loses its first bytes to the allocator's own links, so
  // the password's tail is what a copy left unwiped would still show.
  const MaskedText tail(kLongPassword.masked().substr(kLongPassword.size() - 16));
  backend.PushAction([&] {
    hits = FindInMemory(0, kLongPassword, &scanned);
    const std::vector<testing_support::MemoryHit> tails = FindInMemory(0, tail, &scanned);
    hits.insert(hits.end(), tails.begin(), tails.end());
  });
  TypePassphrase();
  tk::Screen back;
  Snapshot(&back);
  EXPECT_EQ(RunProgram(), 0) << errors.str();
  EXPECT_NE(back.ToString().find("Number of sites: 400"), std::string::npos) << back.ToString();
  EXPECT_GT(scanned, 1u << 20);
  EXPECT_TRUE(hits.empty()) << testing_support::DescribeHits(hits);
}

// A password typed key by key into a long site's entry form and saved: the
// field's own copies of it (as typed, in NFC, laid out) go with the form.
TEST_F(SiteMemoryTest, NoCopyOfAPasswordTypedIntoTheEntryFormIsLeftAfterTheIdleLock) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer keeps freed blocks aside unwiped and maps terabytes of "
                  "shadow: its process is no picture of the program's memory";
#endif
  WriteSealedLongSites(20);
  WriteBytes(dir.File("LINKVLT.INI"), "[General]\r\nLockAfter=1\r\n");
  TypePassphrase();
  backend.PushKeys({tk::kKeyEnter, 'l', tk::kKeyDown, tk::kKeyEnter, 'E'});
  backend.PushKeys({tk::kKeyTab, tk::kKeyTab, tk::kKeyTab, tk::kKeyTab});
  {
    std::string typed(kTypedPassword.size(), '\0');
    kTypedPassword.Reveal(typed.data());
    backend.PushText(typed);
    platform::WipeString(typed);
  }
  backend.PushKeys({tk::kKeyEnter, tk::kKeyEnter});  // saved, back in the list
  std::vector<testing_support::MemoryHit> hits;
  uint64_t scanned = 0;
  backend.PushPause(2 * kMinute);
  // The field edits code points: its text is also looked for as UTF-32,
  // masked byte by byte as the UTF-8 is (a zero byte masks to the mask).
  std::string utf32;
  for (const char masked : kTypedPassword.masked().substr(kTypedPassword.size() - 16)) {
    utf32 += masked;
    utf32.append(3, static_cast<char>(testing_support::kMask));
  }
  const MaskedText tails[] = {
      MaskedText(kTypedPassword.masked().substr(kTypedPassword.size() - 16)), MaskedText(utf32)};
  backend.PushAction([&] {
    hits = FindInMemory(0, kTypedPassword, &scanned);
    for (const MaskedText& tail : tails) {
      const std::vector<testing_support::MemoryHit> found = FindInMemory(0, tail, &scanned);
      hits.insert(hits.end(), found.begin(), found.end());
    }
  });
  TypePassphrase();
  tk::Screen back;
  backend.PushKeys({tk::kKeyDown, tk::kKeyUp, tk::kKeyEnter, 'R'});  // the site again, revealed
  Snapshot(&back);
  EXPECT_EQ(RunProgram(), 0) << errors.str();
  std::string shown = back.ToString();
  // The view shows the password's start, cut at the field's width.
  std::string typed(kTypedPassword.size(), '\0');
  kTypedPassword.Reveal(typed.data());
  const bool saved = shown.find("Password:        " + typed.substr(0, 14)) != std::string::npos;
  platform::WipeString(typed);
  platform::WipeString(shown);
  EXPECT_TRUE(saved) << "the typed password was saved and shows when revealed";
  EXPECT_GT(scanned, 1u << 20);
  EXPECT_TRUE(hits.empty()) << testing_support::DescribeHits(hits);
}

// The mappings whose pages are locked against swapping ("lo" among their
// VmFlags in /proc/self/smaps), as [start, end) pairs.
std::vector<std::pair<uint64_t, uint64_t>> LockedMappings() {
  std::vector<std::pair<uint64_t, uint64_t>> locked;
  std::ifstream smaps("/proc/self/smaps");
  std::pair<uint64_t, uint64_t> range{};
  for (std::string line; std::getline(smaps, line);) {
    uint64_t start = 0, end = 0;
    char dash = 0;
    std::istringstream head(line);
    if (head >> std::hex >> start >> dash >> end && dash == '-') {
      range = {start, end};
    } else if (line.rfind("VmFlags:", 0) == 0 && (line + " ").find(" lo ") != std::string::npos) {
      locked.push_back(range);
    }
  }
  return locked;
}

// While an export of an encrypted file is on its way out through a FIFO
// that a slow reader keeps full, so that the program waits in its writes
// with pieces of the export in its buffers: every copy of a password in the
// process lies in locked pages.
TEST_F(SiteMemoryTest, AnExportOnItsWayOutIsInLockedPages) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's process is no picture of the program's memory";
#endif
  constexpr int kManySites = 3000;  // an export of some 300 KB
  WriteSealedSites(kManySites);
  const std::string fifo = dir.File("OUT.CSV");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Opened here so that the program's open finds a reader; a small pipe
  // fills at once.
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const int pipe_size = fcntl(reader, F_SETPIPE_SZ, 4096);
  ASSERT_GT(pipe_size, 0);
  ASSERT_EQ(fcntl(reader, F_SETFL, 0), 0);

  std::vector<testing_support::MemoryHit> unlocked;
  int full_scans = 0;
  uint64_t exported = 0;
  std::thread drain([&] {
    platform::SecureBytes piece(static_cast<size_t>(pipe_size));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    uint64_t next_scan = 0;
    while (std::chrono::steady_clock::now() < deadline) {
      int queued = 0;
      // The program refills the pipe as it is read: a moment is given it.
      for (int wait = 0; exported >= next_scan && wait < 200; ++wait) {
        if (ioctl(reader, FIONREAD, &queued) != 0 || queued == pipe_size) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      if (exported >= next_scan && queued == pipe_size) {
        // A full pipe: the program waits in a write with its buffers full.
        uint64_t scanned = 0;
        const auto hits = FindInMemory(0, kPassword, &scanned);
        const auto locked = LockedMappings();
        for (const auto& hit : hits) {
          const bool in_locked = std::any_of(locked.begin(), locked.end(), [&](const auto& r) {
            return r.first <= hit.address && hit.address < r.second;
          });
          if (!in_locked) unlocked.push_back(hit);
        }
        ++full_scans;
        next_scan = exported + 32 * 1024;
      }
      const ssize_t n = read(reader, piece.data(), piece.size());
      if (n < 0) break;
      if (n == 0) {
        if (exported > 0) break;  // the export is complete
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        continue;
      }
      platform::WipeMemory(piece.data(), static_cast<size_t>(n));
      exported += static_cast<uint64_t>(n);
    }
  });
  TypePassphrase();
  backend.PushKey(tk::kKeyEnter);  // the About box
  backend.PushKey('e');            // a CSV export, into the FIFO
  backend.PushText("OUT.CSV");
  backend.PushKeys({tk::kKeyEnter, tk::kKeyEnter});
  const int status = RunProgram();
  drain.join();
  close(reader);
  EXPECT_EQ(status, 0) << errors.str();
  EXPECT_GT(exported, 150u * 1024);
  EXPECT_GE(full_scans, 4);
  EXPECT_TRUE(unlocked.empty()) << testing_support::DescribeHits(unlocked);
}

}  // namespace
