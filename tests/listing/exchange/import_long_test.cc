// Imports of today's exports: into a long-field file the sites go whole;
// into a DOS file the sites it cannot keep whole are shown first, and the
// answer (turn the file long, cut, or cancel) decides what is written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "listing/exchange/import_command.h"
#include "platform/fault_injection.h"
#include "platform/sealed_file.h"
#include "platform/secure_memory.h"
#include "sites/data_file.h"
#include "sites/exchange/import.h"
#include "sites/long_layout/long_table.h"
#include "sites/site_table.h"
#include "support/common/sealed_bytes.h"
#include "support/site_ops_fixture.h"
#include "toolkit/screen/keys.h"

namespace sites {
namespace {

using testing_support::Exists;
using testing_support::ReadBytes;
using testing_support::SiteFields;
using testing_support::TableBytes;
using testing_support::WriteBytes;

// A Bitwarden export as it comes: long generated passwords, e-mail
// addresses as user names, Cyrillic names and folders.
const std::string kBitwarden =
    "folder,favorite,type,name,notes,fields,reprompt,login_uri,login_username,login_password,"
    "login_totp\n"
    "Social,,login,Bitwarden,,,0,https://vault.bitwarden.com/#/login,"
    "john.smith@example.org,Xk9$mP2vQw8#Lr5!Zt7&Nb3*Hy6@Jc4%qW1^,\n"
    "\xd0\x9f\xd0\xbe\xd1\x87\xd1\x82\xd0\xb0,,login,"                           // Почта
    "\xd0\x92\xd0\x9a\xd0\xbe\xd0\xbd\xd1\x82\xd0\xb0\xd0\xba\xd1\x82\xd0\xb5,"  // ВКонтакте
    "\"A note, with a comma\",,0,https://vk.com,ivan,correct-horse-battery-staple,\n"
    ",,login,Short,,,0,https://s.example,me,pw,\n";

// The same sites as the long layout keeps them.
const std::vector<SiteFields> kBitwardenWhole = {
    {"Bitwarden", "https://vault.bitwarden.com/#/login", "Social", "john.smith@example.org",
     "Xk9$mP2vQw8#Lr5!Zt7&Nb3*Hy6@Jc4%qW1^", ""},
    {"\xd0\x92\xd0\x9a\xd0\xbe\xd0\xbd\xd1\x82\xd0\xb0\xd0\xba\xd1\x82\xd0\xb5", "https://vk.com",
     "\xd0\x9f\xd0\xbe\xd1\x87\xd1\x82\xd0\xb0", "ivan", "correct-horse-battery-staple",
     "A note, with a comma"},
    {"Short", "https://s.example", "", "me", "pw", ""},
};

// As a DOS file keeps them: cut at the widths, '?' for Cyrillic.
const std::vector<SiteFields> kBitwardenCut = {
    {"Bitwarden", "https://vault.bitwarden.com/#/login", "Social", "john.smith@exam",
     "Xk9$mP2vQw8#Lr5", ""},
    {"?????????", "https://vk.com", "?????", "ivan", "correct-horse-b", "A note, with a comma"},
    {"Short", "https://s.example", "", "me", "pw", ""},
};

std::string LongBytes(const LongTable& table) {
  std::string bytes;
  SerializeLongTable(table, &bytes);
  return bytes;
}

LongTable LongOf(const std::vector<SiteFields>& sites) {
  LongTable table;
  for (size_t i = 0; i < sites.size(); ++i) {
    LongSite site;
    site.id.fill(static_cast<uint8_t>(i + 1));
    site.created = site.changed = 1'700'000'000'000'000'000;
    for (size_t f = 0; f < sites[i].size(); ++f) site.fields[f] = sites[i][f];
    table.sites.push_back(site);
  }
  return table;
}

std::vector<SiteFields> FieldsOf(const LongTable& table) {
  std::vector<SiteFields> out;
  for (const LongSite& site : table.sites) out.emplace_back(site.fields.begin(), site.fields.end());
  return out;
}

class ImportLongTest : public testing::SiteOpsTest {
 protected:
  void WriteLong(const LongTable& table) {
    CloseDataFile(state);
    WriteBytes(state.data_file_name, LongBytes(table));
    ASSERT_TRUE(ReopenDataFile(state).ok());
    ASSERT_EQ(state.layout, Layout::kLong);
  }

