/*
 * Checks the resource-text parser, the shipped resource file and the rules that decide which
 * resource text is loaded. Small inline texts pin how statements become form, menu and status-line
 * specs, and a table of broken texts pins the fault and line reported for each. The shipped file
 * is parsed once and compared with the numbers, sizes, letters and commands listed here, so a
 * change to it needs a matching change in these tables. The last part works in a temporary folder
 * and loads text the way a program name would select it.
 */
#include "toolkit/resource/resource_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/common/temp_dir.h"
#include "toolkit/resource/help_file.h"
#include "toolkit/resource/resource_locator.h"
#include "toolkit/screen/events.h"
#include "toolkit/screen/keys.h"

namespace tk {
namespace {

// Parses text that must be good; a fault fails the test with its message.
ResourceFile MustParse(std::string_view text) {
  // A fault is recorded without stopping the caller, which receives an empty ResourceFile. Tests
  // therefore check a looked-up resource for null before reading it.
  auto result = ResourceFile::Parse(text, "test.res");
  if (const auto* error = std::get_if<ResourceError>(&result)) {
    ADD_FAILURE() << error->ToString();
    return ResourceFile{};
  }
  return std::get<ResourceFile>(std::move(result));
}

// Built on first use and then shared, so the pointers and references that tests take from it stay
// valid to the end of the run. A parse fault shows up in the first test to call it.
const ResourceFile& RealResources() {
  static const ResourceFile file =
      MustParse(testing_support::ReadBytes(testing_support::SourcePath("resources/LINKVLT.RES")));
  return file;
}

TEST(CaptionTest, TextAndHotLetter) {
  struct Case {
    const char* caption;
    const char* text;
    char hot;
  };
  // The hot letter is given in upper case whatever the caption has, so E~x~it gives X. When the
  // tildes enclose more than one character the first counts, and a caption without tildes gives 0.
  const Case cases[] = {
      {"~S~ave", "Save", 'S'},       {"E~x~it", "Exit", 'X'}, {"A~l~l fields", "All fields", 'L'},
      {"~F1~ Help", "F1 Help", 'F'}, {"Plain", "Plain", 0},   {"", "", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CaptionText(c.caption), c.text) << c.caption;
    EXPECT_EQ(HotLetter(c.caption), c.hot) << c.caption;
  }
}

TEST(ResourceErrorTest, NamesFileAndLine) {
  EXPECT_EQ((ResourceError{"LINKVLT.RES", 12, "bad number"}).ToString(),
            "LINKVLT.RES, line 12: bad number");
  EXPECT_EQ((ResourceError{"LINKVLT.RES", 0, "cannot open"}).ToString(),
            "LINKVLT.RES: cannot open");
}

TEST(ResourceParseTest, FormStatementsLandInFormSpec) {
  // A raw string, so the backslashes reach the parser, which has to resolve \" and \x82 itself.
  // The two fields edit bytes 4 to 13 and 14 to 19, filling the 20-byte buffer without sharing a
  // byte, and the choice starts at byte 0.
  const ResourceFile file = MustParse(R"(# a comment line
form 3 sample   # trailing comment
  size 12 50
  title "A \"quoted\" title"
  help 7
  buffer 20
  colours text=71 frame=72 title=73 field=74 focus=75 button=76 hot=7E
  static row=1 col=2 text="Caf\x82:"
  field id=1 row=2 col=3 offset=4 length=10 help=8 password
  field id=2 row=3 col=3 width=6 offset=14 length=6
  choice id=3 row=5 col=3 width=12 offset=0 options="~O~ne|~T~wo|Th~r~ee" help=9
  list id=4 row=1 col=30 width=10 height=4
  button row=9 col=2 text="~G~o" command=10001 help=10
  button id=6 row=9 col=20 width=9 text="~S~top" command=102
end
)");
  const FormSpec* form = file.Form(3);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->name, "sample");
  EXPECT_EQ(form->rows, 12);
  EXPECT_EQ(form->cols, 50);
  EXPECT_EQ(form->title, "A \"quoted\" title");
  EXPECT_EQ(form->help_topic, 7);
  EXPECT_EQ(form->data_size, 20);
  EXPECT_EQ(form->text_attr, 0x71);
  EXPECT_EQ(form->frame_attr, 0x72);
  EXPECT_EQ(form->title_attr, 0x73);
  EXPECT_EQ(form->field_attr, 0x74);
  EXPECT_EQ(form->focus_attr, 0x75);
  EXPECT_EQ(form->button_attr, 0x76);
  EXPECT_EQ(form->hot_attr, 0x7E);
  // Controls keep the order of their statements, so the fixed indexes below depend on the order in
  // the text above. The count stops the test before an index could run past the end.
  ASSERT_EQ(form->controls.size(), 7u);

