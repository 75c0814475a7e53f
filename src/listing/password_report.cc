/*
 * Reads the passwords of the listed sites as UTF-8 and turns what it learns about them into report
 * lines. MakePasswordReport has the sites read into a Checked, sorts their indexes by password and
 * walks the runs of equal ones, so that a run is rated and looked up once. The results go into
 * per-site vectors that share Checked's index, and the lines are built from those at the end, kind
 * by kind. ReportSummary later words the counts and gives a breached count only when breach_note
 * is empty.
 */
#include "listing/password_report.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <optional>

#include "listing/column_text.h"
#include "listing/listing_sites.h"
#include "platform/cp437.h"
#include "platform/password_strength.h"
#include "platform/pwned_passwords.h"
#include "settings/settings_file.h"
#include "sites/password_buffer.h"

namespace listing {

namespace {

constexpr int kWeakScore = 2;
// A DOS password field in UTF-8: 15 characters of up to 3 bytes.
constexpr size_t kPasswordSlot = 48;
// The heading in report_listing.cc is spaced for this width, so the two have to change together.
constexpr size_t kNameColumns = 26;

// The sites taken and their passwords as UTF-8, all passwords back to back
// in one locked buffer.
struct Checked {
  explicit Checked(std::pmr::memory_resource* memory) : names(memory) {}
  // The vectors run in parallel: entry i of each belongs to the i-th site taken, and starts and
  // lengths count bytes in passwords.
  std::vector<int> records;
  std::pmr::vector<std::pmr::string> names;  // as stored: CP437 or UTF-8
  std::vector<size_t> starts;
  std::vector<uint16_t> lengths;
  sites::PasswordBuffer passwords;

