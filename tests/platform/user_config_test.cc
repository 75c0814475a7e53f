#include "platform/user_config.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(UserSettingsFileNameTest, XdgConfigHomeThenHome) {
  const struct {
    const char* what;
    const char* xdg;
    const char* home;
    const char* name;
  } cases[] = {
      {"XDG_CONFIG_HOME set", "/cfg", "/home/me", "/cfg/linkvlt/LINKVLT.INI"},
      {"unset: under HOME", nullptr, "/home/me", "/home/me/.config/linkvlt/LINKVLT.INI"},
      {"empty counts as unset", "", "/home/me", "/home/me/.config/linkvlt/LINKVLT.INI"},
      {"relative is ignored", "cfg", "/home/me", "/home/me/.config/linkvlt/LINKVLT.INI"},
      {"neither", nullptr, nullptr, ""},
      {"relative HOME", nullptr, "me", ""},
      {"any bytes stay as they are", "/home/jos\xC3\xA9\xFF", nullptr,
       "/home/jos\xC3\xA9\xFF/linkvlt/LINKVLT.INI"},
  };
  for (const auto& c : cases) EXPECT_EQ(UserSettingsFileName(c.xdg, c.home), c.name) << c.what;
}

}  // namespace
}  // namespace platform