  // The data file as a long table; empty (and a failure) when it is not one.
  LongTable FileTable() {
    const std::string bytes = DataBytes();
    LongTable table;
    const platform::Status parsed = ParseLongTable(
        std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), "test", &table);
    EXPECT_TRUE(parsed.ok()) << parsed.message();
    return table;
  }

  // Runs the import; `keys` answer what it asks before the closing window,
  // whose screen (as UTF-8) is returned.
  std::string Import(const std::string& name, ImportMode mode, const std::vector<int>& keys = {}) {
    for (const int key : keys) backend.PushKey(key);
    std::string shot;
    backend.PushAction([this, &shot] { shot = backend.screen().ToUtf8(); });
    backend.PushKey(tk::kKeyEnter);
    EXPECT_TRUE(Run([&] { listing::ImportTextFile(ui, state, name, mode); }));
    EXPECT_TRUE(backend.script_done());
    return shot;
  }
};

// New sites get ids of their own (not zero, none the same) and now as both
// their times; the old ones keep theirs.
void ExpectFreshIds(const LongTable& table, size_t first_new, LongTime before) {
  for (size_t i = first_new; i < table.sites.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NE(table.sites[i].id, SiteId{});
    EXPECT_GE(table.sites[i].created, before);
    EXPECT_EQ(table.sites[i].changed, table.sites[i].created);
    for (size_t j = 0; j < i; ++j) EXPECT_NE(table.sites[i].id, table.sites[j].id);
  }
}

TEST_F(ImportLongTest, BitwardenIntoALongFileIsKeptWhole) {
  const std::vector<SiteFields> old = {
      {"\xe6\x9d\xb1\xe4\xba\xac", "https://tokyo.example", "", "", "", ""}};
  for (const ImportMode mode : {kImportAppend, kImportReplace}) {
    SCOPED_TRACE(static_cast<int>(mode));
    WriteLong(LongOf(old));
    const std::string old_bytes = DataBytes();
    WriteBytes("BITWARDEN.CSV", kBitwarden);
    const LongTime before = NowForSites();
    const std::string shot = Import("BITWARDEN.CSV", mode);
    EXPECT_NE(shot.find("Imported  3 records."), std::string::npos) << shot;
    EXPECT_EQ(shot.find("cut short"), std::string::npos) << shot;
    EXPECT_EQ(shot.find("not fit"), std::string::npos) << "a long file asks nothing";
    const LongTable table = FileTable();
    const bool append = mode == kImportAppend;
    EXPECT_EQ(FieldsOf(table),
              append ? testing_support::Concat(old, kBitwardenWhole) : kBitwardenWhole);
    EXPECT_EQ(table, state.long_table.ToTable()) << "the table in memory is the file's";
    EXPECT_EQ(state.record_count, static_cast<int>(table.sites.size()));
    ExpectFreshIds(table, append ? 1 : 0, before);
    if (append) {
      EXPECT_EQ(table.sites[0], LongOf(old).sites[0]) << "the old site keeps its id and times";
      EXPECT_TRUE(table.tombstones.empty());
    } else {
      // The replaced site may not come back from another copy of the table.
      ASSERT_EQ(table.tombstones.size(), 1u);
      EXPECT_EQ(table.tombstones[0].id, LongOf(old).sites[0].id);
      EXPECT_GE(table.tombstones[0].deleted, before);
      EXPECT_EQ(ReadBytes(state.data_file_name + ".old"), old_bytes);
    }
  }
}

TEST_F(ImportLongTest, AgainIntoALongFileAddsNothingAndWritesNothing) {
  WriteLong(LongOf({}));
  WriteBytes("BITWARDEN.CSV", kBitwarden);
  Import("BITWARDEN.CSV", kImportAppend);
  const std::string once = DataBytes();
  const std::string shot = Import("BITWARDEN.CSV", kImportAppend);
  EXPECT_NE(shot.find("Imported  0 records."), std::string::npos) << shot;
  EXPECT_NE(shot.find("Sites already there, left out: 3"), std::string::npos) << shot;
  EXPECT_EQ(DataBytes(), once);
}

// What no field may hold is put right as the DOS import does; text is kept
// in NFC; a six-line file in CP437 comes in as its characters.
TEST_F(ImportLongTest, TextIsMadeFitForALongField) {
  const struct {
    const char* what;
    const char* file;
    std::string bytes;
    SiteFields site;
    const char* summary;
  } cases[] = {
      {"a tab and an escape in a CSV field become ?",
       "ctl.csv",
       "name,url,password\nTab\there,https://t,\x1b[0m\n",
       {"Tab?here", "https://t", "", "", "?[0m"},
       "Fields with ? for unknown characters: 2"},
      {"a decomposed accent is composed",
       "nfd.txt",
       "E\xcc\x81"
       "cole\nhttps://e\n",
       {"\xc3\x89"
        "cole",
        "https://e"},
       nullptr},
      {"a line separator, which a long field could hold, becomes ? as a control does",
       "separator.txt",
       "Caf\xc3\xa9\xe2\x80\xa8"
       "Bar\nhttps://c\n",
       {"Caf\xc3\xa9?Bar", "https://c"},
       "Fields with ? for unknown characters: 1"},
      {"composed text beyond ASCII is kept as it is",
       "kept.txt",
       "\xe6\xbc\xa2\xe5\xad\x97 Caf\xc3\xa9\nhttps://k\n",
       {"\xe6\xbc\xa2\xe5\xad\x97 Caf\xc3\xa9", "https://k"},
       nullptr},
      {"CP437 bytes are their characters",
       "dos.txt",
       "Caf\x82\r\n\x01\r\n",
       {"Caf\xc3\xa9", "\xe2\x98\xba"},
       nullptr},
      {"a name past the long limit is cut there, and said",
       "long.txt",
       std::string(300, 'n') + "\nhttps://l\n",
       {std::string(255, 'n'), "https://l"},
       "Sites with a field cut short: 1"},
      {"the cut keeps a character and its mark together",
       "mark.txt",
       std::string(254, 'n') + "q\xcc\x83zz\nhttps://m\n",
       {std::string(254, 'n'), "https://m"},
       "Sites with a field cut short: 1"},
      {"a cut that ends in spaces drops them",
       "spaces.txt",
       "n\nhttps://s\n" + std::string(60, 't') + std::string(10, ' ') + "tail\n",
       {"n", "https://s", std::string(60, 't')},
       "Sites with a field cut short: 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteLong(LongOf({}));
    WriteBytes(c.file, c.bytes);
    const std::string shot = Import(c.file, kImportReplace);
    SiteFields expected = c.site;
    expected.resize(kFieldCount);
    EXPECT_EQ(FieldsOf(FileTable()), std::vector<SiteFields>{expected});
    if (c.summary) {
      EXPECT_NE(shot.find(c.summary), std::string::npos) << shot;
    } else {
      EXPECT_EQ(shot.find("Fields with"), std::string::npos) << shot;
    }
  }
}

TEST_F(ImportLongTest, ChromePasswordInCyrillicStaysWhole) {
  const std::string password = "\xd0\x9f\xd0\xb0\xd1\x80\xd0\xbe\xd0\xbb\xd1\x8c#2026!ok";
  WriteBytes("Chrome Passwords.csv",
             "name,url,username,password,note\nvk.com,https://vk.com/,ivan," + password + ",\n");
  // Into a long file, and into a DOS file turned long.
  WriteLong(LongOf({}));
  Import("Chrome Passwords.csv", kImportAppend);
  EXPECT_EQ(FileTable().sites.at(0).Text(Field::kPassword), password);
  WriteSites({});
  Import("Chrome Passwords.csv", kImportAppend, {'l'});
  EXPECT_EQ(FileTable().sites.at(0).Text(Field::kPassword), password);
}

TEST_F(ImportLongTest, ALongTableStopsAt32767Sites) {
  std::string text;
  for (int i = 0; i < kMaxRecords + 2; ++i) text += "s" + std::to_string(i) + "\n\n\n\n\n\n";
  WriteLong(LongOf({{"kept"}}));
  WriteBytes("MANY.TXT", text);
  const std::string shot = Import("MANY.TXT", kImportAppend);
  EXPECT_NE(shot.find("Imported  32766 records."), std::string::npos) << shot;
  EXPECT_NE(shot.find("Table full: stopped at 32,767"), std::string::npos) << shot;
  const LongTable table = FileTable();
  ASSERT_EQ(table.sites.size(), size_t{kMaxRecords});
  EXPECT_EQ(table.sites.back().Text(Field::kSiteName), "s32765");
  EXPECT_EQ(state.record_count, kMaxRecords);
}

// The question names the sites and what of them does not fit, before
// anything is written.
TEST_F(ImportLongTest, TheQuestionShowsWhichSitesAndFields) {
  WriteSites({{"old"}});
  WriteBytes("BITWARDEN.CSV", kBitwarden);
  std::string asked;
  backend.PushAction([&] { asked = backend.screen().ToUtf8(); });
  backend.PushKey(tk::kKeyEsc);
  ASSERT_TRUE(Run([&] { listing::ImportTextFile(ui, state, "BITWARDEN.CSV", kImportReplace); }));
  EXPECT_TRUE(backend.script_done());
  EXPECT_EQ(DataBytes(), TableBytes({{"old"}}));
  EXPECT_NE(asked.find("2 sites of BITWARDEN.CSV do not fit this DOS data file:"),
            std::string::npos)
      << asked;
  // Each by its name as the file gives it, whole, then what does not fit.
  const std::string gap(15, ' ');
  EXPECT_NE(asked.find("Bitwarden" + gap + "cut: Username, Password"), std::string::npos) << asked;
  EXPECT_NE(asked.find("\xd0\x92\xd0\x9a\xd0\xbe\xd0\xbd\xd1\x82\xd0\xb0\xd0\xba\xd1\x82\xd0\xb5" +
                       gap + "cut: Password; lost characters: Name, Type"),
            std::string::npos)
      << asked;
  EXPECT_EQ(asked.find("Short"), std::string::npos) << "a site that fits is not listed";
}

TEST_F(ImportLongTest, TheQuestionScrollsThroughManySites) {
  std::string text;
  for (int i = 1; i <= 30; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "Site%02d", i);
    text += std::string(name) + "\nhttps://x\n\n\n" + std::string(20, 'p') + "\n\n";
  }
  WriteSites({});
  WriteBytes("MANY.TXT", text);
  std::vector<std::string> pages;
  const auto snap = [&] {
    backend.PushAction([&] { pages.push_back(backend.screen().ToUtf8()); });
  };
  snap();
  backend.PushKey(tk::kKeyPgDn);
  snap();
  backend.PushKey(tk::kKeyEnd);
  snap();
  backend.PushKey(tk::kKeyEnter);  // no default answer
  backend.PushKey(tk::kKeyUp);
  snap();
  backend.PushKey(tk::kKeyEsc);
  ASSERT_TRUE(Run([&] { listing::ImportTextFile(ui, state, "MANY.TXT", kImportAppend); }));
  ASSERT_EQ(pages.size(), 4u);
  const auto shows = [](const std::string& page, const std::vector<int>& sites, int first,
                        int last) {
    for (int i = 1; i <= 30; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "Site%02d", i);
      const bool in = std::find(sites.begin(), sites.end(), i) != sites.end();
      EXPECT_EQ(page.find(name) != std::string::npos, in) << name << "\n" << page;
    }
    EXPECT_NE(
        page.find("Sites " + std::to_string(first) + " to " + std::to_string(last) + " of 30"),
        std::string::npos)
        << page;
  };
  const auto range = [](int from, int to) {
    std::vector<int> v;
    for (int i = from; i <= to; ++i) v.push_back(i);
    return v;
  };
  shows(pages[0], range(1, 12), 1, 12);
  shows(pages[1], range(13, 24), 13, 24);
  shows(pages[2], range(19, 30), 19, 30);
  shows(pages[3], range(18, 29), 18, 29);
  EXPECT_EQ(DataBytes(), "") << "cancelled";
}

