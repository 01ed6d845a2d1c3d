// The enabling and check rules of the commands, and the conversion commands' modes.
#include <gtest/gtest.h>

#include <cstring>

#include "app/mainwnd_menu.h"

namespace {
// Checks the menu rules without a window: the tests fill a MENUSTATE by hand and ask
// CommandEnabled and CommandChecked about single commands. Idle gives the state with no picture,
// and Open builds on it for a picture of a given colour mode; the tests then change the few fields
// a rule depends on. The last test instead passes a WINDATA to ConvertCommand and reads back the
// mode and dither switch it leaves.
MENUSTATE Idle() {
    MENUSTATE ms;
    std::memset(&ms, 0, sizeof ms);
    ms.cEdits = -1;
    return ms;
}

// The edit count goes from -1 to 0 along with fPicture, so the state is that of a picture just
// opened, with nothing to undo.
MENUSTATE Open(ULONG ulColorMode) {
    MENUSTATE ms = Idle();
    ms.fPicture = TRUE;
    ms.cEdits = 0;
    ms.ulColorMode = ulColorMode;
    return ms;
}
}  // namespace

TEST(Menu, EnablingRules) {
    MENUSTATE idle = Idle();
    MENUSTATE loading = Idle();
    loading.fLoading = TRUE;
    MENUSTATE colour = Open(MODE_COLOR);
    MENUSTATE mono = Open(MODE_MONO);
    MENUSTATE grey16 = Open(MODE_GRAY16);
    MENUSTATE std16 = Open(MODE_COLOR16);
    MENUSTATE edited = Open(MODE_COLOR);
    // With two edits there is something to undo; the plain colour state, at 0, is the
    // counterexample in the table.
    edited.cEdits = 2;
    MENUSTATE named = Open(MODE_COLOR);
    named.fSaveWritable = TRUE;
    MENUSTATE clip = Idle();
    clip.fClipBitmap = TRUE;
    MENUSTATE clipOpen = Open(MODE_COLOR);
    clipOpen.fClipBitmap = TRUE;
    MENUSTATE clipCopying = clipOpen;
    // This differs from clipOpen only by one copy under way, which is enough to disable Paste
    // although the clipboard holds a bitmap.
    clipCopying.cCopies = 1;
    MENUSTATE help = Idle();
    help.fHelp = TRUE;
    // Several commands appear twice, once on each side of their rule. The conversion rows go by
    // colour mode: a mono picture cannot be made monochrome, a 16-grey one can become monochrome
    // but not greyscale, and a 16-colour one can become greyscale but not colour. The undo level
    // items are enabled even when idle, as setting a limit needs no picture.
    struct Case {
        const char* state;
        const MENUSTATE* pms;
        USHORT id;
        BOOL fEnabled;
    } cases[] = {
        {"idle", &idle, IDM_OPEN, TRUE},          {"loading", &loading, IDM_OPEN, FALSE},
        {"loading", &loading, IDM_NEW, FALSE},    {"loading", &loading, IDM_SEARCH, FALSE},
        {"idle", &idle, IDM_SAVEAS, FALSE},       {"colour", &colour, IDM_SAVEAS, TRUE},
        {"colour", &colour, IDM_SAVE, FALSE},     {"named", &named, IDM_SAVE, TRUE},
        {"idle", &idle, IDM_PREFERENCES, TRUE},   {"idle", &idle, IDM_MIRROR, FALSE},
        {"colour", &colour, IDM_MIRROR, TRUE},    {"colour", &colour, IDM_NEGATIVE, TRUE},
        {"colour", &colour, IDM_UNDO, FALSE},     {"edited", &edited, IDM_UNDO, TRUE},
        {"edited", &edited, IDM_UNDOALL, TRUE},   {"idle", &idle, IDM_UNDOLEVEL0 + 9, TRUE},
        {"idle", &idle, IDM_PASTE, FALSE},        {"clip", &clip, IDM_PASTE, TRUE},
        {"clip", &clip, IDM_MERGE, FALSE},        {"clip open", &clipOpen, IDM_MERGE, TRUE},
        {"copying", &clipCopying, IDM_PASTE, FALSE}, {"clip", &clip, IDM_PEEK, TRUE},
        {"mono", &mono, IDM_MONOCHROME, FALSE},   {"grey16", &grey16, IDM_MONOCHROME, TRUE},
        {"grey16", &grey16, IDM_GRAYSCALE, FALSE}, {"std16", &std16, IDM_GRAYSCALE, TRUE},
        {"std16", &std16, IDM_COLOR, FALSE},      {"colour", &colour, IDM_COLOR, TRUE},
        {"mono", &mono, IDM_ORIGINAL, TRUE},      {"idle", &idle, IDM_DITHER, FALSE},
        {"idle", &idle, IDM_INFOAREA, TRUE},      {"idle", &idle, IDM_BACKGROUND, TRUE},
        {"idle", &idle, IDM_SCALE, FALSE},        {"idle", &idle, IDM_FULLSCREEN, FALSE},
        {"colour", &colour, IDM_FULLSCREEN, TRUE}, {"idle", &idle, IDM_HELPINDEX, FALSE},
        {"help", &help, IDM_USINGHELP, TRUE},     {"idle", &idle, IDM_PRODINFO, TRUE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CommandEnabled(c.pms, c.id), c.fEnabled) << "command " << c.id << " when " << c.state;
}

// Modes 1 to 6 come in pairs that share a menu item: the odd mode is the nearest-colour one and
// the even mode the dithered one. Modes 3 and 4, for example, both check IDM_GRAYSCALE, and mode 0
// checks IDM_ORIGINAL.
TEST(Menu, CheckMarksFollowModeAndSwitches) {
    MENUSTATE ms = Open(MODE_COLOR);
    struct Case {
        LONG iConvert;
        BOOL fDither;
        USHORT idChecked;
    } cases[] = {{0, FALSE, IDM_ORIGINAL}, {1, FALSE, IDM_MONOCHROME}, {2, TRUE, IDM_MONOCHROME},
                 {3, FALSE, IDM_GRAYSCALE}, {4, TRUE, IDM_GRAYSCALE}, {5, FALSE, IDM_COLOR}, {6, TRUE, IDM_COLOR}};
    for (const Case& c : cases) {
        ms.iConvert = c.iConvert;
        ms.fDither = c.fDither;
        // Walking the whole range proves that the other items are unchecked too. It relies on the
        // ids from IDM_ORIGINAL to IDM_COLOR being consecutive.
        for (USHORT id = IDM_ORIGINAL; id <= IDM_COLOR; ++id)
            EXPECT_EQ(CommandChecked(&ms, id), id == c.idChecked) << "mode " << c.iConvert << " item " << id;
        EXPECT_EQ(CommandChecked(&ms, IDM_DITHER), c.fDither);
        EXPECT_EQ(CommandChecked(&ms, IDM_NEAREST), !c.fDither);
    }
    // The offset from IDM_UNDOLEVEL0 is the number of levels itself, so 4 levels check item +4 and
    // leave +3 unchecked.
    ms.cUndoLevels = 4;
    EXPECT_TRUE(CommandChecked(&ms, IDM_UNDOLEVEL0 + 4));
    EXPECT_FALSE(CommandChecked(&ms, IDM_UNDOLEVEL0 + 3));
    ms.fRealize = TRUE;
    EXPECT_FALSE(CommandChecked(&ms, IDM_REALIZE)) << "realize is checked only on a palette device";
    ms.fPaletteDevice = TRUE;
    EXPECT_TRUE(CommandChecked(&ms, IDM_REALIZE));
}

TEST(Menu, ConversionCommandsSetTheModeAndTheDitherSwitch) {
    static WINDATA w;
    // Choosing a conversion takes the odd mode and adds one when dithering is on: monochrome gives
    // 1, or 2 with dither. Changing the switch moves within the pair, so 5 becomes 6 and 4 becomes
    // 3. In mode 0 only the switch changes, and a repeated choice, such as dither in mode 6,
    // changes nothing.
    struct Case {
        LONG iFrom;
        BOOL fDitherFrom;
        USHORT idCmd;
        LONG iTo;
        BOOL fDitherTo;
    } cases[] = {
        {0, FALSE, IDM_MONOCHROME, 1, FALSE}, {0, TRUE, IDM_MONOCHROME, 2, TRUE}, {0, FALSE, IDM_GRAYSCALE, 3, FALSE},
        {0, TRUE, IDM_COLOR, 6, TRUE},        {5, FALSE, IDM_ORIGINAL, 0, FALSE}, {5, FALSE, IDM_DITHER, 6, TRUE},
        {1, FALSE, IDM_DITHER, 2, TRUE},      {4, TRUE, IDM_NEAREST, 3, FALSE},  {0, TRUE, IDM_NEAREST, 0, FALSE},
        {0, FALSE, IDM_DITHER, 0, TRUE},      {3, FALSE, IDM_NEAREST, 3, FALSE}, {6, TRUE, IDM_DITHER, 6, TRUE},
    };
    for (const Case& c : cases) {
        // The one static WINDATA serves all cases, so it is cleared to keep a case from seeing
        // what the one before it left.
        std::memset(&w, 0, sizeof w);
        w.iConvert = c.iFrom;
        w.fDither = c.fDitherFrom;
        // The window handle is 0; the outcome is read from the fields of w alone.
        ConvertCommand(0, &w, c.idCmd);
        EXPECT_EQ(w.iConvert, c.iTo) << "command " << c.idCmd << " from mode " << c.iFrom;
        EXPECT_EQ(w.fDither, c.fDitherTo) << "command " << c.idCmd << " from mode " << c.iFrom;
    }
}