  const ControlSpec& label = form->controls[0];
  EXPECT_EQ(label.kind, ControlKind::kStaticText);
  EXPECT_EQ(label.caption, "Caf\x82:");
  EXPECT_EQ(label.width, 5);  // from the caption

  const ControlSpec& secret = form->controls[1];
  EXPECT_EQ(secret.kind, ControlKind::kTextField);
  EXPECT_EQ(secret.id, 1);
  EXPECT_EQ(secret.row, 2);
  EXPECT_EQ(secret.col, 3);
  EXPECT_EQ(secret.offset, 4);
  EXPECT_EQ(secret.length, 10);
  EXPECT_EQ(secret.width, 10);  // no width: as wide as its length
  EXPECT_EQ(secret.help_topic, 8);
  EXPECT_TRUE(secret.password);

  const ControlSpec& narrow = form->controls[2];
  EXPECT_EQ(narrow.width, 6);
  EXPECT_FALSE(narrow.password);
  // A help attribute that is not given is stored as topic 0.
  EXPECT_EQ(narrow.help_topic, 0);

  const ControlSpec& choice = form->controls[3];
  EXPECT_EQ(choice.kind, ControlKind::kChoice);
  EXPECT_EQ(choice.options, (std::vector<std::string>{"~O~ne", "~T~wo", "Th~r~ee"}));
  EXPECT_EQ(choice.height, 3);  // one option a line
  EXPECT_EQ(choice.width, 12);

  const ControlSpec& list = form->controls[4];
  EXPECT_EQ(list.kind, ControlKind::kList);
  EXPECT_EQ(list.id, 4);
  EXPECT_EQ(list.width, 10);
  EXPECT_EQ(list.height, 4);

  const ControlSpec& go = form->controls[5];
  EXPECT_EQ(go.kind, ControlKind::kButton);
  // A button may leave out its id, which then reads 0.
  EXPECT_EQ(go.id, 0);
  EXPECT_EQ(go.caption, "~G~o");
  EXPECT_EQ(go.width, 4);  // "Go" and a column either side
  EXPECT_EQ(go.command, 10001);
  EXPECT_EQ(go.help_topic, 10);

  EXPECT_EQ(form->controls[6].width, 9);
  // The text gives 102, the value of kEvCancel, so a form can name one of the toolkit's own events
  // as a button's command.
  EXPECT_EQ(form->controls[6].command, kEvCancel);

  // Only form 3 was defined. Forms, menus and status lines are numbered separately, so it answers
  // to neither of the other two lookups.
  EXPECT_EQ(file.Form(1), nullptr);
  EXPECT_EQ(file.Menu(3), nullptr);
  EXPECT_EQ(file.StatusLine(3), nullptr);
}

TEST(ResourceParseTest, MenusAndStatusLines) {
  // Uses CR LF line ends, and both quoted and bare words as text: quotes are needed only where the
  // text contains a blank.
  const ResourceFile file = MustParse(
      "menu 2 things\r\n"
      "  title Things\r\n"
      "  colours text=17 hot=1E bar=70 barhot=74 frame=1F title=4F\r\n"
      "  item \"~O~pen\" command=10001 help=5\r\n"
      "  item E~x~it command=10002\r\n"
      "end\r\n"
      "status 1 STATUS\r\n"
      "  colours text=30 hot=3E\r\n"
      "  item \"~F10~ Menu\" key=F10 command=10003\r\n"
      "  item \"~Alt-Q~ Quit\" key=alt-q command=10004\r\n"
      "end\r\n");
  const MenuSpec* menu = file.Menu(2);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->name, "things");
  EXPECT_EQ(menu->title, "Things");
  EXPECT_EQ(menu->text_attr, 0x17);
  EXPECT_EQ(menu->hot_attr, 0x1E);
  EXPECT_EQ(menu->bar_attr, 0x70);
  EXPECT_EQ(menu->bar_hot_attr, 0x74);
  EXPECT_EQ(menu->frame_attr, 0x1F);
  EXPECT_EQ(menu->title_attr, 0x4F);
  ASSERT_EQ(menu->items.size(), 2u);
  EXPECT_EQ(menu->items[0].text, "~O~pen");
  EXPECT_EQ(menu->items[0].command, 10001);
  EXPECT_EQ(menu->items[0].help_topic, 5);
  EXPECT_EQ(menu->items[1].text, "E~x~it");
  EXPECT_EQ(menu->items[1].help_topic, 0);

