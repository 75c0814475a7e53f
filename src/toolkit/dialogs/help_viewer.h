// The help viewer: a modal window that shows one topic of the help file at a
// time and follows the links between topics.
//
// The window has `text_rows` rows of `text_cols` columns for the page, then a
// rule with the position in the page and a row of buttons (Index, Back,
// Close) with the topic's title at its right. With the program's settings it
// is 25 x 79 cells, frame included, and covers the whole desktop.
//
// Keys: Up / Down / PgUp / PgDn / Home / End scroll; Tab and Shift-Tab select
// the next or previous link (the page scrolls to it); Enter follows the
// selected link; Backspace, Alt-B or B go back to the page seen before;
// Alt-I or I show the index topic; Esc, Alt-C or C close the viewer. A click
// on a link follows it, a click on a button presses it.
//
// The file is read and checked at every call, so a help file edited while
// the program runs is shown as it now is. A file that cannot be read or has
// a fault shows that fault (file, line, what is wrong) instead of a page; a
// topic the file lacks shows a page that says so, with a link to the index.
#pragma once

#include <cstdint>
#include <string>

#include "toolkit/toolkit.h"

namespace tk {

struct HelpWindowSettings {
  int text_rows = 20;
  int text_cols = 75;
  uint8_t text_attr = 0x1F;  // bright white on blue
  int frame = 1;             // 0 = none, 1 = single line
  uint8_t frame_attr = 0x1F;
  std::string title = "Help On Linkvault";
  uint8_t title_attr = 0x1F;
  uint8_t link_attr = 0x1E;           // a link: yellow on blue
  uint8_t selected_link_attr = 0x70;  // the link Tab selected
  uint8_t button_attr = 0x20;
  uint8_t button_hot_attr = 0x2F;  // the hot letter of a button
  int index_topic = 11;            // what Index shows
};

// Runs the viewer on `topic` until the user closes it. Throws SessionEnded
// when the session ends under it; the window is closed either way.
void RunHelpViewer(Toolkit& toolkit, const std::string& help_file_name, int topic,
                   const HelpWindowSettings& settings);

}  // namespace tk
