// Every writable format through EXPORTBITMAP and back: our own reader and another program
// (ImageMagick or Pillow) must both see the same RGB pixels. Each program has gaps of its own
// (ImageMagick ignores the palette of 1-bit PCX files, Pillow reads no 4-bit PCX), so one of
// the programs listed for a format must agree.
#include <gtest/gtest.h>
#include <unistd.h>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include "../formats_bmp/block_fixture.h"
#include "../formats_bmp/bmp_fixture.h"
#include "imagelib/imagelib.h"
#include "platform/cp/cp.h"
#include "tests/common/command_output.h"

using namespace bmpfix;

namespace {

// The peer's RGB pixels of a file, top row first; empty when it cannot read it.
Bytes PeerRgb(const std::string& strPeer, const std::string& strFile) {
    if (strPeer == "imagemagick") return CommandOutput("/usr/bin/convert '" + strFile + "[0]' -depth 8 rgb:- 2>/dev/null");
    return CommandOutput("/usr/bin/python3 -c \"import sys; from PIL import Image; "
               "sys.stdout.buffer.write(Image.open(sys.argv[1]).convert('RGB').tobytes())\" '" + strFile + "' 2>/dev/null");
}

bool PeerInstalled(const std::string& strPeer) {
    if (strPeer == "imagemagick") return access("/usr/bin/convert", X_OK) == 0;
    return std::system("/usr/bin/python3 -c 'import PIL' >/dev/null 2>&1") == 0;
}

void ExpectAPeerAgrees(const std::string& strPeers, const std::string& strFile, const Bytes& rgb) {
    std::string strTried;
    std::stringstream ss(strPeers);
    std::string strPeer;
    while (ss >> strPeer) {
        if (!PeerInstalled(strPeer)) {
            std::printf("%s not installed: not asked\n", strPeer.c_str());
            continue;
        }
        if (PeerRgb(strPeer, strFile) == rgb) return;
        strTried += " " + strPeer;
    }
    EXPECT_TRUE(strTried.empty()) << "no program agrees; tried" << strTried;
}

}  // namespace

TEST(RoundTrip, EveryWriterThroughOurReaderAndAPeer) {
    const struct { ULONG idFormat; const char *pszExt, *pszPeer; } formats[] = {
        {FMT_OS2BMP1, "bmp", "imagemagick"}, {FMT_OS2BMP2, "bmp", "pillow"},
        {FMT_WINBMP, "bmp", "imagemagick"},  {FMT_GIF, "gif", "imagemagick"},
        {FMT_PCX, "pcx", "pillow imagemagick"}, {FMT_TIFF, "tif", "imagemagick"},
    };
    Picture mono = Pattern(21, 5, 2);
    mono.palette = {RGB2{255, 255, 255, 0}, RGB2{0, 0, 0, 0}};
    const struct { const char* pszName; Picture pic; ULONG ulMode; } pictures[] = {
        {"black and white", mono, MODE_MONO},
        {"12 colours", Pattern(13, 6, 12), MODE_COLOR},
        {"256 colours", Pattern(70, 9, 256), MODE_COLOR},
    };
    char szDir[] = "/tmp/lumivane-roundtrip-XXXXXX";
    ASSERT_NE(mkdtemp(szDir), nullptr);
    for (const auto& f : formats) {
        for (const auto& p : pictures) {
            SCOPED_TRACE(testing::Message() << "format " << f.idFormat << ", " << p.pszName);
            const std::string strFile = std::string(szDir) + "/t." + f.pszExt;
            PBITMAPDATAHEADER pbmd = BlockOf(p.pic, p.ulMode);
            ASSERT_EQ(EXPORTBITMAP(pbmd, f.idFormat, strFile.c_str()), 0);
            DosFreeMem(pbmd);
            PBITMAPDATAHEADER pbmdBack = nullptr;
            ULONG idFormat = 0;
            ASSERT_EQ(IMPORTBITMAP(strFile.c_str(), &pbmdBack, &idFormat), 0);
            EXPECT_EQ(idFormat, f.idFormat);
            EXPECT_EQ(TopDownRgb(FromBlock(pbmdBack)), TopDownRgb(p.pic));
            DosFreeMem(pbmdBack);
            ExpectAPeerAgrees(f.pszPeer, strFile, TopDownRgb(p.pic));
            std::remove(strFile.c_str());
        }
    }
    rmdir(szDir);
}
