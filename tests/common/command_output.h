// What a shell command writes to its standard output, for comparing with other programs.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Empty when the command cannot be started.
inline std::vector<uint8_t> CommandOutput(const std::string& strCommand) {
    std::vector<uint8_t> out;
    FILE* pf = popen(strCommand.c_str(), "r");
    if (!pf) return out;
    uint8_t ab[4096];
    size_t cb;
    while ((cb = std::fread(ab, 1, sizeof(ab), pf)) > 0) out.insert(out.end(), ab, ab + cb);
    pclose(pf);
    return out;
}
