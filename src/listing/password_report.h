// The password report: of the sites a listing takes (the marked ones when
// any is marked, else all), those whose password is empty, weak (zxcvbn's
// score 2 or less, with its reason), reused (groups of sites sharing one
// password, each group counted) or breached (found in a Pwned Passwords
// file named by the user). One line per finding, grouped by kind; the
// lines name sites, never show a password, and open the site they name.
//
// Passwords are checked as UTF-8, the way they are typed on a web page: a
// DOS field's CP437 bytes as their characters, a long field's text whole.
// Every copy of them the report makes lies in one locked buffer, wiped when
// the report is done.
//
// DOS records carry no time of change, so the report has no "old"
// finding: a layout that keeps change times adds kOld with its days.
#pragma once

#include <memory_resource>
#include <string>
#include <vector>

#include "sites/site_state.h"

namespace listing {

enum class Finding { kEmpty, kWeak, kReused, kBreached };

struct ReportLine {
  Finding finding;
  int record = 0;
  // The line as the printout shows it: CP437 for a DOS file's report,
  // UTF-8 for a long-field file's, with the name in its column either way.
  std::pmr::string text;
};

struct PasswordReport {
  // The lines name sites: they live in `memory`, the site memory, so that an
  // encrypted file's names are in locked pages and wiped with them.
  explicit PasswordReport(std::pmr::memory_resource* memory = std::pmr::get_default_resource())
      : lines(memory) {}

  sites::Layout layout = sites::Layout::kDos;  // of the file whose sites were checked
  int sites_checked = 0;
  bool marked_only = false;  // the marked sites, not the whole table
  int empty = 0;
  int weak = 0;
  int reused_sites = 0;
  int reused_groups = 0;
  int breached = 0;
  // Why breaches were not checked: no file named, or the file's fault.
  std::string breach_note;
  std::pmr::vector<ReportLine> lines;
};

// `pwned_file`: the Pwned Passwords file to look passwords up in (its
// system spelling); empty for none.
PasswordReport MakePasswordReport(sites::SiteState& state, const std::string& pwned_file);

// "40 sites: 2 empty, 3 weak, 4 reused in 2 groups, 1 breached" (or
// "3 marked sites: ..."); the breached count only when they were checked.
std::string ReportSummary(const PasswordReport& report);

// The PwnedPasswords setting of [General] (empty when unset).
std::string PwnedPasswordsSetting(const sites::SiteState& state);

}  // namespace listing
