// The window-menu box on the program's own windows: it is drawn where a click
// on it opens the window menu (the main menu), and a minimised main menu
// comes back with its hot keys working.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "support/program_fixture.h"
#include "toolkit/screen/frame.h"
#include "toolkit/screen/keys.h"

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

// A minimised menu is still open: asking for it again brings that one back,
// where it was moved to, and opens no second one behind it.
TEST_F(WindowMenuBoxTest, AMinimisedFindMenuComesBackAndIsTheOnlyOne) {
  tk::Screen main_menu, find_menu;
  backend.PushKey(tk::kKeyEnter);
  Snapshot(&main_menu);
  backend.PushKey('f');
  Snapshot(&find_menu);
  ASSERT_EQ(RunProgram(), 0);
  const auto main_boxes = FindBoxes(main_menu);
  ASSERT_EQ(main_boxes.size(), 1u) << main_menu.ToString();
  const auto main_box = main_boxes.front();
  std::pair<int, int> find_box{-1, -1};
  for (const auto& box : FindBoxes(find_menu))
    if (box != main_box) find_box = box;
  ASSERT_NE(find_box.first, -1) << find_menu.ToString();

  const std::pair<int, int> moved_box{find_box.first + 3, find_box.second};
  tk::Screen back, closed;
  backend.PushKeys({tk::kKeyEnter, 'f'});
  backend.PushClick(find_box.first, find_box.second);
  backend.PushKeys({'m', tk::kKeyDown, tk::kKeyDown, tk::kKeyDown, tk::kKeyEnter});  // Move
  backend.PushClick(moved_box.first, moved_box.second);
  backend.PushKey('n');  // Minimise: the main menu is in front again
  backend.PushKey('f');
  Snapshot(&back);
  backend.PushKey(tk::kKeyEsc);  // closes it
  backend.PushClick(main_box.first, main_box.second);
  backend.PushKey('w');  // Next window: would show a find menu left behind
  Snapshot(&closed);
  ASSERT_EQ(RunProgram(), 0);
  const auto boxes = FindBoxes(back);
  EXPECT_NE(std::find(boxes.begin(), boxes.end(), moved_box), boxes.end()) << back.ToString();
  EXPECT_EQ(std::find(boxes.begin(), boxes.end(), find_box), boxes.end()) << back.ToString();
  EXPECT_EQ(closed.ToString().find("Find In"), std::string::npos) << closed.ToString();
  EXPECT_NE(closed.ToString().find("Main Menu"), std::string::npos) << closed.ToString();
}