struct Answer {
  const char* what;
  int key;
};

// The same export into a DOS file, answered each way, in both modes.
TEST_F(ImportLongTest, IntoADosFileAnsweredEachWay) {
  const std::vector<SiteFields> old = {{"old", "http://o"}};
  WriteSettings("[General]\nBackups=SITES.BAK\n");
  for (const ImportMode mode : {kImportAppend, kImportReplace}) {
    const bool append = mode == kImportAppend;
    for (const Answer& a : {Answer{"long", 'l'}, Answer{"cut", 'u'}, Answer{"cancel", 'c'},
                            Answer{"Esc", tk::kKeyEsc}}) {
      SCOPED_TRACE(std::string(a.what) + (append ? ", append" : ", replace"));
      std::remove("SITES.BAK");
      WriteSites(old);
      const std::string before = DataBytes();
      WriteBytes("BITWARDEN.CSV", kBitwarden);
      if (a.key == 'c' || a.key == tk::kKeyEsc) {
        // Nothing follows: no closing window.
        backend.PushKey(a.key);
        ASSERT_TRUE(Run([&] { listing::ImportTextFile(ui, state, "BITWARDEN.CSV", mode); }));
        EXPECT_TRUE(backend.script_done());
        EXPECT_EQ(DataBytes(), before);
        EXPECT_EQ(state.layout, Layout::kDos);
        EXPECT_FALSE(Exists("SITES.BAK")) << "no copy made";
        continue;
      }
      const std::string shot = Import("BITWARDEN.CSV", mode, {a.key});
      EXPECT_NE(shot.find("Imported  3 records."), std::string::npos) << shot;
      EXPECT_EQ(ReadBytes("SITES.BAK"), before) << "the DOS file is kept";
      if (a.key == 'u') {
        EXPECT_EQ(DataBytes(),
                  TableBytes(append ? testing_support::Concat(old, kBitwardenCut) : kBitwardenCut));
        EXPECT_NE(shot.find("Sites with a field cut short: 2"), std::string::npos) << shot;
        EXPECT_EQ(state.layout, Layout::kDos);
        continue;
      }
      ASSERT_EQ(state.layout, Layout::kLong);
      EXPECT_NE(shot.find("The data file is now in the long-field layout"), std::string::npos)
          << shot;
      EXPECT_EQ(shot.find("cut short"), std::string::npos) << shot;
      const LongTable table = FileTable();
      EXPECT_EQ(
          FieldsOf(table),
          append ? testing_support::Concat({{"old", "http://o", "", "", "", ""}}, kBitwardenWhole)
                 : kBitwardenWhole);
      EXPECT_EQ(state.record_count, static_cast<int>(table.sites.size()));
      EXPECT_EQ(table.tombstones.size(), append ? 0u : 1u);
    }
  }
}

