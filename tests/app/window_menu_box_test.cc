// The window-menu box on the program's own windows: it is drawn where a click
// on it opens the window menu (the main menu), and a minimised main menu
// comes back with its hot keys working.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/program_fixture.h"
#include "toolkit/frame.h"
#include "toolkit/keys.h"

namespace {

using testing_support::ProgramTest;

// Where "[box]" stands on a screen, each place as row and the glyph's column.
std::vector<std::pair<int, int>> FindBoxes(const tk::Screen& screen) {
  const std::string box = {'[', static_cast<char>(tk::kWindowMenuGlyph), ']'};
  std::vector<std::pair<int, int>> found;
  for (int row = 0; row < tk::kScreenRows; ++row) {
    const std::string text = screen.RowText(row);
    for (size_t at = text.find(box); at != std::string::npos; at = text.find(box, at + 1)) {
      found.emplace_back(row, static_cast<int>(at) + 1);
    }
  }
  return found;
}

class WindowMenuBoxTest : public ProgramTest {};

TEST_F(WindowMenuBoxTest, MinimisedMainMenuComesBackAndItsHotKeysWork) {
  tk::Screen menu;
  backend.PushKey(tk::kKeyEnter);
  Snapshot(&menu);
  ASSERT_EQ(RunProgram(), 0);
  const auto boxes = FindBoxes(menu);
  ASSERT_EQ(boxes.size(), 1u) << menu.ToString();
  const auto box = boxes.front();

  tk::Screen minimised, back;
  backend.PushKey(tk::kKeyEnter);
  backend.PushClick(box.first, box.second);
  backend.PushKey('n');  // Minimise
  Snapshot(&minimised);
  backend.PushKey('u');  // brings the menu back and unmarks all
  Snapshot(&back);
  ASSERT_EQ(RunProgram(), 0);
  EXPECT_EQ(minimised.ToString().find("Add site"), std::string::npos) << minimised.ToString();
  EXPECT_NE(minimised.RowText(tk::kScreenRows - 1).find("any key brings it back"),
            std::string::npos);
  EXPECT_NE(back.ToString().find("All records are now unmarked"), std::string::npos)
      << back.ToString();
  EXPECT_NE(back.ToString().find("Add site"), std::string::npos);
}

// Forms (the site list, the entry form, every dialog) have no window menu:
// the only box on the screen is the main menu's, where it shows.
TEST_F(WindowMenuBoxTest, FormsShowNoBox) {
  WriteSites({{"a", "x"}});
  tk::Screen menu, list, entry;
  backend.PushKey(tk::kKeyEnter);
  Snapshot(&menu);
  backend.PushKey('l');
  Snapshot(&list);
  backend.PushKeys({tk::kKeyEsc, 'a'});
  Snapshot(&entry);
  ASSERT_EQ(RunProgram(), 0);
  const auto menu_box = FindBoxes(menu);
  ASSERT_EQ(menu_box.size(), 1u) << menu.ToString();
  EXPECT_NE(list.ToString().find("Space=Mark"), std::string::npos) << list.ToString();
  EXPECT_NE(entry.ToString().find("Site Details"), std::string::npos) << entry.ToString();
  for (const tk::Screen* shot : {&list, &entry}) {
    for (const auto& box : FindBoxes(*shot)) {
      EXPECT_EQ(box, menu_box.front()) << shot->ToString();
    }
  }
}

}  // namespace
