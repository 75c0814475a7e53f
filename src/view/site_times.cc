#include "view/site_times.h"

#include <ctime>

namespace view {

std::string LocalMinute(sites::LongTime time) {
  if (time == 0) return "-";
  constexpr sites::LongTime kPerSecond = 1000000000;
  // Floor division: a time before 1970 still names its own minute.
  sites::LongTime seconds = time / kPerSecond;
  if (time % kPerSecond < 0) --seconds;
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm local{};
  if (localtime_r(&t, &local) == nullptr) return "-";
  char text[32];
  if (std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local) == 0) return "-";
  return text;
}

std::string SiteTimesLine(sites::LongTime created, sites::LongTime changed) {
  return "Created: " + LocalMinute(created) + "  Changed: " + LocalMinute(changed);
}

}  // namespace view
