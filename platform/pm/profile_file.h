// Internal: reading and atomically replacing the user profile file.
#pragma once
#include <string>

#include "platform/pm/profile.h"

namespace pm {

std::string UserProfileFolder();   // $XDG_CONFIG_HOME/lumivane or ~/.config/lumivane
std::string UserProfilePath();

bool ParseProfile(const std::string& bytes, ProfileApps* apps);   // false: not a profile file
std::string SerializeProfile(const ProfileApps& apps);

// A missing file is an empty profile. A file that cannot be read or parsed gives false.
bool LoadUserProfile(ProfileApps* apps);
bool SaveUserProfile(const ProfileApps& apps);

}  // namespace pm