// Turned long for a replacing import, the DOS file is the copy the closing
// window names (when no Backups name is set).
TEST_F(ImportLongTest, TurnedLongTheDosFileIsKeptBesideIt) {
  WriteSites({{"old"}});
  const std::string before = DataBytes();
  WriteBytes("BITWARDEN.CSV", kBitwarden);
  const std::string shot = Import("BITWARDEN.CSV", kImportReplace, {'l'});
  EXPECT_NE(shot.find("The DOS file is kept in " + state.data_file_name + ".old"),
            std::string::npos)
      << shot;
  EXPECT_EQ(ReadBytes(state.data_file_name + ".old"), before);
  EXPECT_EQ(FieldsOf(FileTable()), kBitwardenWhole);
}

// Sites that fit ask nothing, whatever the file's form.
TEST_F(ImportLongTest, SitesThatFitAskNothing) {
  WriteSites({});
  WriteBytes("FIT.CSV", "name,url,password\nCaf\xc3\xa9,https://c,short\n");
  const std::string shot = Import("FIT.CSV", kImportAppend);
  EXPECT_NE(shot.find("Imported  1 records."), std::string::npos) << shot;
  EXPECT_EQ(DataBytes(), TableBytes({{"Caf\x82", "https://c", "", "", "short"}}));
}

