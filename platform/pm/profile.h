// Internal: the profiles of the window-system layer. The user profile is a file of the layer;
// the system profile holds the print-queue applications made from the print server.
#pragma once
#include <map>
#include <string>

#include "platform/pm/pm.h"

#define PMERR_INI_FILE_HANDLE 0x1105    // not a profile handle, or one that cannot be written
#define PMERR_INI_KEY_NOT_FOUND 0x1106  // the application or key has no value
#define PMERR_INI_WRITE_FAILED 0x1107   // the profile file could not be replaced
#define PMERR_BUFFER_TOO_SMALL 0x1108

namespace pm {

// Application name -> key name -> value bytes.
using ProfileKeys = std::map<std::string, std::string>;
using ProfileApps = std::map<std::string, ProfileKeys>;

// The print-queue applications of the system profile, rebuilt from the print server when
// older than a few seconds. Returns a copy, so that callers need no lock.
ProfileApps PrintQueueProfile();

}  // namespace pm
