// Internal: the short queue names of the system profile.
#pragma once
#include <string>
#include <vector>

namespace pm {

// The longest queue name a print job's queue field holds (11 characters and the zero).
constexpr size_t kQueueNameMax = 11;

// The name under which the system profile shows the server's queue host, given the names
// already taken: the host name itself when it fits, otherwise a unique short name.
std::string QueueShortName(const std::string& host, const std::vector<std::string>& taken);

}  // namespace pm
