// Two machines keeping one table in git: each clone changes the table
// apart, and `git pull` with the program as the file's merge driver ends
// with every change of both, for DOS and long-field files, plain and
// encrypted. Git, the shell and the program are the real ones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/scenario_support.h"
#include "platform/sealed_file.h"
#include "platform/sealed_format.h"
#include "platform/secure_memory.h"
#include "sites/long_layout/long_table.h"

namespace scenarios {
namespace {

constexpr char kPassphrase[] = "merge of two machines";
constexpr sites::LongTime kT = 1'767'000'000'000'000'000;

enum class Kind { kDos, kLong };

struct GitCase {
  Kind kind;
  bool sealed;
};

std::string CaseName(const ::testing::TestParamInfo<GitCase>& info) {
  return std::string(info.param.kind == Kind::kDos ? "Dos" : "Long") +
         (info.param.sealed ? "Sealed" : "Plain");
}

// A table as the test writes it: name, password, and for long files the
// id (the name's first letter) and changed time.
struct Entry {
  std::string name, password;
  sites::LongTime changed = 0;
};

class GitMergeTest : public ::testing::TestWithParam<GitCase> {
 protected:
  std::span<const uint8_t> Span(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
  }

  // The file bytes of a table, and of its deletions (long files).
  std::string FileOf(const std::vector<Entry>& entries, const std::vector<Entry>& deleted = {}) {
    std::string bytes;
    if (GetParam().kind == Kind::kDos) {
      std::vector<Site> sites;
      for (const Entry& e : entries)
        sites.push_back({e.name, "https://" + e.name, "", "u", e.password, ""});
      bytes = Table(sites);
    } else {
      sites::LongTable table;
      for (const Entry& e : entries) {
        sites::LongSite site;
        site.id[0] = static_cast<uint8_t>(e.name[0]);
        site.created = kT;
        site.changed = kT + e.changed;
        site.fields = {e.name, "https://" + e.name, "", "u", e.password, "ü 漢"};
        table.sites.push_back(site);
      }
      for (const Entry& e : deleted) {
        sites::Tombstone tomb;
        tomb.id[0] = static_cast<uint8_t>(e.name[0]);
        tomb.deleted = kT + e.changed;
        table.tombstones.push_back(tomb);
      }
      sites::SerializeLongTable(table, &bytes);
    }
    if (!GetParam().sealed) return bytes;
    platform::SecureBytes passphrase(sizeof kPassphrase - 1);
    std::copy_n(kPassphrase, sizeof kPassphrase - 1, passphrase.data());
    std::vector<uint8_t> image;
    EXPECT_TRUE(
        platform::SealNewFile(Span(bytes), passphrase, platform::SealPolicy::Shipped(), &image)
            .ok());
    return std::string(image.begin(), image.end());
  }

  // "name=password" of each site of the file, in order.
  std::vector<std::string> SitesOf(const std::string& path) {
    std::string bytes = ReadBytes(path);
    if (GetParam().sealed) {
      platform::SealHeader header;
      EXPECT_TRUE(platform::ParseSealHeader(Span(bytes), bytes.size(),
                                            platform::SealPolicy::Shipped(), "x", &header)
                      .ok());
      platform::SecureBytes passphrase(sizeof kPassphrase - 1), key, records;
      std::copy_n(kPassphrase, sizeof kPassphrase - 1, passphrase.data());
      EXPECT_TRUE(platform::DeriveSealKey(passphrase, header, &key).ok());
      EXPECT_TRUE(platform::UnsealRecords(Span(bytes), header, key, "x", &records).ok());
      bytes.assign(records.view());
    }
    std::vector<std::string> out;
    if (GetParam().kind == Kind::kDos) {
      for (size_t at = 0; at + 192 <= bytes.size(); at += 192) {
        const auto trim = [](std::string s) { return s.erase(s.find_last_not_of(' ') + 1); };
        out.push_back(trim(bytes.substr(at, 32)) + "=" + trim(bytes.substr(at + 122, 15)));
      }
      return out;
    }
    sites::LongTable table;
    const platform::Status s = sites::ParseLongTable(Span(bytes), "x", &table);
    EXPECT_TRUE(s.ok()) << s.message();
    for (const sites::LongSite& site : table.sites) {
      out.push_back(site.Text(sites::Field::kSiteName) + "=" + site.Text(sites::Field::kPassword));
    }
    return out;
  }

  // Runs a shell script in the folder; its status, its output in *log.
  int Sh(const std::string& script, std::string* log = nullptr) {
    const std::string env = "export HOME=" + ShellQuote(dir.path()) +
                            " GIT_CONFIG_NOSYSTEM=1 GIT_AUTHOR_NAME=t GIT_AUTHOR_EMAIL=t@t.invalid"
                            " GIT_COMMITTER_NAME=t GIT_COMMITTER_EMAIL=t@t.invalid; cd " +
                            ShellQuote(dir.path()) + " && ";
    const std::string out = dir.File("sh.log");
    const int status = RunLogged({"/bin/sh", "-c", env + script}, out);
    if (log) *log = ReadBytes(out);
    return status;
  }

