// The whole program run on the headless back-end, as a user would run it:
// a temporary folder (the current folder too) holding the program path's
// neighbours (LINKVLT.HLP, optionally LINKVLT.INI / LINKVLT.RES), keys pushed
// before the run, the screen and the files read afterwards. When the pushed
// keys run out the session ends and the program shuts down in order.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/sealed_format.h"
#include "support/common/temp_dir.h"
#include "support/screen_fixture.h"
#include "toolkit/screen/headless_backend.h"

namespace testing_support {

class ProgramTest : public ::testing::Test {
 protected:
  ProgramTest();

  // Runs the program with these arguments; returns its exit status.
  int RunProgram(const std::vector<std::string>& arguments = {"SITES.DAT"});

  void WriteSites(const std::vector<SiteFields>& sites, const std::string& name = "SITES.DAT");
  // Pushes what another program's save does between two keys: a new
  // SITES.DAT written beside the name and renamed over it.
  void RenameOverDataFile(const std::vector<SiteFields>& sites);
  // The same with a file of any bytes (an encrypted or long-field file).
  void RenameOverDataFile(const std::string& bytes);
  // Runs the program on SITES.DAT: past the About box another program
  // renames `replacement` over it, then a sort and an add are tried and the
  // program left. Returns what the sort showed; *status the exit status.
  tk::Screen SortAndAddAfterReplacement(const std::string& replacement, int* status);
  std::string Row(int row) const { return backend.screen().RowText(row - 1); }
  std::string Text(int row, int col, int len) const {
    return backend.screen().TextAt(row - 1, col - 1, len);
  }
  uint8_t Attr(int row, int col) const { return backend.screen().At(row - 1, col - 1).attr; }
  bool ScreenHas(const std::string& text) const;
  // Pushes a key that checks nothing but records the screen at that point.
  void Snapshot(tk::Screen* into);

  TempDir dir;
  ScopedChdir in_dir{dir.path()};
  std::string program_path;  // dir/LINKVLT.EXE
  // The user's own settings file the run reads first, and the one it reads
  // in the system's place (never the machine's /etc); none unless set.
  std::string user_settings_file;
  std::string system_settings_file;
  tk::HeadlessBackend backend;
  std::ostringstream errors;
  std::ostringstream output;
  // Encrypted files cost libsodium's least here, so that the tests stay
  // fast; a test that needs the program's own key settings sets Shipped().
  platform::SealPolicy seal_policy = platform::SealPolicy::Quick();
};

}  // namespace testing_support
