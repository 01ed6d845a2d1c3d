// The settings record: its defaults, the records the profile may hold, and the hand-over to
// and from the main window's fields.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/settings.h"

namespace {
constexpr char kApp[] = "LUMIVANE";
constexpr char kKey[] = "PARMS";

// The size is asked first and the buffer made to fit, so a record of a wrong length comes back at
// its real length. A missing record gives an empty vector.
std::vector<BYTE> StoredRecord() {
    ULONG cb = 0;
    if (!PrfQueryProfileSize(HINI_USERPROFILE, kApp, kKey, &cb)) return {};
    std::vector<BYTE> ab(cb);
    PrfQueryProfileData(HINI_USERPROFILE, kApp, kKey, ab.data(), &cb);
    return ab;
}

PARMS Defaults() {
    PARMS parms;
    BuildDefaultSettings(&parms);
    return parms;
}
}  // namespace

// The values are written out here rather than taken from the code under test, so that a changed
// default is noticed.
TEST(Settings, DefaultsAreTheTable) {
    PARMS p = Defaults();
    EXPECT_EQ(p.bVersion, 1);
    EXPECT_EQ(p.flOptions, 0x008u);
    EXPECT_EQ(p.cUndoLevels, 3);
    EXPECT_EQ(p.cxNew, 640);
    EXPECT_EQ(p.cyNew, 480);
    EXPECT_EQ(p.lNewColor, 0);
    EXPECT_EQ(p.lBackColor, 15);
    EXPECT_EQ(p.lBackPattern, 12);
    EXPECT_EQ(p.bResolution, 1);
    EXPECT_EQ(p.lBorder, 5);
    EXPECT_EQ(p.lArea, 30);
    // The weights are percentages: 30 red, 59 green and 11 blue. RepairSettings restores them when
    // the sum is not 100.
    EXPECT_EQ(p.lRed + p.lGreen + p.lBlue, 100);
    EXPECT_EQ(p.lGreen, 59);
    EXPECT_EQ(p.lBrightness, 50);
    ASSERT_EQ(p.cExtensions, 8);
    const char* aExpected[][2] = {{"BMP", "OS/2, Windows bitmap"}, {"EPS", "Encapsulated Postscript"},
                                  {"GIF", "CompuServe GIF"},       {"IMG", "Digital Research GEM bitmap"},
                                  {"MAC", "MacPaint bitmap"},      {"PCX", "ZSoft PC Paintbrush"},
                                  {"TIF", "Tagged Image File Format"}, {"VGA", "OS/2 VGA bitmap"}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_STREQ(p.aExtensions[i].szExt, aExpected[i][0]);
        EXPECT_STREQ(p.aExtensions[i].szDescription, aExpected[i][1]);
    }
    // The stored bytes of the fields, as another reader of the profile sees them.
    const BYTE* pb = reinterpret_cast<const BYTE*>(&p);
    // The offsets are part of the stored format, so a field that is inserted or changes its size
    // breaks existing profiles. At 16 the low byte comes first: 640 is 0x280, stored as 80 02.
    EXPECT_EQ(pb[12], 3);
    EXPECT_EQ(pb[16] | pb[17] << 8, 640);
    EXPECT_EQ(pb[36], 1);
    // The extension table starts at byte 68 with 35 bytes an entry, so the second entry begins at
    // 103. Comparing 4 bytes includes the zero that ends "EPS".
    EXPECT_EQ(std::memcmp(pb + 68 + 35, "EPS", 4), 0);
}

TEST(Settings, RecordsThatAreNotAcceptedAreReplacedByTheDefaultsAndStored) {
    PARMS good = Defaults();
    // Seven differs from the default of 3, so a record wrongly accepted would show in the
    // comparison.
    good.cUndoLevels = 7;
    struct Case {
        const char* what;
        ULONG cb;
        // The lengths lie one byte to either side of the valid 944. The last case has the right
        // length and fails by its version alone.
        BYTE bVersion;
    } cases[] = {{"943 bytes", 943, 1}, {"945 bytes", 945, 1}, {"version 2", 944, 2}};
    for (const Case& c : cases) {
        std::vector<BYTE> ab(c.cb, 0);
        // The smaller size limits the copy: 943 bytes cut the record short, and for 945 only 944
        // are copied and the last stays 0.
        std::memcpy(ab.data(), &good, std::min<ULONG>(c.cb, sizeof good));
        ab[0] = c.bVersion;
        ASSERT_TRUE(PrfWriteProfileData(HINI_USERPROFILE, kApp, kKey, ab.data(), c.cb));
        PARMS read;
        ReadSettings(&read);
        PARMS expected = Defaults();
        // Two records built separately are compared byte by byte, so BuildDefaultSettings must
        // also set reserved bytes and padding to fixed values.
        EXPECT_EQ(std::memcmp(&read, &expected, sizeof read), 0) << c.what;
        // ReadSettings not only returns the defaults but writes them back, so the next reader
        // finds a valid record.
        std::vector<BYTE> stored = StoredRecord();
        ASSERT_EQ(stored.size(), 944u) << c.what;
        EXPECT_EQ(std::memcmp(stored.data(), &expected, 944), 0) << c.what;
    }
    // Null data deletes the key, which gives the state of a first start.
    PrfWriteProfileData(HINI_USERPROFILE, kApp, kKey, nullptr, 0);
    PARMS read;
    ReadSettings(&read);
    EXPECT_EQ(read.cUndoLevels, 3) << "a missing record";
    EXPECT_EQ(StoredRecord().size(), 944u);
}