// An encrypted DOS file turned long by an import stays encrypted, and no
// password of the import reaches the disk in clear.
TEST_F(ImportLongTest, AnEncryptedFileTurnedLongStaysEncrypted) {
  WriteBytes(state.data_file_name, testing_support::SealedBytes(TableBytes({{"old"}})));
  CloseDataFile(state);
  auto file = std::make_unique<platform::SealedFile>(platform::SealPolicy::Quick());
  ASSERT_TRUE(file->Open(state.data_file_name).ok());
  platform::SecureBytes passphrase(sizeof testing_support::kTestPassphrase - 1);
  std::copy_n(testing_support::kTestPassphrase, passphrase.size(), passphrase.data());
  ASSERT_TRUE(file->Unseal(passphrase).ok());
  ASSERT_TRUE(OpenSealedDataFile(state, std::move(file)).ok());
  WriteBytes("BITWARDEN.CSV", kBitwarden);
  const std::string shot = Import("BITWARDEN.CSV", kImportAppend, {'l'});
  EXPECT_NE(shot.find("Imported  3 records."), std::string::npos) << shot;
  const std::string bytes = DataBytes();
  ASSERT_TRUE(testing_support::LooksSealed(bytes));
  EXPECT_EQ(bytes.find("correct-horse"), std::string::npos);
  const std::optional<std::string> payload = testing_support::UnsealedBytes(bytes);
  ASSERT_TRUE(payload.has_value());
  LongTable inside;
  ASSERT_TRUE(
      ParseLongTable(std::span(reinterpret_cast<const uint8_t*>(payload->data()), payload->size()),
                     "test", &inside)
          .ok());
  EXPECT_EQ(FieldsOf(inside),
            testing_support::Concat({{"old", "", "", "", "", ""}}, kBitwardenWhole));
}

