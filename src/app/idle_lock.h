// The idle lock of an encrypted data file: after LockAfter minutes without
// a key or click (settings, section General; 10 unless set, 0 never) the
// screen is covered by the passphrase form and the table is wiped from
// memory. The right passphrase brings the user back where they were; giving
// up (Esc, three wrong tries) ends the program.
#pragma once

#include <cstdint>
#include <string>

#include "app/program.h"
#include "settings/settings_file.h"

namespace app {

// Thrown out of the event wait when the user gave up at the lock; the
// entry point shuts down in order and exits with status 1.
struct LockAbandoned {};

inline constexpr int kDefaultLockMinutes = 10;

// LockAfter as read from the settings file: minutes, 0 = never.
int LockAfterMinutes(const settings::SettingsFiles& files);

// Arms the lock when the data file is encrypted (and LockAfter is not 0),
// disarms it otherwise. Called whenever the data file changes.
void ArmIdleLock(Program& program);

// Locks at once: what the idle time runs into.
void LockNow(Program& program);

}  // namespace app
