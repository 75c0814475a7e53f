#include "platform/core_dumps.h"

#include <sys/prctl.h>
#include <sys/resource.h>

namespace platform {

void KeepSecretsOutOfCoreDumps() {
  const rlimit none = {0, 0};
  (void)setrlimit(RLIMIT_CORE, &none);
  (void)prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

}  // namespace platform