  const StatusLineSpec* status = file.StatusLine(1);
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(status->name, "STATUS");
  EXPECT_EQ(status->text_attr, 0x30);
  EXPECT_EQ(status->hot_attr, 0x3E);
  ASSERT_EQ(status->items.size(), 2u);
  EXPECT_EQ(status->items[0].key, kKeyF10);
  // The key was written alt-q, so key names are matched without regard to case.
  EXPECT_EQ(status->items[1].key, AltKey('q'));
  EXPECT_EQ(status->items[1].command, 10004);
}

TEST(ResourceParseTest, StatusKeyNames) {
  struct Case {
    const char* name;
    int key;
  };
  const Case cases[] = {{"F1", kKeyF1},   {"f2", kKeyF2},         {"F9", kKeyF9},
                        {"F12", kKeyF12}, {"Alt-A", AltKey('a')}, {"ALT-Z", AltKey('z')}};
  for (const Case& c : cases) {
    // A status line with one item and no colours statement is complete enough to parse, which
    // keeps the key name the only thing that varies.
    const std::string text =
        std::string("status 1 S\n item \"~K~\" key=") + c.name + " command=10001\nend\n";
    const ResourceFile file = MustParse(text);
    ASSERT_NE(file.StatusLine(1), nullptr) << c.name;
    EXPECT_EQ(file.StatusLine(1)->items.at(0).key, c.key) << c.name;
  }
}

// A small form that is good; the fault cases below are built from its lines.
constexpr const char* kForm =
    "form 1 f\n"                                              // 1
    "  size 6 30\n"                                           // 2
    "  buffer 10\n"                                           // 3
    "  field id=1 row=1 col=1 width=10 offset=0 length=10\n"  // 4
    "  button row=3 col=1 text=\"~O~K\" command=10001\n"      // 5
    "end\n";                                                  // 6

// If this base had a fault of its own, the cases built on it could report that one instead of the
// fault they are meant to show.
TEST(ResourceParseTest, TheBaseOfTheFaultCasesIsGood) {
  const ResourceFile file = MustParse(kForm);
  EXPECT_NE(file.Form(1), nullptr);
}

