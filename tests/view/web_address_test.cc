// Which addresses the O key opens and how, and the browser commands it tries.
#include "view/web_address.h"

#include <gtest/gtest.h>

namespace view {
namespace {

// Each row goes through MakeBrowsable and must give both the refusal and the exact URL, so a
// refused address also has to leave the URL empty.
TEST(WebAddressTest, SchemesOpenedAndRefused) {
  struct Case {
    const char* address;
    const char* url;  // "" when refused
    AddressRefusal refusal;
  };
  const Case cases[] = {
      {"www.example.com", "https://www.example.com", AddressRefusal::kNone},
      {"  example.com/a b  ", "https://example.com/a b", AddressRefusal::kNone},
      {"example.com:8080/x", "https://example.com:8080/x", AddressRefusal::kNone},
      {"localhost:3000", "https://localhost:3000", AddressRefusal::kNone},
      {"http://example.com", "http://example.com", AddressRefusal::kNone},
      {"HTTPS://Example.com", "HTTPS://Example.com", AddressRefusal::kNone},
      {"ftp://ftp.example.com/pub", "ftp://ftp.example.com/pub", AddressRefusal::kNone},
      {"mailto:jane@example.com", "mailto:jane@example.com", AddressRefusal::kNone},
      {"caf\x82.example", "https://caf\xc3\xa9.example", AddressRefusal::kNone},
      {"javascript:alert(1)", "", AddressRefusal::kScheme},
      {"JavaScript:alert(1)", "", AddressRefusal::kScheme},
      {"file:///etc/passwd", "", AddressRefusal::kScheme},
      {"data:text/html,x", "", AddressRefusal::kScheme},
      {"vbscript:x", "", AddressRefusal::kScheme},
      {"", "", AddressRefusal::kBlank},
      {"      ", "", AddressRefusal::kBlank},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    // The 20 added spaces imitate a padded field, so "" arrives as 20 blanks and must still be
    // kBlank. Outer spaces go, but the one inside "a b" stays.
    const BrowsableAddress got = MakeBrowsable(std::string(c.address) + std::string(20, ' '));
    EXPECT_EQ(got.refusal, c.refusal);
    EXPECT_EQ(got.url, c.url);
  }
}

// A long-field site's address is UTF-8 already: it goes as it is, under
// the same rules.
TEST(WebAddressTest, Utf8AddressesOpenedAndRefused) {
  struct Case {
    const char* address;
    const char* url;  // "" when refused
    AddressRefusal refusal;
  };
  const Case cases[] = {
      {"  https://\xd0\xbf\xd1\x80\xd0\xb8\xd0\xbc\xd0\xb5\xd1\x80.\xd1\x80\xd1\x84/ ",
       "https://\xd0\xbf\xd1\x80\xd0\xb8\xd0\xbc\xd0\xb5\xd1\x80.\xd1\x80\xd1\x84/",
       AddressRefusal::kNone},
      {"\xe4\xbe\x8b\xe3\x81\x88.jp/\xe3\x83\x91\xe3\x82\xb9",
       "https://\xe4\xbe\x8b\xe3\x81\x88.jp/\xe3\x83\x91\xe3\x82\xb9", AddressRefusal::kNone},
      {"caf\xc3\xa9.example", "https://caf\xc3\xa9.example", AddressRefusal::kNone},
      {"javascript:alert('\xe2\x98\xba')", "", AddressRefusal::kScheme},
      {"  ", "", AddressRefusal::kBlank},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    const BrowsableAddress got = MakeBrowsableUtf8(c.address);
    EXPECT_EQ(got.refusal, c.refusal);
    EXPECT_EQ(got.url, c.url);
  }
}

TEST(WebAddressTest, BrowserCommandsFromTheVariable) {
  using Commands = std::vector<std::vector<std::string>>;
  const std::string url = "https://x.example";
  // The parentheses around Commands{...} are needed because the preprocessor would otherwise split
  // the macro's arguments at the commas inside the braces.
  EXPECT_EQ(BrowserCommands(nullptr, url), (Commands{{"xdg-open", url}}));
  EXPECT_EQ(BrowserCommands("", url), (Commands{{"xdg-open", url}}));
  EXPECT_EQ(BrowserCommands("firefox", url), (Commands{{"firefox", url}}));
  // Colons separate alternatives, kept in order, and spaces separate arguments; the URL goes last
  // in each command.
  EXPECT_EQ(BrowserCommands("firefox --new-tab:lynx", url),
            (Commands{{"firefox", "--new-tab", url}, {"lynx", url}}));
  // Here the URL replaces %s in place and is not appended again.
  EXPECT_EQ(BrowserCommands("open %s --bg", url), (Commands{{"open", url, "--bg"}}));
  // Only empty alternatives remain after splitting, so the result is the same default as for a
  // null or empty variable.
  EXPECT_EQ(BrowserCommands("::", url), (Commands{{"xdg-open", url}}));
}

}  // namespace
}  // namespace view
