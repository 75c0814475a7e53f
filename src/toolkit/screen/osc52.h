// The terminal's clipboard sequence (OSC 52): ESC ] 52 ; c ; base64 ESC \.
// Terminals that keep a clipboard (xterm, kitty, foot, WezTerm, tmux with
// set-clipboard on, and many more, also over ssh) put the decoded text on
// it; an empty payload asks them to clear it.
#pragma once

#include <string>
#include <string_view>

namespace tk {

// Standard base64 (RFC 4648, with '=' padding, no line breaks).
std::string Base64(std::string_view bytes);
// The whole sequence for the clipboard selection "c".
std::string Osc52Sequence(std::string_view utf8_text);

}  // namespace tk
