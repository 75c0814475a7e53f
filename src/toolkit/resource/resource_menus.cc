/*
 * Reads the statements inside menu and status line blocks and checks each block whole at its
 * 'end'. MenuStatement and StatusStatement fill menu_ or status_ and note the line of each
 * accepted item in item_lines_. The matching Finish method then looks for items that clash, which
 * no single line can show, and moves the finished block into result_. Both kinds can share
 * item_lines_ because one block is open at a time and Begin clears the list.
 */
#include <map>
#include <utility>

#include "toolkit/resource/resource_parser.h"

namespace tk {

using namespace resource_syntax;

bool ResourceFile::Parser::MenuStatement(const std::string& word,
                                         const std::vector<Token>& tokens) {
  if (word == "title") {
    // Values refuses name=value tokens but not bare words, so a title of one word may stand
    // without quotes.
    if (!Once(word) || !Values(tokens, 1, "title \"Text\"")) return false;
    menu_.title = tokens[1].value;
    return true;
  }
  if (word == "colours") {
    return Colours(tokens, {{"text", &menu_.text_attr},
                            {"hot", &menu_.hot_attr},
                            {"bar", &menu_.bar_attr},
                            {"barhot", &menu_.bar_hot_attr},
                            {"frame", &menu_.frame_attr},
                            {"title", &menu_.title_attr}});
  }
  if (word == "item") {
    if (tokens.size() < 2 || tokens[1].has_key)
      return Fail("expected 'item \"Text\" command=K help=T'");
    AttributeSet a;
    // Loading starts at token 2, past the keyword and the text. The flag list is empty, so a bare
    // word after the text is a fault.
    if (std::string f = a.Load(tokens, 2, {"command", "help"}, {}, "a menu item"); !f.empty()) {
      return Fail(std::move(f));
    }
    MenuItemSpec item;
    item.text = tokens[1].value;
    if (std::string f = CheckMarkup(item.text, true); !f.empty()) return Fail(std::move(f));
    if (!CommandAttr(a, &item.command, "a menu item")) return false;
    if (!Attr(a, "help", 0, kMaxNumber, false, &item.help_topic, "a menu item")) return false;
    menu_.items.push_back(std::move(item));
    // Pushed together with the item, so that item_lines_[i] stays the line of items[i] for
    // FinishMenu.
    item_lines_.push_back(line_);
    return true;
  }
  return Fail("unknown keyword '" + word + "' in " + BlockName());
}

bool ResourceFile::Parser::FinishMenu() {
  if (menu_.items.empty()) return FailAt(block_line_, BlockName() + " has no items");
  std::map<char, int> hot_lines;
  std::map<EventCode, int> command_lines;
  for (size_t i = 0; i < menu_.items.size(); ++i) {
    const MenuItemSpec& item = menu_.items[i];
    const int line = item_lines_[i];
    const char hot = HotLetter(item.text);
    if (auto [it, fresh] = hot_lines.emplace(hot, line); !fresh) {
      return FailAt(line, std::string("hot letter ") + hot + " is also used on line " +
                              std::to_string(it->second));
    }
    if (auto [it, fresh] = command_lines.emplace(item.command, line); !fresh) {
      return FailAt(line, "command " + std::to_string(NumberOf(item.command)) +
                              " is also used on line " + std::to_string(it->second));
    }
  }
  // Begin has already refused a repeated menu number, so this adds a new entry.
  result_.menus_.emplace(menu_.number, std::move(menu_));
  return true;
}

bool ResourceFile::Parser::StatusStatement(const std::string& word,
                                           const std::vector<Token>& tokens) {
  if (word == "colours") {
    return Colours(tokens, {{"text", &status_.text_attr}, {"hot", &status_.hot_attr}});
  }
  if (word == "item") {
    if (tokens.size() < 2 || tokens[1].has_key)
      return Fail("expected 'item \"Text\" key=KEY command=K'");
    AttributeSet a;
    if (std::string f = a.Load(tokens, 2, {"key", "command"}, {}, "a status item"); !f.empty()) {
      return Fail(std::move(f));
    }
    StatusItemSpec item;
    item.text = tokens[1].value;
    // Tested with the markers taken out, so an item made of '~' alone is refused too.
    if (CaptionText(item.text).empty()) return Fail("empty status item");
    // Unlike a menu item, a status item may mark several characters, as in "~F1~ Help", or none.
    if (std::string f = CheckMarkup(item.text, false); !f.empty()) return Fail(std::move(f));
    const Token* key = a.Get("key");
    if (!key) return Fail("a status item needs key=");
    const auto code = ParseKeyName(key->value);
    if (!code) return Fail("unknown key '" + key->value + "' (expected F1..F12 or Alt-A..Alt-Z)");
    item.key = *code;
    if (!CommandAttr(a, &item.command, "a status item")) return false;
    status_.items.push_back(std::move(item));
    item_lines_.push_back(line_);
    return true;
  }
  return Fail("unknown keyword '" + word + "' in " + BlockName());
}

// Status items must differ in their keys. Two of them may report the same command, which
// FinishMenu would refuse.
bool ResourceFile::Parser::FinishStatus() {
  if (status_.items.empty()) return FailAt(block_line_, BlockName() + " has no items");
  std::map<int, int> key_lines;
  for (size_t i = 0; i < status_.items.size(); ++i) {
    if (auto [it, fresh] = key_lines.emplace(status_.items[i].key, item_lines_[i]); !fresh) {
      return FailAt(item_lines_[i], "the key is also used on line " + std::to_string(it->second));
    }
  }
  result_.status_lines_.emplace(status_.number, std::move(status_));
  return true;
}

}  // namespace tk
