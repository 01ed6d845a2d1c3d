// Internal: reading and safely replacing the user profile file.
#pragma once
#include <functional>
#include <string>

#include "platform/pm/profile.h"

namespace pm {

// $XDG_CONFIG_HOME/<folder>, else ~/.config/<folder> with the home folder from HOME or, without
// it, from the password database; empty when there is no home folder at all. The folder is the
// one the program named with PmSetApplication.
std::string UserProfileFolder();
std::string UserProfilePath();

// How a profile file read: every complete entry is kept, also when damage follows them.
enum class ProfileRead {
    kLoaded,      // the whole file, or no file yet (an empty profile)
    kDamaged,     // the entries before the damage; the file should be set aside
    kUnreadable,  // not read (no home folder, a read error, not a regular file, too large)
};

// Parses the bytes into apps: every entry before the first damage. False when there was damage.
bool ParseProfile(const std::string& bytes, ProfileApps* apps);
std::string SerializeProfile(const ProfileApps& apps);

ProfileRead LoadUserProfile(ProfileApps* apps);

// Changes the profile under a lock that every process takes: the file is read again under the
// lock, change is applied to what it holds, and the result is saved safely. A damaged file is
// kept beside it first, under a name no earlier copy has. False, with the file left as it was,
// when it cannot be read or saved.
bool ChangeUserProfile(const std::function<void(ProfileApps*)>& change);

}  // namespace pm