// Every file operation of an import that writes a long table made to fail
// in turn, once and from then on: the data file holds the old table or the
// new one (or, where the import turned the DOS file long first, that long
// table), a failure is shown exactly when the import did not get through,
// and the table in memory is the file's.
TEST_F(ImportLongTest, EveryFailureLeavesTheOldTableOrTheNewOne) {
  const std::vector<SiteFields> old = {{"old", "http://o", "", "", "", ""}};
  struct Case {
    const char* what;
    bool dos;  // the file starts as DOS and the import turns it long
    ImportMode mode;
  };
  for (const Case& c :
       {Case{"long, append", false, kImportAppend}, Case{"long, replace", false, kImportReplace},
        Case{"DOS turned long, append", true, kImportAppend}}) {
    SCOPED_TRACE(c.what);
    const auto setup = [&] {
      if (c.dos) {
        WriteSites(old);
      } else {
        WriteLong(LongOf(old));
      }
      WriteBytes("BITWARDEN.CSV", kBitwarden);
    };
    // Runs the import under `plan` (set up by `arm`); returns whether the
    // completion window showed, and whether an error did.
    bool told_turned = false;
    const auto run = [&](const std::function<void(platform::FaultPlan&)>& arm, uint64_t* count,
                         bool* done, bool* error) {
      setup();
      std::vector<std::string> screens;
      // Counting begins once the question is on the screen: a form that
      // cannot be loaded ends the program, whatever it was asked for.
      std::optional<platform::FaultPlan> plan;
      const auto start = [&] {
        plan.emplace();
        arm(*plan);
      };
      if (c.dos) {
        backend.PushAction(start);
        backend.PushKey('l');
      }
      for (int i = 0; i < 3; ++i) {
        backend.PushAction([&] { screens.push_back(backend.screen().ToUtf8()); });
        backend.PushKey(tk::kKeyEnter);
      }
      if (!c.dos) start();
      Run([&] { listing::ImportTextFile(ui, state, "BITWARDEN.CSV", c.mode); });
      *count = plan ? plan->count() : 0;
      plan.reset();
      while (!backend.script_done()) backend.ReadInput();
      *done = *error = told_turned = false;
      for (const std::string& screen : screens) {
        *done = *done || screen.find("Import Complete!") != std::string::npos;
        *error = *error || screen.find("Error") != std::string::npos;
        told_turned =
            told_turned || screen.find("now in the long-field layout") != std::string::npos;
      }
    };
    uint64_t operations = 0;
    bool done = false;
    bool error = false;
    run([](platform::FaultPlan&) {}, &operations, &done, &error);
    ASSERT_TRUE(done && !error);
    ASSERT_GT(operations, 0u);
    std::printf("[ faults   ] %s: %d operations\n", c.what, static_cast<int>(operations));
    const std::vector<SiteFields> whole =
        c.mode == kImportAppend ? testing_support::Concat(old, kBitwardenWhole) : kBitwardenWhole;
    ASSERT_EQ(FieldsOf(FileTable()), whole);
    const std::string old_bytes = c.dos ? TableBytes(old) : LongBytes(LongOf(old));
    for (uint64_t k = 1; k <= operations; ++k) {
      for (const bool from : {false, true}) {
        SCOPED_TRACE((from ? "FailFrom " : "FailOnce ") + std::to_string(k));
        uint64_t count = 0;
        run(
            [&](platform::FaultPlan& plan) {
              if (from) {
                plan.FailFrom(k, ENOSPC);
              } else {
                plan.FailOnce(k, EIO);
              }
            },
            &count, &done, &error);
        const std::string bytes = DataBytes();
        if (bytes == old_bytes) {
          EXPECT_TRUE(error && !done);
          EXPECT_EQ(state.layout, c.dos ? Layout::kDos : Layout::kLong);
          continue;
        }
        const LongTable table = FileTable();
        EXPECT_EQ(table, state.long_table.ToTable()) << "the table in memory is the file's";
        const std::vector<SiteFields> fields = FieldsOf(table);
        if (fields == whole) {
          EXPECT_TRUE(done && !error);
        } else {
          // Turned, then the import failed: the old sites, in the long layout.
          EXPECT_TRUE(c.dos);
          EXPECT_EQ(fields, old);
          EXPECT_TRUE(error && !done);
          EXPECT_TRUE(told_turned) << "the user learns the file is long now";
        }
        if (HasFatalFailure()) return;
      }
    }
  }
}

}  // namespace
}  // namespace sites