// Each text has one intended fault, and the test pins the line and a part of the message. Many
// texts stop right after the bad line without an end, which also shows that the bad line is
// reported before the missing end.
TEST(ResourceParseTest, FaultsNameTheirLine) {
  struct Case {
    const char* what;
    std::string text;
    int line;
    const char* fault;  // a part of the message
  };
  const std::string base = kForm;
  const std::string head = "form 1 f\n  size 6 30\n  buffer 10\n";  // lines 1-3
  // Form sizes include the frame. In a 6 x 30 form the last usable cell is row 4, column 28: a
  // button at column 26 that is 4 wide reaches column 29, and a list at row 2 with height 4
  // reaches row 5. Buffer bytes count from 0, so offset 6 with length 5 needs byte 10 of a 10-byte
  // buffer, and offsets 0 and 4 with lengths 5 and 2 share byte 4. A clash is reported at the
  // later line and names the earlier one.
  const Case cases[] = {
      {"unknown keyword at the top", "\n# c\nfrm 1 f\n", 3, "unknown keyword 'frm'"},
      {"unknown keyword in a form", head + "  colour text=70\nend\n", 4,
       "unknown keyword 'colour'"},
      {"bad number", "form 1 f\n  size 6 3O\n", 2, "bad number '3O'"},
      {"number out of range", "form 1 f\n  size 26 30\n", 2, "bad number '26'"},
      {"unterminated quote", "form 1 f\n  title \"Site\n", 2, "unterminated quote"},
      {"unknown escape", "form 1 f\n  title \"a\\qb\"\n", 2, "unknown escape"},
      {"short hex escape", "form 1 f\n  title \"a\\x8\"\n", 2, "two hex digits"},
      {"text glued to a quote", "form 1 f\n  title \"a\"b\n", 2, "unexpected 'b'"},
      {"control character", "form 1 f\n  size 6 30\x01\n", 2, "control character"},
      {"duplicate form number", base + "\nform 1 g\n", 8, "second form numbered 1"},
      {"duplicate form name", base + "form 2 f\n", 7, "second form with the name f"},
      {"bad resource name", "menu 1 9lives\n", 1, "bad menu name"},
      {"missing end at the end of the file", base + "menu 1 m\n  item \"~A~\" command=1\n", 7,
       "has no 'end'"},
      {"missing end before the next form",
       head + "  button row=1 col=1 text=\"~O~K\" command=1\nform 2 g\n", 5, "'end' missing"},
      {"end outside a resource", "end\n", 1, "'end' outside"},
      {"end with words after it", head + "  button row=1 col=1 text=~O~K command=1\nend now\n", 5,
       "'end' takes nothing"},
      {"second size", "form 1 f\n  size 6 30\n  size 7 30\n", 3, "second 'size'"},
      {"form without size", "form 1 f\n  static row=1 col=1 text=Hi\nend\n", 1, "has no 'size'"},
      {"form without controls", "form 1 f\n  size 6 30\nend\n", 1, "has no controls"},
      {"unknown attribute", head + "  button row=1 col=1 text=~O~K command=1 colour=1\n", 4,
       "unknown attribute 'colour'"},
      {"attribute given twice", head + "  button row=1 row=2 col=1 text=~O~K command=1\n", 4,
       "'row' given twice"},
      {"unknown flag", head + "  field id=1 row=1 col=1 offset=0 length=5 secret\n", 4,
       "unknown word 'secret'"},
      {"missing attribute", head + "  field id=1 row=1 col=1 length=5\n", 4, "needs offset="},
      {"button past the right edge", head + "  button row=1 col=26 text=~O~K command=1\nend\n", 4,
       "reaches column 29"},
      {"list past the bottom", head + "  list id=1 row=2 col=1 width=5 height=4\nend\n", 4,
       "reaches row 5"},
      {"field outside the buffer", head + "  field id=1 row=1 col=1 offset=6 length=5\nend\n", 4,
       "outside the 10-byte buffer"},
      {"field without a buffer",
       "form 1 f\n  size 6 30\n  field id=1 row=1 col=1 offset=0 length=5\nend\n", 3,
       "needs the form's 'buffer'"},
      {"fields sharing bytes",
       head + "  field id=1 row=1 col=1 offset=0 length=5\n"
              "  field id=2 row=2 col=1 offset=4 length=2\nend\n",
       5, "edits bytes the field of line 4"},
      {"overlapping controls",
       head +
           "  static row=1 col=1 text=\"Name:\"\n  field id=1 row=1 col=5 offset=0 length=5\nend\n",
       5, "overlaps the static text of line 4"},
      {"field wider than its length", head + "  field id=1 row=1 col=1 width=6 offset=0 length=5\n",
       4, "more than its length"},
      {"two controls with one id",
       head + "  field id=1 row=1 col=1 offset=0 length=5\n"
              "  list id=1 row=2 col=1 width=5 height=1\nend\n",
       5, "id 1 is also used on line 4"},
      {"hot letter used twice",
       head + "  button row=1 col=1 text=~O~K command=1\n"
              "  button row=1 col=10 text=~O~ff command=2\nend\n",
       5, "hot letter O is also used on line 4"},
      {"hot letter of an option clashes with a button",
       head + "  choice id=1 row=1 col=1 width=8 offset=0 options=\"~Y~es|~N~o\"\n"
              "  button row=4 col=1 text=~N~ever command=2\nend\n",
       5, "hot letter N"},
      {"button without hot letter", head + "  button row=1 col=1 text=OK command=1\n", 4,
       "needs one hot letter"},
      {"unpaired tilde", head + "  button row=1 col=1 text=\"~O~K~\" command=1\n", 4,
       "unpaired '~'"},
      {"two letters as the hot key", head + "  button row=1 col=1 text=\"~OK~\" command=1\n", 4,
       "enclose one letter"},
      {"tilde in a static text", head + "  static row=1 col=1 text=\"~N~ame\"\n", 4,
       "'~' in a static text"},
      {"button narrower than its caption",
       head + "  button row=1 col=1 width=3 text=\"~C~ancel\" command=1\n", 4, "narrower"},
      {"empty option", head + "  choice id=1 row=1 col=1 width=8 offset=0 options=\"~A~||~B~\"\n",
       4, "empty option"},
      {"option wider than the choice",
       head + "  choice id=1 row=1 col=1 width=3 offset=0 options=\"~L~ong\"\n", 4,
       "wider than the choice"},
      {"title wider than the form",
       "form 1 f\n  size 6 10\n  title \"Much too long\"\n"
       "  static row=1 col=1 text=x\nend\n",
       3, "title is wider"},
      {"bad colour", "form 1 f\n  colours text=7\n", 2, "bad colour '7'"},
      {"unknown colour", "menu 1 m\n  colours field=70\n", 2, "unknown colour 'field'"},
      {"colour without a value", "menu 1 m\n  colours text=\n", 2, "no value after 'text='"},
      {"menu without items", "menu 1 m\n  title Menu\nend\n", 1, "has no items"},
      {"menu item without command", "menu 1 m\n  item \"~A~dd\" help=3\n", 2, "needs command="},
      {"menu hot letter twice", "menu 1 m\n  item ~A~dd command=1\n  item ~A~gain command=2\nend\n",
       3, "hot letter A is also used on line 2"},
      {"menu command twice", "menu 1 m\n  item ~A~dd command=1\n  item ~B~ye command=1\nend\n", 3,
       "command 1 is also used on line 2"},
      {"unknown status key", "status 1 s\n  item \"~F13~ x\" key=F13 command=1\n", 2,
       "unknown key 'F13'"},
      {"status key twice",
       "status 1 s\n  item ~F1~ key=F1 command=1\n  item ~F1~x key=f1 command=2\nend\n", 3,
       "key is also used on line 2"},
      {"status item without key", "status 1 s\n  item ~F1~ command=1\n", 2, "needs key="},
      {"text without a name", head + "  static row=1 col=1 \"Name\"\n", 4, "without a name"},
  };
  for (const Case& c : cases) {
    // Called directly and not through MustParse, since here a successful parse is the failure.
    auto result = ResourceFile::Parse(c.text, "bad.res");
    const auto* error = std::get_if<ResourceError>(&result);
    ASSERT_NE(error, nullptr) << c.what << ": parsed without a fault";
    EXPECT_EQ(error->file, "bad.res") << c.what;
    EXPECT_EQ(error->line, c.line) << c.what << ": " << error->ToString();
    // Only a fragment has to match, so the wording around it can change without touching the
    // table.
    EXPECT_NE(error->fault.find(c.fault), std::string::npos)
        << c.what << ": got \"" << error->fault << "\"";
  }
}

