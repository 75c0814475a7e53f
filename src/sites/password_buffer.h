// The one kind of buffer that holds a password the generator drew or the
// report looks at: locked against swapping and wiped when freed. Every such
// buffer of this program is this type, so that changing the allocator of
// secrets changes them all.
#pragma once

#include "platform/secure_memory.h"

namespace sites {

using PasswordBuffer = platform::SecureBytes;

}  // namespace sites
