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
#include "tests/common/peers.h"
#include "tests/common/scratch_dir.h"

using namespace bmpfix;

namespace {

void ExpectAPeerAgrees(std::initializer_list<Peer> peers, const std::string& strFile, const Bytes& rgb) {
    std::string strTried;
    for (Peer peer : peers) {
        if (PeerRgb(peer, strFile) == rgb) return;
        strTried += std::string(" ") + PeerName(peer);
    }
    ADD_FAILURE() << "no program agrees; tried" << strTried;
}

}  // namespace

TEST(RoundTrip, EveryWriterThroughOurReaderAndAPeer) {
    const struct { ULONG idFormat; const char* pszExt; std::initializer_list<Peer> peers; } formats[] = {
        {FMT_OS2BMP1, "bmp", {Peer::ImageMagick}}, {FMT_OS2BMP2, "bmp", {Peer::Pillow}},
        {FMT_WINBMP, "bmp", {Peer::ImageMagick}},  {FMT_GIF, "gif", {Peer::ImageMagick}},
        {FMT_PCX, "pcx", {Peer::Pillow, Peer::ImageMagick}}, {FMT_TIFF, "tif", {Peer::ImageMagick}},
    };
    Picture mono = Pattern(21, 5, 2);
    mono.palette = {RGB2{255, 255, 255, 0}, RGB2{0, 0, 0, 0}};
    const struct { const char* pszName; Picture pic; ULONG ulMode; } pictures[] = {
        {"black and white", mono, MODE_MONO},
        {"12 colours", Pattern(13, 6, 12), MODE_COLOR},
        {"256 colours", Pattern(70, 9, 256), MODE_COLOR},
    };
    const ScratchDir dir;
    for (const auto& f : formats) {
        for (const auto& p : pictures) {
            SCOPED_TRACE(testing::Message() << "format " << f.idFormat << ", " << p.pszName);
            const std::string strFile = dir.File(std::string("t.") + f.pszExt);
            PBITMAPDATAHEADER pbmd = BlockOf(p.pic, p.ulMode);
            ASSERT_EQ(EXPORTBITMAP(pbmd, f.idFormat, strFile.c_str()), 0);
            DosFreeMem(pbmd);
            PBITMAPDATAHEADER pbmdBack = nullptr;
            ULONG idFormat = 0;
            ASSERT_EQ(IMPORTBITMAP(strFile.c_str(), &pbmdBack, &idFormat), 0);
            EXPECT_EQ(idFormat, f.idFormat);
            EXPECT_EQ(TopDownRgb(FromBlock(pbmdBack)), TopDownRgb(p.pic));
            DosFreeMem(pbmdBack);
            ExpectAPeerAgrees(f.peers, strFile, TopDownRgb(p.pic));
        }
    }
}