TEST(Settings, AValidRecordIsTakenUnchanged) {
    PARMS stored = Defaults();
    stored.cExtensions = 0;   // an empty list is a valid list
    stored.cUndoLevels = 9;
    stored.flOptions = 0x137;
    // A reserved byte with a value in it is no reason to refuse the record, and it is handed on as
    // it was stored.
    stored.abReserved1[0] = 0x5A;
    ASSERT_TRUE(PrfWriteProfileData(HINI_USERPROFILE, kApp, kKey, &stored, sizeof stored));
    PARMS read;
    ReadSettings(&read);
    EXPECT_EQ(std::memcmp(&read, &stored, sizeof read), 0);
}

TEST(Settings, DamagedFieldsGetTheirDefaultsAndTheRestIsKept) {
    // The lambdas capture nothing and so convert to plain function pointers. Each case spoils one
    // field and looks at that field. Most fall back to a default, but an extension without its
    // ending zero is cut: four X become "XXX". With red at 90 the weights add up to 90 + 59 + 11 =
    // 160, and red returns to 30.
    struct Case {
        const char* what;
        void (*damage)(PARMS*);
        void (*check)(const PARMS&);
    } cases[] = {
        {"undo levels 10", [](PARMS* p) { p->cUndoLevels = 10; }, [](const PARMS& p) { EXPECT_EQ(p.cUndoLevels, 3); }},
        {"undo levels -1", [](PARMS* p) { p->cUndoLevels = -1; }, [](const PARMS& p) { EXPECT_EQ(p.cUndoLevels, 3); }},
        {"width 0", [](PARMS* p) { p->cxNew = 0; }, [](const PARMS& p) { EXPECT_EQ(p.cxNew, 640); }},
        {"height 5000", [](PARMS* p) { p->cyNew = 5000; }, [](const PARMS& p) { EXPECT_EQ(p.cyNew, 480); }},
        {"colour 16", [](PARMS* p) { p->lBackColor = 16; }, [](const PARMS& p) { EXPECT_EQ(p.lBackColor, 15); }},
        {"pattern 0", [](PARMS* p) { p->lBackPattern = 0; }, [](const PARMS& p) { EXPECT_EQ(p.lBackPattern, 12); }},
        {"resolution 3", [](PARMS* p) { p->bResolution = 3; }, [](const PARMS& p) { EXPECT_EQ(p.bResolution, 1); }},
        {"border 50", [](PARMS* p) { p->lBorder = 50; }, [](const PARMS& p) { EXPECT_EQ(p.lBorder, 5); }},
        {"weights not 100", [](PARMS* p) { p->lRed = 90; }, [](const PARMS& p) { EXPECT_EQ(p.lRed, 30); }},
        {"26 extensions", [](PARMS* p) { p->cExtensions = 26; }, [](const PARMS& p) { EXPECT_EQ(p.cExtensions, 8); }},
        {"unended extension", [](PARMS* p) { std::memset(p->aExtensions[2].szExt, 'X', 4); },
         [](const PARMS& p) { EXPECT_STREQ(p.aExtensions[2].szExt, "XXX"); }},
    };
    for (const Case& c : cases) {
        PARMS p = Defaults();
        p.lArea = 77;   // a valid change that must survive the repair
        c.damage(&p);
        // The result tells whether anything had to be changed. The second call must therefore
        // return false, which also shows that the repaired values pass the same checks.
        EXPECT_TRUE(RepairSettings(&p)) << c.what;
        c.check(p);
        EXPECT_EQ(p.lArea, 77) << c.what;
        EXPECT_FALSE(RepairSettings(&p)) << c.what << ": repaired once is sound";
    }
}

TEST(Settings, OptionBitsRoundTripThroughTheWindowAndUnknownBitsAreDropped) {
    PARMS in = Defaults();
    // Together these bits are 0x327. Bit 0x200 has no field in the window, so 0x127 is what comes
    // back.
    in.flOptions = 0x200 | 0x100 | 0x020 | 0x004 | 0x002 | 0x001;
    in.cUndoLevels = 5;
    in.lBackPattern = 3;
    in.lBrightness = 80;
    in.cExtensions = 2;
    // The static object keeps its contents between calls, so it is cleared before use.
    static WINDATA w;
    std::memset(&w, 0, sizeof w);
    SettingsToWindow(&in, &w);
    EXPECT_TRUE(w.fDither && w.fRealize && w.fFullPath && w.fKeep002 && w.fKeep004);
    // The word contains neither 0x008 nor 0x010, so these two flags have to stay off.
    EXPECT_FALSE(w.fAltDialogs || w.fNoName);
    EXPECT_EQ(w.pj.lBrightness, 80);
    // The target starts from the defaults, where the option word is 0x008, the undo levels are 3
    // and the pattern is 12. The bit has to be cleared and the other values overwritten, so a
    // field that was not transferred is noticed.
    PARMS out = Defaults();
    out.abReserved1[1] = 0x33;   // reserved bytes are the caller's and stay
    SettingsFromWindow(&w, &out);
    EXPECT_EQ(out.flOptions, 0x127u);
    EXPECT_EQ(out.cUndoLevels, 5);
    EXPECT_EQ(out.lBackPattern, 3);
    EXPECT_EQ(out.cExtensions, 2);
    EXPECT_EQ(out.abReserved1[1], 0x33);
}
