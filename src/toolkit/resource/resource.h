// What the resource file describes: forms, menus and status lines, by kind and
// number. The reader (resource_file.h) turns the text file into these specs;
// the widgets (form.h, menu.h, status_line.h) are built from them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/screen/events.h"

namespace tk {

// The five form-control kinds, with the toolkit's numbers.
enum class ControlKind : int {
  kButton = 1,      // reports its command when pressed
  kStaticText = 2,  // a caption; takes no focus
  kChoice = 3,      // one of several options: sets one data byte to 1, 2, 3 ...
  kList = 9,        // list of text lines from a table; bound selection variable
  kTextField = 10,  // edits a fixed-length byte area of the form's data buffer in place
};

struct ControlSpec {
  ControlKind kind = ControlKind::kStaticText;
  int id = 0;   // control number within the form (the list of the record view is 1)
  int row = 1;  // position inside the frame, 1-based
  int col = 1;
  int width = 0;   // visible width (text field, list, button; 0 = from the caption)
  int height = 1;  // list: visible lines
  // Caption; a '~' before a letter marks its hot letter ("~S~ave" or "~S~ave").
  std::string caption;
  EventCode command = kEvNone;  // button: the code it reports
  int help_topic = 0;
  int offset = 0;                    // text field / choice: first byte in the data buffer
  int length = 0;                    // text field: bytes edited
  bool password = false;             // text field shows '*' per character; F2 reveals
  bool digits_only = false;          // text field takes the digits 0..9 only
  std::vector<std::string> options;  // choice: captions of values 1, 2, 3 ...
};

struct FormSpec {
  int number = 0;
  std::string name;  // getsitedata, jumpform, ...
  int rows = 0;      // outer size, frame included
  int cols = 0;
  std::string title;
  uint8_t text_attr = 0x70;
  uint8_t frame_attr = 0x70;
  uint8_t title_attr = 0x70;
  uint8_t field_attr = 0x1F;  // text fields and the list
  uint8_t focus_attr = 0x1E;  // the focused control
  uint8_t button_attr = 0x20;
  uint8_t hot_attr = 0x2E;  // highlighted letter of a button
  int help_topic = 0;
  // Bytes of the data buffer the form's fields and choices edit; every one of
  // them lies inside it, so the caller binds a buffer at least this long.
  int data_size = 0;
  std::vector<ControlSpec> controls;
};

struct MenuItemSpec {
  std::string text;  // with '~' before its hot letter
  EventCode command = kEvNone;
  int help_topic = 0;
};

struct MenuSpec {
  int number = 0;
  std::string name;  // mainmenu, findmenu
  std::string title;
  uint8_t text_attr = 0x70;
  uint8_t hot_attr = 0x74;
  uint8_t bar_attr = 0x1F;  // item under the selection bar
  uint8_t bar_hot_attr = 0x1E;
  uint8_t frame_attr = 0x70;
  uint8_t title_attr = 0x70;
  std::vector<MenuItemSpec> items;
};

struct StatusItemSpec {
  std::string text;             // "F1 Help", with '~' around the key part to highlight it
  int key = 0;                  // tk::Key that triggers it
  EventCode command = kEvNone;  // code reported; kEvHelp (103) for the help request
};

struct StatusLineSpec {
  int number = 0;
  std::string name;  // STATUS
  uint8_t text_attr = 0x70;
  uint8_t hot_attr = 0x74;
  std::vector<StatusItemSpec> items;
};

}  // namespace tk
