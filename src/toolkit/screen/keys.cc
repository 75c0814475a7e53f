/*
 * Turns a key code back into the character it types, by undoing CharKey or looking up the CP437
 * picture.
 */
#include "toolkit/screen/keys.h"

#include "platform/cp437.h"

namespace tk {

char32_t TypedChar(int key) {
  if (key >= kKeySpace && key <= 255) return platform::Cp437ToUnicode(static_cast<uint8_t>(key));
  if (IsUnicodeCharKey(key)) return static_cast<char32_t>(key - kKeyCharBase);
  return 0;
}

}  // namespace tk
