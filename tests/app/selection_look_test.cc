// The selected line or entry of every window with a selection must stand out
// from the others however the terminal shows colours: with 16, with 8 (the
// Linux console) and with none (vt100).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/program_fixture.h"
#include "toolkit/screen/colour_map.h"
#include "toolkit/screen/keys.h"

namespace {

using testing_support::ProgramTest;
using testing_support::WriteBytes;

struct Place {
  int row = -1;
  int col = -1;
};

// Where `text` last stands on a screen (below a field that may repeat it).
Place Find(const tk::Screen& screen, const std::string& text) {
  for (int row = tk::kScreenRows - 1; row >= 0; --row) {
    const size_t at = screen.RowText(row).find(text);
    if (at != std::string::npos) return {row, static_cast<int>(at)};
  }
  return {};
}

bool SameLook(const tk::CellLook& a, const tk::CellLook& b) {
  return a.pair == b.pair && a.bold == b.bold && a.reverse == b.reverse;
}

class SelectionLookTest : public ProgramTest {};

TEST_F(SelectionLookTest, TheSelectionStandsOutOnEveryTerminal) {
  WriteSites({{"alpha", "http://a"}, {"bravo", "http://b"}});
  WriteBytes(dir.File("ONE.DAT"), "");
  WriteBytes(dir.File("TWO.DAT"), "");
  const struct {
    const char* window;
    std::vector<int> keys;  // from the main menu
    std::string selected;   // text on the selected line (no hot letter)
    std::string other;      // text on a line not selected
  } cases[] = {
      {"main menu", {tk::kKeyDown}, "ist sites", "dd site"},
      {"find menu", {'f'}, "ame of site", "ddress"},
      {"site list", {'l'}, " 1 alpha", " 2 bravo"},
      {"site list, moved", {'l', tk::kKeyDown}, " 2 bravo", " 1 alpha"},
      {"file dialog list", {'o', tk::kKeyTab, tk::kKeyDown}, "ONE.DAT", "TWO.DAT"},
      {"help index link", {'h', tk::kKeyTab}, "Add site", "List sites"},
      {"print form choice", {'p', tk::kKeyDown}, "HTML file", "Text file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.window);
    tk::Screen shot;
    backend.PushKey(tk::kKeyEnter);  // the About box
    for (const int key : c.keys) backend.PushKey(key);
    Snapshot(&shot);
    ASSERT_EQ(RunProgram(), 0);
    const Place selected = Find(shot, c.selected);
    const Place other = Find(shot, c.other);
    ASSERT_GE(selected.row, 0) << shot.ToString();
    ASSERT_GE(other.row, 0) << shot.ToString();
    const uint8_t selected_attr = shot.At(selected.row, selected.col + 1).attr;
    const uint8_t other_attr = shot.At(other.row, other.col + 1).attr;
    for (const tk::ColourMode mode :
         {tk::ColourMode::kSixteen, tk::ColourMode::kEight, tk::ColourMode::kMonochrome}) {
      SCOPED_TRACE(static_cast<int>(mode));
      EXPECT_FALSE(SameLook(tk::LookForAttribute(selected_attr, mode),
                            tk::LookForAttribute(other_attr, mode)))
          << std::hex << int{selected_attr} << " vs " << int{other_attr} << "\n"
          << shot.ToString();
    }
  }
}

}  // namespace