  // The machine's clone, its driver set up as the manual says.
  void SetUpClone(const std::string& name) {
    std::string driver = ShellQuote(LV_EXE);
    if (GetParam().sealed) {
      driver += " --passphrase-fd 3 --merge-driver %O %A %B 3<" + ShellQuote(dir.File("pass"));
    } else {
      driver += " --merge-driver %O %A %B";
    }
    std::string log;
    ASSERT_EQ(Sh("git clone -q origin.git " + name + " && cd " + name +
                     " && git config merge.linkvlt.name 'linkvlt sites' && git config "
                     "merge.linkvlt.driver " +
                     ShellQuote(driver),
                 &log),
              0)
        << log;
  }

  void Commit(const std::string& clone, const std::string& contents, const std::string& what) {
    WriteBytes(dir.File(clone + "/SITES.DAT"), contents);
    std::string log;
    ASSERT_EQ(Sh("cd " + clone + " && git add -A && git commit -qm " + ShellQuote(what), &log), 0)
        << log;
  }

  void SetUp() override {
    WriteBytes(dir.File("pass"), std::string(kPassphrase) + "\n");
    std::string log;
    ASSERT_EQ(Sh("git init -q --bare origin.git && git init -q first && cd first && "
                 "printf 'SITES.DAT -text -diff merge=linkvlt\\n' > .gitattributes",
                 &log),
              0)
        << log;
    WriteBytes(dir.File("first/SITES.DAT"),
               FileOf({{"alpha", "a"}, {"bravo", "b"}, {"charlie", "c"}, {"delta", "d"}}));
    ASSERT_EQ(Sh("cd first && git add -A && git commit -qm start && git push -q ../origin.git "
                 "HEAD:main && cd .. && git --git-dir=origin.git symbolic-ref HEAD refs/heads/main",
                 &log),
              0)
        << log;
    SetUpClone("one");
    SetUpClone("two");
  }

  TempDir dir;
};

TEST_P(GitMergeTest, BothMachinesChangesEndUpOnBothAfterAPull) {
  // One: changes alpha and bravo, adds echo, deletes delta.
  Commit("one",
         FileOf({{"alpha", "a1", 10}, {"bravo", "b1", 20}, {"charlie", "c"}, {"echo", "e", 10}},
                {{"delta", "", 10}}),
         "one");
  std::string log;
  ASSERT_EQ(Sh("cd one && git push -q origin HEAD:main", &log), 0) << log;
  // Two: changes charlie, deletes bravo (before one changed it), adds foxtrot.
  Commit("two",
         FileOf({{"alpha", "a"}, {"charlie", "c2", 10}, {"delta", "d"}, {"foxtrot", "f", 10}},
                {{"bravo", "", 15}}),
         "two");
  ASSERT_EQ(Sh("cd two && git pull -q --no-rebase --no-edit origin main", &log), 0) << log;
  // Two's sites in their order, then what one brought (bravo, which one
  // changed after two deleted it, among them).
  const std::vector<std::string> merged = {"alpha=a1", "charlie=c2", "foxtrot=f", "bravo=b1",
                                           "echo=e"};
  std::vector<std::string> got = SitesOf(dir.File("two/SITES.DAT"));
  EXPECT_EQ(got, merged);
  if (GetParam().sealed) {
    EXPECT_EQ(ReadBytes(dir.File("two/SITES.DAT")).find("foxtrot"), std::string::npos);
  }
  // No copy of git's temporary files is left in the work tree.
  ASSERT_EQ(Sh("cd two && test -z \"$(git status --porcelain)\"", &log), 0) << log;

  // One takes the merge back: both hold the same table.
  ASSERT_EQ(Sh("cd two && git push -q origin HEAD:main && cd ../one && git pull -q --no-rebase "
               "--no-edit origin main",
               &log),
            0)
      << log;
  EXPECT_EQ(ReadBytes(dir.File("one/SITES.DAT")), ReadBytes(dir.File("two/SITES.DAT")));
}

TEST_P(GitMergeTest, ASiteChangedOnBothIsTheNewerOneOrForDosBothAndAConflict) {
  Commit("one", FileOf({{"alpha", "one", 30}, {"bravo", "b"}, {"charlie", "c"}, {"delta", "d"}}),
         "one");
  std::string log;
  ASSERT_EQ(Sh("cd one && git push -q origin HEAD:main", &log), 0) << log;
  Commit("two", FileOf({{"alpha", "two", 20}, {"bravo", "b"}, {"charlie", "c"}, {"delta", "d"}}),
         "two");
  const int pulled = Sh("cd two && git pull --no-rebase --no-edit origin main", &log);
  const std::vector<std::string> got = SitesOf(dir.File("two/SITES.DAT"));
  if (GetParam().kind == Kind::kLong) {
    EXPECT_EQ(pulled, 0) << log;
    EXPECT_EQ(got, (std::vector<std::string>{"alpha=one", "bravo=b", "charlie=c", "delta=d"}));
    return;
  }
  // Without times the user decides: git stops, the file holds both.
  EXPECT_NE(pulled, 0) << log;
  EXPECT_NE(log.find("CONFLICT"), std::string::npos) << log;
  EXPECT_EQ(
      got, (std::vector<std::string>{"alpha=two", "bravo=b", "charlie=c", "delta=d", "alpha=one"}));
}

INSTANTIATE_TEST_SUITE_P(Layouts, GitMergeTest,
                         ::testing::Values(GitCase{Kind::kDos, false}, GitCase{Kind::kDos, true},
                                           GitCase{Kind::kLong, false}, GitCase{Kind::kLong, true}),
                         CaseName);

}  // namespace
}  // namespace scenarios