  // The view points into the locked buffer, so it holds only until passwords is resized. Both
  // readers resize once, before their first copy.
  std::string_view Password(size_t i) const {
    return passwords.view().substr(starts[i], lengths[i]);
  }
  // Room for one more password of `size` bytes at the end.
  bool Fits(size_t size) const { return End() + size <= passwords.size(); }
  // The end of the last password is the room used so far, as ReadLongPasswords leaves no gaps:
  // starts 0 and 5 with lengths 5 and 7 give 12.
  size_t End() const { return starts.empty() ? 0 : starts.back() + lengths.back(); }
};

// CP437 to UTF-8 straight into the locked slot; every CP437 character is in
// the Basic Multilingual Plane, so 3 bytes at most.
uint16_t PutUtf8(std::string_view cp437, uint8_t* out) {
  size_t n = 0;
  for (const char byte : cp437) {
    const char32_t c = platform::Cp437ToUnicode(static_cast<uint8_t>(byte));
    // U+0041 stays one byte, U+00E9 becomes C3 A9 and U+2500 becomes E2 94 80.
    if (c < 0x80) {
      out[n++] = static_cast<uint8_t>(c);
    } else if (c < 0x800) {
      out[n++] = static_cast<uint8_t>(0xC0 | (c >> 6));
      out[n++] = static_cast<uint8_t>(0x80 | (c & 0x3F));
    } else {
      out[n++] = static_cast<uint8_t>(0xE0 | (c >> 12));
      out[n++] = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
      out[n++] = static_cast<uint8_t>(0x80 | (c & 0x3F));
    }
  }
  return static_cast<uint16_t>(n);
}

// Only trailing spaces count as padding; leading ones stay part of the text. A field of nothing
// but spaces gives an empty view, which is how a blank password becomes an Empty finding.
std::string_view TrimmedView(std::string_view field) {
  const size_t end = field.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : field.substr(0, end + 1);
}

void ReadDosPasswords(sites::SiteState& state, Checked& c) {
  // One allocation for the whole table: locked memory is slow to get.
  c.passwords.Resize(static_cast<size_t>(std::max<int>(state.record_count, 1)) * kPasswordSlot);
  ForEachListedSite(state, [&](int record, const sites::SiteRecord& site) {
    // Slots are counted by sites taken, not by record number, so the third site taken starts at
    // byte 96 whichever record it is.
    const size_t at = c.records.size() * kPasswordSlot;
    if (at + kPasswordSlot > c.passwords.size()) return;  // no memory: not checked
    c.records.push_back(record);
    c.names.emplace_back(TrimmedView(site.FieldView(sites::Field::kSiteName)));
    c.starts.push_back(at);
    c.lengths.push_back(
        PutUtf8(TrimmedView(site.FieldView(sites::Field::kPassword)), c.passwords.data() + at));
  });
}

// A long site's password is UTF-8 already and is checked whole.
void ReadLongPasswords(const sites::SiteState& state, Checked& c) {
  // A first pass adds up the lengths so that the buffer is sized once. The second pass has to
  // visit the same sites for the total to hold.
  size_t total = 0;
  ForEachListedLongSite(state, [&](int, const sites::LongSiteView& site) {
    total += site.Text(sites::Field::kPassword).size();
  });
  // At least one byte is asked for, even when no site is taken or every password is empty.
  c.passwords.Resize(std::max<size_t>(total, 1));
  ForEachListedLongSite(state, [&](int n, const sites::LongSiteView& site) {
    const std::string_view password = site.Text(sites::Field::kPassword);
    if (!c.Fits(password.size())) return;  // no memory: not checked
    const size_t at = c.End();
    std::copy(password.begin(), password.end(), c.passwords.data() + at);
    c.records.push_back(n);
    c.names.emplace_back(site.Text(sites::Field::kSiteName));
    c.starts.push_back(at);
    c.lengths.push_back(static_cast<uint16_t>(password.size()));
  });
}

Checked ReadPasswords(sites::SiteState& state) {
  Checked c(&state.site_memory);
  if (state.layout == sites::Layout::kLong) {
    ReadLongPasswords(state, c);
  } else {
    ReadDosPasswords(state, c);
  }
  return c;
}

// "Weak       12  Name Of Site                Detail": the name in its
// column, a DOS name cut at its bytes and a long one by display width.
std::pmr::string Line(sites::Layout layout, const char* kind, int record, std::string_view name,
                      const std::string& detail, std::pmr::memory_resource* memory) {
  char head[32];
  // Kind, number and gaps take 8 + 1 + 5 + 2 = 16 characters, which is where the name column
  // starts. The clamp below turns a negative result into an empty head and keeps the length inside
  // the buffer.
  const int n = std::snprintf(head, sizeof head, "%-8s %5d  ", kind, record);
  std::pmr::string line(
      head, static_cast<size_t>(std::clamp(n, 0, static_cast<int>(sizeof head) - 1)), memory);
  if (layout == sites::Layout::kLong) {
    AppendUtf8Column(name, kNameColumns, line);
  } else {
    line += name.substr(0, kNameColumns);
    // The min keeps the unsigned subtraction from wrapping when the name is longer than the
    // column. A 10-byte name gets 16 spaces.
    line.append(kNameColumns - std::min(name.size(), kNameColumns), ' ');
  }
  line += "  ";
  line += detail;
  return line;
}

std::string Plural(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

std::string PwnedPasswordsSetting(const sites::SiteState& state) {
  return settings::ReadSetting(state.settings_files, "General", "PwnedPasswords");
}

PasswordReport MakePasswordReport(sites::SiteState& state, const std::string& pwned_file) {
  PasswordReport report(&state.site_memory);
  report.layout = state.layout;
  report.marked_only = state.marks.AnyMarked();
  const Checked c = ReadPasswords(state);
  const size_t n = c.records.size();
  report.sites_checked = static_cast<int>(n);

  // Equal passwords side by side, in record order within each run: one
  // estimate and one lookup per distinct password.
  std::vector<size_t> order(n);
  std::iota(order.begin(), order.end(), 0);
  // Only indexes move; the passwords stay where they lie in the locked buffer. For sites with
  // passwords b, a, b, a the order becomes 1, 3, 0, 2.
  std::stable_sort(order.begin(), order.end(),
                   [&c](size_t a, size_t b) { return c.Password(a) < c.Password(b); });
  // A site with an empty password keeps these starting values, since its run is skipped below: no
  // group, a size of 1, a score above kWeakScore and no sightings.
  std::vector<int> group_of(n, 0);  // reuse group number, 0 for none
  std::vector<int> group_size(n, 1);
  std::vector<int> score(n, 4);
  std::vector<std::string> reason(n);
  std::vector<uint64_t> seen(n, 0);

  // Holds a value only while the file is usable; the lookup and the clearing of seen both test it.
  std::optional<platform::PwnedPasswordsFile> pwned;
  if (pwned_file.empty()) {
    report.breach_note = "Breaches not checked: no Pwned Passwords file named";
  } else {
    pwned.emplace();
    if (!pwned->Open(pwned_file)) {
      // The reason has to be read before reset, which destroys the object that gives it.
      report.breach_note = "Breaches not checked: the file " + pwned->reason();
      pwned.reset();
    }
  }
  platform::PasswordHasher hasher;
  platform::StrengthEstimator estimator;
  sites::PasswordBuffer hex(platform::kSha1HexLength);

  // Runs of equal passwords, numbered as groups by their first site.
  std::vector<std::pair<size_t, size_t>> runs;  // [begin, end) in order
  for (size_t at = 0; at < n;) {
    size_t end = at + 1;
    while (end < n && c.Password(order[end]) == c.Password(order[at])) ++end;
    runs.emplace_back(at, end);
    at = end;
  }
  std::vector<size_t> reused_runs;
  for (const auto& [begin, end] : runs) {
    const size_t first = order[begin];
    const std::string_view password = c.Password(first);
    // Sites without a password would otherwise form a run of their own and be reported as sharing
    // one.
    if (password.empty()) continue;
    const platform::PasswordStrength strength = estimator.Estimate(password);
    uint64_t count = 0;
    if (pwned && hasher.HexDigest(password, hex.data())) {
      const std::optional<uint64_t> found = pwned->Count(hex.view());
      if (found) {
        count = *found;
      } else {
        // From here on no run is looked up, but the remaining ones still get their score and their
        // reuse.
        report.breach_note = "Breaches not checked: the file " + pwned->reason();
        pwned.reset();
      }
    }
    for (size_t k = begin; k < end; ++k) {
      score[order[k]] = strength.score;
      reason[order[k]] = strength.reason;
      seen[order[k]] = count;
      group_size[order[k]] = static_cast<int>(end - begin);
    }
    // This is a position in order, not a site's index. As the sort is stable, order[begin] is the
    // first site of the run.
    if (end - begin > 1) reused_runs.push_back(begin);
  }
  // A check stopped part-way answers for no site: nothing is shown breached.
  if (!pwned) std::fill(seen.begin(), seen.end(), 0);
  // Runs lie in password order, so they are rearranged by first site before they get numbers. With
  // b, a, b, a the runs begin at 0 and 2 and their first sites are 1 and 0, so the b sites become
  // group 1 and the a sites group 2.
  std::sort(reused_runs.begin(), reused_runs.end(),
            [&order](size_t a, size_t b) { return order[a] < order[b]; });
  for (size_t g = 0; g < reused_runs.size(); ++g) {
    // Only the start of a run was kept, so its end is found again by comparing passwords. The test
    // of k against n comes first because it guards order[k].
    for (size_t k = reused_runs[g]; k < n && group_size[order[k]] > 1 &&
                                    c.Password(order[k]) == c.Password(order[reused_runs[g]]);
         ++k) {
      group_of[order[k]] = static_cast<int>(g + 1);
    }
  }

  // One pass per kind keeps the findings grouped. A site can have lines under several kinds, for
  // example weak and reused.
  for (size_t i = 0; i < n; ++i) {
    if (c.lengths[i] == 0) {
      ++report.empty;
      report.lines.push_back({Finding::kEmpty, c.records[i],
                              Line(report.layout, "Empty", c.records[i], c.names[i], "no password",
                                   &state.site_memory)});
    }
  }
  for (size_t i = 0; i < n; ++i) {
    if (c.lengths[i] == 0 || score[i] > kWeakScore) continue;
    ++report.weak;
    std::string detail = "score " + std::to_string(score[i]);
    if (!reason[i].empty()) detail += ": " + reason[i];
    report.lines.push_back(
        {Finding::kWeak, c.records[i],
         Line(report.layout, "Weak", c.records[i], c.names[i], detail, &state.site_memory)});
  }
  report.reused_groups = static_cast<int>(reused_runs.size());
  // Going through the sites once per group keeps a group's lines together, in the order the sites
  // were read. Three sites in the first group each get "group 1, 3 sites share it".
  for (size_t g = 0; g < reused_runs.size(); ++g) {
    for (size_t i = 0; i < n; ++i) {
      if (group_of[i] != static_cast<int>(g + 1)) continue;
      ++report.reused_sites;
      const std::string detail = "group " + std::to_string(g + 1) + ", " +
                                 Plural(group_size[i], "site", "sites") + " share it";
      report.lines.push_back(
          {Finding::kReused, c.records[i],
           Line(report.layout, "Reused", c.records[i], c.names[i], detail, &state.site_memory)});
    }
  }
  for (size_t i = 0; i < n; ++i) {
    // Zero covers a password that was not found, one never looked up and a check that stopped, so
    // none of these gives a line.
    if (seen[i] == 0) continue;
    ++report.breached;
    const std::string detail = "seen " + std::to_string(seen[i]) + " times in breaches";
    report.lines.push_back(
        {Finding::kBreached, c.records[i],
         Line(report.layout, "Breached", c.records[i], c.names[i], detail, &state.site_memory)});
  }
  return report;
}

std::string ReportSummary(const PasswordReport& report) {
  std::string text = Plural(report.sites_checked, report.marked_only ? "marked site" : "site",
                            report.marked_only ? "marked sites" : "sites") +
                     ": " + std::to_string(report.empty) + " empty, " +
                     std::to_string(report.weak) + " weak, " + std::to_string(report.reused_sites) +
                     " reused in " + Plural(report.reused_groups, "group", "groups");
  // Whenever a note is set the count is 0, which would read as nothing found, so it is left out.
  if (report.breach_note.empty()) text += ", " + std::to_string(report.breached) + " breached";
  return text;
}

}  // namespace listing