// --- The program's own resource file --------------------------------------

TEST(RealResourceFileTest, HoldsEveryResourceOfTheProgram) {
  const ResourceFile& file = RealResources();
  // Pairs each form's number with its name, so renumbering or renaming one in the resource file
  // fails here.
  const std::map<int, std::string> forms = {
      {1, "getsitedata"}, {2, "jumpform"}, {3, "printform"},  {4, "recordview"}, {5, "saveasform"},
      {6, "confirmdel"},  {7, "findform"}, {8, "importform"}, {9, "fileexists"}};
  for (const auto& [number, name] : forms) {
    const FormSpec* form = file.Form(number);
    ASSERT_NE(form, nullptr) << name;
    EXPECT_EQ(form->name, name);
  }
  ASSERT_NE(file.Menu(1), nullptr);
  EXPECT_EQ(file.Menu(1)->name, "mainmenu");
  ASSERT_NE(file.Menu(2), nullptr);
  EXPECT_EQ(file.Menu(2)->name, "findmenu");
  ASSERT_NE(file.StatusLine(1), nullptr);
  EXPECT_EQ(file.StatusLine(1)->name, "STATUS");
}

TEST(RealResourceFileTest, FormsFitTheirViewsAndCarryTheirButtons) {
  struct Case {
    int form;
    int max_rows;
    int max_cols;
    std::map<char, int> buttons;  // hot letter -> command
  };
  // The row and column limits are upper bounds, so a form may shrink freely. The buttons must
  // match exactly in hot letter and command. One command may serve several forms, as 10001 and
  // 10002 do in forms 1 and 5.
  const Case cases[] = {
      {1, 20, 75, {{'S', 10001}, {'C', 10002}}},
      {2, 7, 40, {{'O', 10003}, {'C', 10011}}},
      {3, 10, 40, {{'O', 10019}, {'C', 10020}}},
      {4,
       22,
       80,
       {{'V', 10021}, {'A', 10022}, {'M', 10024}, {'D', 10026}, {'E', 10027}, {'P', 10029}}},
      {5, 8, 50, {{'O', 10001}, {'C', 10002}}},
      {6, 7, 40, {{'Y', 10032}, {'N', 10031}}},
      {7, 8, 60, {{'F', 10033}, {'C', 10034}}},
      {8, 8, 45, {{'A', 10038}, {'R', 10036}, {'C', kEvCancel}}},
      {9, 4, 40, {{'R', 10039}, {'A', 10040}, {'C', kEvCancel}}},
  };
  for (const Case& c : cases) {
    const FormSpec* form = RealResources().Form(c.form);
    ASSERT_NE(form, nullptr) << c.form;
    EXPECT_LE(form->rows, c.max_rows) << form->name;
    EXPECT_LE(form->cols, c.max_cols) << form->name;
    // Comparing whole maps catches a button that is absent, added or changed, whatever its
    // position. Keying by hot letter loses nothing, because the parser refuses two controls with
    // the same letter.
    std::map<char, int> buttons;
    for (const ControlSpec& control : form->controls) {
      if (control.kind == ControlKind::kButton)
        buttons[HotLetter(control.caption)] = control.command;
    }
    EXPECT_EQ(buttons, c.buttons) << form->name;
  }
}

