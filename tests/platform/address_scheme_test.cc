// The scheme of an address as a browser reads it, the question both the O
// key and the HTML listing ask before they hand an address on.
#include "platform/address_scheme.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace platform {
namespace {

struct SchemeCase {
  std::string address;
  std::optional<std::string> scheme;
  bool harmless;
};

TEST(AddressSchemeTest, ReadsTheSchemeAsABrowserDoes) {
  const SchemeCase cases[] = {
      {"http://example.com/a:b", "http", true},
      {"HTTPS://example.com", "https", true},
      {"mailto:me@example.com", "mailto", true},
      {"ftp://files.example", "ftp", true},
      {"example.com", std::nullopt, true},
      {"", std::nullopt, true},
      {" JavaScript:alert(1)", "javascript", false},
      {std::string("\x01\x1f javascript:x"), "javascript", false},
      {"java\tscript:x", "javascript", false},
      {"java\r\nscript:x", "javascript", false},
      {"javascript:1/alert(1)", "javascript", false},
      {"data:text/html,x", "data", false},
      {"file:///etc/passwd", "file", false},
      {"vbscript:x", "vbscript", false},
      {"a+b-c.d:x", "a+b-c.d", false},
      // A host and a port are no scheme; the port may be broken by a tab.
      {"example.com:8080", std::nullopt, true},
      {"example.com:80\t80/x", std::nullopt, true},
      {"localhost:3000/x", std::nullopt, true},
      {"example.com:", std::nullopt, true},
      {"example.com:80x", "example.com", false},
      {"example.com:/x", "example.com", false},
      {"localhost:x", "localhost", false},
      // No scheme: it must start with a letter and hold only scheme characters.
      {":x", std::nullopt, true},
      {"1abc:x", std::nullopt, true},
      {"ab c:x", std::nullopt, true},
      {"a/b:c", std::nullopt, true},
      {"ab\xc3\xa9:x", std::nullopt, true},
  };
  for (const SchemeCase& c : cases) {
    EXPECT_EQ(AddressScheme(c.address), c.scheme) << c.address;
    EXPECT_EQ(HasHarmlessScheme(c.address), c.harmless) << c.address;
  }
}

}  // namespace
}  // namespace platform
