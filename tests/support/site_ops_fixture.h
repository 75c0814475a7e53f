// The site operations driven on the headless screen: the shared fixture adds
// to ScreenTest a count of status-line refreshes, screen snapshots taken
// while a window waits for its key, and tables of many distinct sites.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "support/screen_fixture.h"
#include "toolkit/screen/keys.h"

namespace sites::testing {

// n distinct sites in a scrambled order (a fixed pseudo-random sequence),
// with names of mixed case, digits and bytes above 127.
inline std::vector<testing_support::SiteFields> ScrambledSites(int n) {
  std::vector<testing_support::SiteFields> sites;
  uint32_t x = 12345;
  const std::string alphabet = "aAbBzZ09 \x82\xe1-";
  for (int i = 0; i < n; ++i) {
    std::string name;
    for (int k = 0; k < 6; ++k) {
      x = x * 1103515245u + 12345u;
      name.push_back(alphabet[(x >> 16) % alphabet.size()]);
    }
    char tail[16];
    std::snprintf(tail, sizeof tail, "%05d", i);
    // Same name prefixes occur, so later fields decide too.
    sites.push_back({name, std::string("http://") + tail, "t", "u", "p", "c"});
  }
  return sites;
}

// True when the bytes are whole records in ascending byte order.
inline bool TableInOrder(const std::string& bytes) {
  if (bytes.size() % 192 != 0) return false;
  for (size_t at = 192; at < bytes.size(); at += 192) {
    if (bytes.compare(at - 192, 192, bytes, at, 192) > 0) return false;
  }
  return true;
}

// The records of a table as a sorted list, to compare tables as multisets.
inline std::vector<std::string> RecordSet(const std::string& bytes) {
  std::vector<std::string> records;
  for (size_t at = 0; at + 192 <= bytes.size(); at += 192) records.push_back(bytes.substr(at, 192));
  std::sort(records.begin(), records.end());
  return records;
}

class SiteOpsTest : public testing_support::ScreenTest {
 protected:
  SiteOpsTest() {
    state.show_site_count = [this] { ++site_count_shown; };
  }

  // While the next window waits for a key: keep the whole screen, then press
  // the key.
  void SnapThenPress(std::string* into, int key = tk::kKeyEnter) {
    backend.PushAction([this, into] { *into = backend.screen().ToString(); });
    backend.PushKey(key);
  }

  static bool Has(const std::string& shot, const std::string& text) {
    return shot.find(text) != std::string::npos;
  }

  int site_count_shown = 0;
};

}  // namespace sites::testing
