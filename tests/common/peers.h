// Other programs that read the files we write: ImageMagick and Pillow. The test command installs
// them (scripts/deps.sh test), so a peer that is missing or cannot read a file is a failure, never a
// reason to skip a comparison.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>
#include <cstdint>
#include <string>
#include <vector>
#include "tests/common/command_output.h"

enum class Peer { ImageMagick, Pillow };

inline const char* PeerName(Peer peer) { return peer == Peer::ImageMagick ? "ImageMagick" : "Pillow"; }

// The file's first picture as 8-bit RGB, top row first, as the peer decodes it; empty when it
// cannot read the file. A missing peer is recorded as a failure.
inline std::vector<uint8_t> PeerRgb(Peer peer, const std::string& strFile) {
    const char* pszProgram = peer == Peer::ImageMagick ? "/usr/bin/convert" : "/usr/bin/python3";
    if (access(pszProgram, X_OK) != 0) {
        ADD_FAILURE() << PeerName(peer) << " (" << pszProgram << ") is missing: scripts/deps.sh test installs it";
        return {};
    }
    const std::string strQuoted = "'" + strFile + "'";
    const std::string strCommand =
        peer == Peer::ImageMagick
            ? std::string(pszProgram) + " " + strQuoted + "[0] -depth 8 rgb:- 2>/dev/null"
            : std::string(pszProgram) + " -c \"import sys; from PIL import Image; "
                  "sys.stdout.buffer.write(Image.open(sys.argv[1]).convert('RGB').tobytes())\" " + strQuoted + " 2>/dev/null";
    return CommandOutput(strCommand);
}