TEST(RealResourceFileTest, SiteFormEditsTheRecordFieldsInOrder) {
  const FormSpec* form = RealResources().Form(1);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->data_size, 192);
  struct Field {
    const char* label;
    int offset;
    int length;
    bool password;
  };
  // The fields lie end to end in the buffer: 0 + 32 = 32, 32 + 60 = 92, then 107, 122 and 137, and
  // 137 + 55 = 192, the form's data size. Changing one length shifts each offset after it.
  const Field expected[] = {{"Name Of Site:", 0, 32, false},  {"Address:", 32, 60, false},
                            {"Type Of Site:", 92, 15, false}, {"Username:", 107, 15, false},
                            {"Password:", 122, 15, true},     {"Comment:", 137, 55, false}};
  std::vector<const ControlSpec*> fields;
  for (const ControlSpec& c : form->controls) {
    if (c.kind == ControlKind::kTextField) fields.push_back(&c);
  }
  // Must stop the test on a mismatch, because the loop below indexes expected by the field's
  // position.
  ASSERT_EQ(fields.size(), std::size(expected));
  for (size_t i = 0; i < fields.size(); ++i) {
    const ControlSpec& field = *fields[i];
    EXPECT_EQ(field.offset, expected[i].offset) << expected[i].label;
    EXPECT_EQ(field.length, expected[i].length) << expected[i].label;
    EXPECT_EQ(field.password, expected[i].password) << expected[i].label;
    // Its label is the static text that ends nearest to its left on its row.
    const ControlSpec* label = nullptr;
    for (const ControlSpec& c : form->controls) {
      // A candidate must end at or before the field's first column, and among those the one
      // starting furthest right wins. This matters on a row with several labels and fields, where
      // the first label would otherwise be taken for the second field.
      if (c.kind == ControlKind::kStaticText && c.row == field.row &&
          c.col + c.width <= field.col && (!label || c.col > label->col)) {
        label = &c;
      }
    }
    ASSERT_NE(label, nullptr) << expected[i].label;
    EXPECT_EQ(label->caption, expected[i].label);
  }
}

TEST(RealResourceFileTest, TextBuffersHaveTheProgramsSizes) {
  struct Case {
    int form;
    int buffer;  // the one field edits the whole buffer
  };
  // Each field must start at 0 and span the whole buffer, so a buffer size and its field length
  // have to change together.
  const Case cases[] = {{2, 8}, {5, 40}, {7, 35}};
  for (const Case& c : cases) {
    const FormSpec* form = RealResources().Form(c.form);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->data_size, c.buffer) << form->name;
    int fields = 0;
    for (const ControlSpec& control : form->controls) {
      if (control.kind != ControlKind::kTextField) continue;
      // Counted so that a form without a text field fails, as the checks in this loop would then
      // not run at all.
      ++fields;
      EXPECT_EQ(control.offset, 0) << form->name;
      EXPECT_EQ(control.length, c.buffer) << form->name;
    }
    EXPECT_EQ(fields, 1) << form->name;
  }
}

TEST(RealResourceFileTest, PrintFormChoosesTextHtmlOrPrinter) {
  const FormSpec* form = RealResources().Form(3);
  ASSERT_NE(form, nullptr);
  // One byte holds the whole answer of this form: the number of the chosen option.
  EXPECT_EQ(form->data_size, 1);
  const ControlSpec* choice = nullptr;
  for (const ControlSpec& c : form->controls) {
    if (c.kind == ControlKind::kChoice) choice = &c;
  }
  ASSERT_NE(choice, nullptr);
  EXPECT_EQ(choice->offset, 0);
  // The order matters, since an option's position gives its value. Swapping two options in the
  // resource file would change what a stored value selects.
  const std::vector<std::pair<std::string, char>> expected = {
      {"Text file", 'T'}, {"HTML file", 'H'}, {"Printer", 'P'}};  // values 1, 2, 3
  ASSERT_EQ(choice->options.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(CaptionText(choice->options[i]), expected[i].first);
    EXPECT_EQ(HotLetter(choice->options[i]), expected[i].second);
  }
}

TEST(RealResourceFileTest, SiteListIsControlOne) {
  const FormSpec* form = RealResources().Form(4);
  ASSERT_NE(form, nullptr);
  const ControlSpec* list = nullptr;
  for (const ControlSpec& c : form->controls) {
    if (c.kind == ControlKind::kList) list = &c;
  }
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->id, 1);
  // The frame takes one column on each side, hence the 2.
  EXPECT_EQ(list->width, form->cols - 2);  // as wide as the window allows
}

