// The frame title and the status line texts.
#include <gtest/gtest.h>

#include <cstring>

#include "app/mainwnd_text.h"
#include "platform/cp/cp.h"

namespace {
// The window data is static and shared by the tests, so SetUp clears it each time. The picture
// block is made anew for each test and freed in TearDown.
struct TextTest : ::testing::Test {
    static WINDATA w;
    BITMAPDATAHEADER* pbmd = nullptr;
    void SetUp() override {
        std::memset(&w, 0, sizeof w);
        // An edit count of -1 means that no picture is open. The 0 left by memset would already
        // stand for an open, unedited one.
        w.cEdits = -1;
        w.lZoom = 100;
        std::strcpy(w.szFile, "C:\\PICS\\CAT.GIF");
        ASSERT_EQ(CREATEBITMAP(&pbmd, 640, 480, 0xFFFFFF), 0);
    }
    void TearDown() override { DosFreeMem(pbmd); }
    std::string Title() {
        CHAR sz[CCHMAXTITLE];
        ComposeTitle(&w, sz, sizeof sz);
        return sz;
    }
    std::string Status() {
        CHAR sz[CCHMAXSTATUS];
        ComposeStatus(&w, pbmd, sz, sizeof sz);
        return sz;
    }
};
WINDATA TextTest::w;
}  // namespace

TEST_F(TextTest, TitleForms) {
    EXPECT_EQ(Title(), "Lumivane") << "no picture";
    w.cEdits = 0;
    EXPECT_EQ(Title(), "Lumivane - CAT.GIF");
    w.fFullPath = TRUE;
    EXPECT_EQ(Title(), "Lumivane - C:\\PICS\\CAT.GIF");
    w.cModified = 1;
    EXPECT_EQ(Title(), "Lumivane - C:\\PICS\\CAT.GIF*");
    // Without names the title drops everything after the program's name, the star included.
    w.fNoName = TRUE;
    EXPECT_EQ(Title(), "Lumivane");
    w.fNoName = FALSE;
    // A file name of * stands for a picture without one. The full path option is still on, yet no
    // folder is shown.
    std::strcpy(w.szFile, "C:\\PICS\\*");
    EXPECT_EQ(Title(), "Lumivane - (Untitled)*");
}

TEST_F(TextTest, StatusShowsTheFirstBusyFlagOrThePicture) {
    EXPECT_EQ(Status(), "");
    w.fsStatus = ST_LOADED;
    EXPECT_EQ(Status(), "640  x  480,  1 color  (100%)");
    // A pending conversion decides the number of colours shown, not the block itself: 2 for mono
    // and 16 for grey.
    w.iConvert = CONV_MONO_DITHER;
    w.lZoom = 25;
    EXPECT_EQ(Status(), "640  x  480,  2 colors  (25%)");
    w.iConvert = CONV_GREY;
    EXPECT_EQ(Status(), "640  x  480,  16 colors  (25%)");
    // Pairs of flags fix the order of precedence: merging goes before reading, reading before
    // saving, saving before copying, and working gives way to printing.
    struct Case {
        ULONG fs;
        const char* text;
    } cases[] = {{ST_WORKING | ST_PRINTING, "printing..."}, {ST_SAVING | ST_COPYING, "saving..."},
                 {ST_READING | ST_SAVING, "reading..."},    {ST_MERGING | ST_READING, "merging..."},
                 {ST_CROPPING, "cropping..."},              {ST_CREATING, "creating..."},
                 {ST_PASTING | ST_SAVING, "pasting..."},    {ST_WORKING, "working..."}};
    for (const Case& c : cases) {
        // The picture stays loaded in every case, so a busy text also has to win over the size
        // line.
        w.fsStatus = ST_LOADED | c.fs;
        EXPECT_EQ(Status(), c.text);
    }
}
