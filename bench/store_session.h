// The site state alone on a data file, for one iteration of a storage
// benchmark: no screen, no keys.
#pragma once

#include <functional>
#include <string>

#include "sites/site_state.h"

namespace bench {

class StoreSession {
 public:
  // Opens `data_file` (which must exist) in `folder`.
  StoreSession(const std::string& folder, const std::string& data_file);
  ~StoreSession();
  StoreSession(const StoreSession&) = delete;
  StoreSession& operator=(const StoreSession&) = delete;

  // Storage waits for no key: f always returns by itself.
  bool Run(const std::function<void()>& f) {
    f();
    return true;
  }
  bool KeysUsed() const { return true; }

  sites::SiteState sites;
};

}  // namespace bench