TEST(RealResourceFileTest, MenusInTheirOrderWithTheirLetters) {
  struct Case {
    int menu;
    std::vector<std::pair<char, int>> items;
  };
  // Items are compared as a list, so their order on the menu counts, unlike the buttons of the
  // forms above. The commands need not ascend: 10023 stands between 10007 and 10025.
  const Case cases[] = {
      {1,
       {{'A', 10004},
        {'L', 10005},
        {'F', 10006},
        {'G', 10007},
        {'P', 10023},
        {'U', 10025},
        {'I', 10028},
        {'E', 10037},
        {'S', 10030},
        {'O', 10041},
        {'H', 10008},
        {'X', 10009}}},
      {2,
       {{'N', 10012},
        {'A', 10013},
        {'T', 10014},
        {'U', 10015},
        {'P', 10016},
        {'C', 10017},
        {'L', 10018},
        {'X', 10035}}},
  };
  for (const Case& c : cases) {
    const MenuSpec* menu = RealResources().Menu(c.menu);
    ASSERT_NE(menu, nullptr);
    std::vector<std::pair<char, int>> items;
    for (const MenuItemSpec& item : menu->items)
      items.emplace_back(HotLetter(item.text), item.command);
    EXPECT_EQ(items, c.items) << menu->name;
  }
}

TEST(RealResourceFileTest, StatusLineHelpAndExitFitColumnsOneToTwenty) {
  const StatusLineSpec* status = RealResources().StatusLine(1);
  ASSERT_NE(status, nullptr);
  ASSERT_EQ(status->items.size(), 2u);
  EXPECT_EQ(CaptionText(status->items[0].text), "F1 Help");
  EXPECT_EQ(status->items[0].key, kKeyF1);
  EXPECT_EQ(status->items[0].command, kEvHelp);
  EXPECT_EQ(CaptionText(status->items[1].text), "Alt-X Exit");
  EXPECT_EQ(status->items[1].key, AltKey('x'));
  EXPECT_EQ(status->items[1].command, 10009);
  // The status line draws its items from column 2, two columns apart.
  int last_col = 1;
  for (const StatusItemSpec& item : status->items) {
    last_col += static_cast<int>(CaptionText(item.text).size()) + 2;
  }
  // Takes off the gap counted after the last item: 22 - 2 = 20, exactly the limit, so neither
  // caption can grow by even one character.
  last_col -= 2;
  EXPECT_LE(last_col, 20);
}

TEST(RealResourceFileTest, EveryMenuItemFormAndInputHasHelpThatExists) {
  // Parsed here without the MustParse helper, which handles resource files only.
  auto help = HelpFile::Parse(
      testing_support::ReadBytes(testing_support::SourcePath("resources/LINKVLT.HLP")),
      "LINKVLT.HLP");
  const auto* error = std::get_if<ResourceError>(&help);
  // The streamed message is evaluated only when the assertion fails, so error is not null whenever
  // ToString is called on it.
  ASSERT_EQ(error, nullptr) << error->ToString();
  const HelpFile& pages = std::get<HelpFile>(help);

  // Topic 0 means that no help was given, so it is refused even though the help file may have a
  // topic with that number. The checks do not stop the test, so one run lists every gap.
  auto check = [&](int topic, const std::string& what) {
    EXPECT_NE(topic, 0) << what << " has no help topic";
    EXPECT_NE(pages.Topic(topic), nullptr) << what << " names missing help topic " << topic;
  };
  for (const auto& [number, form] : RealResources().forms()) {
    check(form.help_topic, form.name);
    for (const ControlSpec& c : form.controls) {
      if (c.kind == ControlKind::kStaticText) continue;  // takes no focus
      // The name joins form, caption and id, because fields and lists have no caption and would
      // otherwise look alike in the message.
      check(c.help_topic, form.name + " control " + CaptionText(c.caption) + std::to_string(c.id));
    }
  }
  for (const auto& [number, menu] : RealResources().menus()) {
    for (const MenuItemSpec& item : menu.items) check(item.help_topic, menu.name + " " + item.text);
  }
}

// --- Finding the resource text ------------------------------------------------

class ResourceLocatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "lv_res_XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs the string's writable buffer, and
    // pattern holds the real folder name only after this call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    // The overload with an error code does not throw for file system errors, so a failed clean-up
    // does not fail the test.
    std::filesystem::remove_all(dir_, ignored);
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  // Creates the folders on the way and replaces an existing file. Binary mode keeps line ends as
  // given, and the temporary stream closes at the end of the statement, so the file is complete
  // before the next call reads it.
  void Write(const std::string& name, const std::string& text) const {
    std::filesystem::create_directories((dir_ / name).parent_path());
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }

  std::filesystem::path dir_;
};

// A valid resource text with a menu and no form, so a test can tell it from the built-in text by
// looking for form 1.
constexpr const char* kOverride = "menu 1 mainmenu\n  item \"~Q~uit\" command=10009\nend\n";

// Compares byte for byte, so the text built into the program must be renewed whenever the file in
// the source tree changes.
TEST_F(ResourceLocatorTest, BuiltInTextIsTheRepositoryFile) {
  EXPECT_EQ(std::string(BuiltinResourceText()),
            testing_support::ReadBytes(testing_support::SourcePath("resources/LINKVLT.RES")));
}

// A name ending in .EXE selects the file with .RES in its place, or the built-in text if there is
// none. Any other name is opened as it stands, and failing that is an error with no fallback.
TEST_F(ResourceLocatorTest, WhichTextIsRead) {
  Write("bin/LINKVLT.RES", kOverride);
  // The folder name also contains .EXE, so replacing the first match in the path instead of the
  // last would look in a folder that does not exist.
  Write("EXE.EXE/LINKVLT.RES", kOverride);
  Write("dev/LINKVLT.RES", kOverride);
  Write("lower/linkvlt.exe", "not resources");
  const std::string builtin(BuiltinResourceText());
  struct Case {
    const char* what;
    std::string name;
    std::string text;  // empty: a fault is expected
  };
  // The .EXE files themselves are never created, so the choice depends on the name and on the .RES
  // file alone. The match is case-sensitive: a name ending in .exe is read as the resource text
  // itself.
  const Case cases[] = {
      {"program with a .RES beside it", Path("bin/LINKVLT.EXE"), kOverride},
      {"program without one", Path("empty/LINKVLT.EXE"), builtin},
      {"only the final .EXE is replaced", Path("EXE.EXE/LINKVLT.EXE"), kOverride},
      {"development build name", Path("dev/LINKVLT.RES"), kOverride},
      {"missing development file", Path("dev/MISSING.RES"), ""},
      {"lower-case .exe is a plain file name", Path("lower/linkvlt.exe"), "not resources"},
      {"a folder is not a resource file", Path("dev"), ""},
  };
  for (const Case& c : cases) {
    auto result = LoadResourceText(c.name);
    if (c.text.empty()) {
      const auto* error = std::get_if<ResourceError>(&result);
      ASSERT_NE(error, nullptr) << c.what;
      EXPECT_EQ(error->fault, "cannot open") << c.what;
      EXPECT_EQ(error->line, 0) << c.what;
      // The error names the file exactly as the caller gave it.
      EXPECT_EQ(error->file, c.name) << c.what;
    } else {
      const auto* text = std::get_if<std::string>(&result);
      ASSERT_NE(text, nullptr) << c.what << ": " << std::get<ResourceError>(result).ToString();
      EXPECT_EQ(*text, c.text) << c.what;
    }
  }
}

TEST_F(ResourceLocatorTest, LoadResourcesParsesWhatItFinds) {
  // The folder is still empty, so this loads the built-in text.
  auto builtin = LoadResources(Path("LINKVLT.EXE"));
  ASSERT_TRUE(std::holds_alternative<ResourceFile>(builtin))
      << std::get<ResourceError>(builtin).ToString();
  EXPECT_NE(std::get<ResourceFile>(builtin).Form(1), nullptr);

  Write("LINKVLT.RES", kOverride);
  // The same name now gives a different result, so the folder is looked at again on each call.
  auto overridden = LoadResources(Path("LINKVLT.EXE"));
  ASSERT_TRUE(std::holds_alternative<ResourceFile>(overridden));
  // The file beside the program replaces the built-in resources as a whole. Nothing is merged in,
  // so form 1 is gone.
  EXPECT_EQ(std::get<ResourceFile>(overridden).Form(1), nullptr);
  ASSERT_NE(std::get<ResourceFile>(overridden).Menu(1), nullptr);

  Write("LINKVLT.RES", "form 1 f\n  size 99 10\n");
  auto broken = LoadResources(Path("LINKVLT.EXE"));
  const auto* error = std::get_if<ResourceError>(&broken);
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->file, Path("LINKVLT.RES"));  // the file that was read
  EXPECT_EQ(error->line, 2);
}

}  // namespace
}  // namespace tk
