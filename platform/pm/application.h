// Internal: the names the program gave the layer at start (PmSetApplication), or the defaults.
#pragma once
#include <string>

namespace pm {

std::string ApplicationName();     // the program's name: Qt's argv[0]; default the executable's name
std::string ProfileFolderName();   // the user profile's folder under the configuration directory

}  // namespace pm
