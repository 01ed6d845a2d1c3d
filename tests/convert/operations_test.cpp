// The converter's operation options: parsing, and applying them in command-line order.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "imagelib/imagelib.h"
#include "platform/cp/cp.h"
#include "tools/convert/operations.h"

namespace {

// Holds everything one call of ParseOperationOption gives back. The tests read iResult as 1 for a
// parsed operation, 0 for an option that is not an operation, and -1 for an operation with a bad
// argument.
struct Parsed {
    int iResult;
    int iLast;  // index left on the option's last word
    std::vector<Operation> ops;
    std::string strError;
};

Parsed Parse(std::vector<std::string> words) {
    // The program name goes in before the pointers are taken below. A later insert would move the
    // strings and leave argv pointing at characters that are gone.
    words.insert(words.begin(), "lumivane-convert");
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    Parsed p;
    // The option under test sits at index 1. An argument in a word of its own moves the index to
    // 2, while "--resize=7x1" leaves it at 1.
    p.iLast = 1;
    p.iResult = ParseOperationOption((int)argv.size(), argv.data(), &p.iLast, p.ops, p.strError);
    return p;
}

TEST(OperationOptions, GoodOptionsGiveTheirOperations) {
    struct Case { std::vector<std::string> words; OperationKind kind; ULONG a, b; int iLast; };
    // Operations with fewer than two numbers are expected to leave the rest at 0. The "--mirror",
    // "x.bmp" case expects index 1, so a file name after an option without an argument is not
    // swallowed.
    const Case cases[] = {
        {{"--mirror", "x.bmp"}, OP_MIRROR, 0, 0, 1},      {{"--invert"}, OP_INVERT, 0, 0, 1},
        {{"--rotate"}, OP_ROTATE, 0, 0, 1},               {{"--negative"}, OP_NEGATIVE, 0, 0, 1},
        {{"--resize", "640x480"}, OP_RESIZE, 640, 480, 2}, {{"--resize=7x1"}, OP_RESIZE, 7, 1, 1},
        {{"--resize", "50%"}, OP_RESIZE_PERCENT, 50, 0, 2}, {{"--resize", "250%"}, OP_RESIZE_PERCENT, 250, 0, 2},
        {{"--convert", "mono"}, OP_CONVERT, CONV_MONO, 0, 2},
        {{"--convert", "mono-dither"}, OP_CONVERT, CONV_MONO_DITHER, 0, 2},
        {{"--convert", "grey16"}, OP_CONVERT, CONV_GRAY16, 0, 2},
        {{"--convert", "grey16-dither"}, OP_CONVERT, CONV_GRAY16_DITHER, 0, 2},
        {{"--convert=color16"}, OP_CONVERT, CONV_COLOR16, 0, 1},
        {{"--convert", "color16-dither"}, OP_CONVERT, CONV_COLOR16_DITHER, 0, 2},
    };
    for (const Case& c : cases) {
        const Parsed p = Parse(c.words);
        ASSERT_EQ(p.iResult, 1) << c.words[0] << ": " << p.strError;
        ASSERT_EQ(p.ops.size(), 1u);
        EXPECT_EQ(p.ops[0].kind, c.kind) << c.words[0];
        EXPECT_EQ(p.ops[0].ulA, c.a) << c.words[0];
        EXPECT_EQ(p.ops[0].ulB, c.b) << c.words[0];
        EXPECT_EQ(p.iLast, c.iLast) << c.words[0];
    }
    // Crop is checked apart from the table because its four numbers arrive in alRect, not in ulA
    // and ulB.
    const Parsed crop = Parse({"--crop", "1,2,30,40"});
    ASSERT_EQ(crop.iResult, 1);
    EXPECT_EQ(std::vector<LONG>(crop.ops[0].alRect, crop.ops[0].alRect + 4), (std::vector<LONG>{1, 2, 30, 40}));
}

TEST(OperationOptions, BadArgumentsAreRefusedWithAReason) {
    // Besides missing and malformed numbers, this covers a width too big for 32 bits
    // (99999999999), a rectangle of no width ("5,0,5,10"), one with its edges swapped
    // ("0,9,10,3"), a conversion name in the wrong case, and a value given to an option that takes
    // none.
    const std::vector<std::vector<std::string>> cases = {
        {"--resize"}, {"--resize", "0x5"}, {"--resize", "5x0"}, {"--resize", "640"}, {"--resize", "x480"},
        {"--resize", "64 0x48"}, {"--resize", "-5x5"}, {"--resize", "0%"}, {"--resize", "abc%"},
        {"--resize", "99999999999x2"}, {"--crop", "1,2,3"}, {"--crop", "1,2,3,4,5"}, {"--crop", "5,0,5,10"},
        {"--crop", "0,9,10,3"}, {"--crop", "-1,0,4,4"}, {"--crop"}, {"--convert", "gray"},
        {"--convert", "Mono"}, {"--convert"}, {"--mirror=yes"},
    };
    for (const auto& words : cases) {
        const Parsed p = Parse(words);
        EXPECT_EQ(p.iResult, -1) << words[0] << " " << (words.size() > 1 ? words[1] : "");
        // The message must name the option without its value: "--mirror=yes" is cut to "--mirror".
        // With no equals sign, find gives npos and substr keeps the whole word.
        EXPECT_NE(p.strError.find(words[0].substr(0, words[0].find('='))), std::string::npos) << p.strError;
        EXPECT_TRUE(p.ops.empty());
    }
}

TEST(OperationOptions, OtherOptionsAreNotOperations) {
    // "--mirrored" and "--resize50%" begin with the name of an operation, so a parser that
    // compared only the beginning would fail here.
    for (const char* psz : {"-o", "--format", "--help", "--mirrored", "--resize50%"}) {
        const Parsed p = Parse({psz, "x"});
        EXPECT_EQ(p.iResult, 0) << psz;
        EXPECT_EQ(p.iLast, 1);
    }
}

// Blocks are given back with DosFreeMem, so a plain delete must never reach them. Block applies
// this deleter by itself.
struct BlockDeleter {
    void operator()(BITMAPDATAHEADER* p) const { DosFreeMem(p); }
};
using Block = std::unique_ptr<BITMAPDATAHEADER, BlockDeleter>;

// A 5 x 3 picture whose pixel at (x, y) has a colour of its own.
Block MakePicture() {
    PBITMAPDATAHEADER p = nullptr;
    EXPECT_EQ(AllocateBlock(5, 3, &p), NO_ERROR);
    p->bmp2.cclrUsed = 15;
    for (ULONG i = 0; i < 15; ++i) {
        // For i from 0 to 14 the first value runs from 0 to 140 and the second from 200 down to
        // 60, so neither leaves the range of a byte and no two entries are equal.
        p->argbColor[i] = RGB2{BYTE(10 * i), BYTE(200 - 10 * i), 77, 0};
        // The 8 is the distance between rows and must equal Stride(5), which Colours uses to read
        // them back. Pixel 7, for instance, is row 1, column 2, at offset 10.
        BlockPixels(p)[(i / 5) * 8 + i % 5] = BYTE(i);
    }
    // The mode is worked out from the block, so this follows the filling of the palette and the
    // pixels.
    p->ulColorMode = DETERMINEPALETTE(p);
    return Block(p);
}

// Colours of the picture, bottom row first, as palette values.
std::vector<ULONG> Colours(const BITMAPDATAHEADER* p) {
    // Comparing colours instead of indices lets a result pass whose palette is in another order.
    // Row padding is skipped, so pixel (x, y) is entry y * cx + x.
    std::vector<ULONG> v;
    for (ULONG y = 0; y < p->bmp2.cy; ++y)
        for (ULONG x = 0; x < p->bmp2.cx; ++x)
            v.push_back(PaletteValue(p->argbColor[BlockPixels(p)[y * Stride(p->bmp2.cx) + x]]));
    return v;
}

// Each option goes through the real parser on its own, and the results are joined in the order
// given, so the tests below also cover the way from words to operations.
std::vector<Operation> Ops(const std::vector<std::vector<std::string>>& options) {
    std::vector<Operation> ops;
    for (const auto& words : options) {
        Parsed p = Parse(words);
        EXPECT_EQ(p.iResult, 1) << p.strError;
        ops.insert(ops.end(), p.ops.begin(), p.ops.end());
    }
    return ops;
}

TEST(ApplyOperations, RunsInCommandLineOrder) {
    // Mirror then rotate differs from rotate then mirror; each must match the library's.
    Block src = MakePicture();
    PBITMAPDATAHEADER pm = nullptr, pmr = nullptr, pr = nullptr, prm = nullptr;
    ASSERT_EQ(MIRRORBITMAP(src.get(), &pm), NO_ERROR);
    ASSERT_EQ(ROTATEBITMAP(pm, &pmr), NO_ERROR);
    ASSERT_EQ(ROTATEBITMAP(src.get(), &pr), NO_ERROR);
    ASSERT_EQ(MIRRORBITMAP(pr, &prm), NO_ERROR);
    PBITMAPDATAHEADER pri = nullptr;
    ASSERT_EQ(INVERTBITMAP(pr, &pri), NO_ERROR);
    // From here the owners free the five results, while the plain pointers stay usable for the
    // comparisons as long as the owners live.
    Block a(pm), b(pmr), c(pr), d(prm), e(pri);
    // If both orders gave the same picture, the loop below could not notice a wrong one.
    ASSERT_NE(Colours(pmr), Colours(prm));

    // Only the first pair spells out its types. The others are bare braces, which have no type of
    // their own, and are converted to the type of the first.
    for (auto [options, expected] : {std::pair{std::vector<std::vector<std::string>>{{"--mirror"}, {"--rotate"}}, pmr},
                                     {{{"--rotate"}, {"--mirror"}}, prm},
                                     {{{"--rotate"}, {"--invert"}}, pri}}) {
        Block work = MakePicture();
        // ApplyOperations gets the address of the pointer and may put another block there, so the
        // owner lets go first and a new one takes whatever p holds afterwards.
        PBITMAPDATAHEADER p = work.release();
        std::string strError;
        ASSERT_EQ(ApplyOperations(Ops(options), &p, strError), NO_ERROR) << strError;
        Block result(p);
        EXPECT_EQ(p->bmp2.cx, 3u);
        EXPECT_EQ(Colours(p), Colours(expected));
    }
}

TEST(ApplyOperations, ResizeCropAndConvert) {
    struct Case { std::vector<std::vector<std::string>> options; ULONG cx, cy; };
    // At 1% the sides would be 0.05 and 0.03 pixels, and each is held at 1. The crop to "0,0,3,5"
    // fits only because the rotation before it has turned 5 x 3 into 3 x 5.
    const Case cases[] = {
        {{{"--resize", "50%"}}, 3, 2},   // 2.5 and 1.5 round to 3 and 2
        {{{"--resize", "200%"}}, 10, 6}, {{{"--resize", "1%"}}, 1, 1}, {{{"--resize", "9x4"}}, 9, 4},
        {{{"--crop", "1,1,4,3"}}, 3, 2}, {{{"--rotate"}, {"--crop", "0,0,3,5"}}, 3, 5},
        {{{"--invert"}, {"--negative"}, {"--convert", "color16-dither"}}, 5, 3},
    };
    for (const Case& c : cases) {
        Block work = MakePicture();
        PBITMAPDATAHEADER p = work.release();
        std::string strError;
        ASSERT_EQ(ApplyOperations(Ops(c.options), &p, strError), NO_ERROR) << strError;
        Block result(p);
        EXPECT_EQ(p->bmp2.cx, c.cx) << c.options[0][0];
        EXPECT_EQ(p->bmp2.cy, c.cy) << c.options[0][0];
    }
    // The crop keeps columns 1 to 3 of rows 1 and 2.
    Block src = MakePicture(), work = MakePicture();
    PBITMAPDATAHEADER p = work.release();
    std::string strError;
    ASSERT_EQ(ApplyOperations(Ops({{"--crop", "1,1,4,3"}}), &p, strError), NO_ERROR);
    Block cropped(p);
    const std::vector<ULONG> all = Colours(src.get());
    // With five pixels to a row, row 1 gives entries 6 to 8 and row 2 gives 11 to 13. The right
    // and top edges, 4 and 3, are not part of the crop.
    EXPECT_EQ(Colours(p), (std::vector<ULONG>{all[6], all[7], all[8], all[11], all[12], all[13]}));
    // The conversion leaves the 16 standard colours.
    Block work2 = MakePicture();
    // p can be used again because cropped already owns the block it pointed to.
    p = work2.release();
    ASSERT_EQ(ApplyOperations(Ops({{"--convert", "color16"}}), &p, strError), NO_ERROR);
    Block converted(p);
    EXPECT_EQ(p->ulColorMode, ULONG(MODE_COLOR16));
    EXPECT_EQ(memcmp(p->argbColor, argbStandard16, sizeof(RGB2) * 16), 0);
}

TEST(ApplyOperations, ResizeAboveTheSizeLimitIsRefusedAndKeepsThePicture) {
    // The parser accepts both sizes; the refusal comes when they are applied. 16385 x 16384 is one
    // column more than 2^28 pixels, and 500000% turns 5 x 3 into 25000 x 15000.
    for (const char* pszSize : {"16385x16384", "500000%"}) {
        Block work = MakePicture();
        PBITMAPDATAHEADER p = work.release();
        std::string strError;
        EXPECT_EQ(ApplyOperations(Ops({{"--resize", pszSize}}), &p, strError), ERROR_NOT_ENOUGH_MEMORY) << pszSize;
        Block kept(p);
        EXPECT_NE(strError.find("the picture would be too large"), std::string::npos) << strError;
        // The temporary picture lives until the end of the whole statement, so the pointer from
        // get() is good while Colours reads it.
        EXPECT_EQ(Colours(p), Colours(MakePicture().get()));
    }
}

TEST(ApplyOperations, CropOutsideThePictureIsRefusedAndKeepsTheLastPicture) {
    // The first is one column too wide, the second one row too high, and the third starts inside
    // but ends outside. None is trimmed to the part that overlaps.
    for (const char* pszRect : {"0,0,6,3", "0,0,5,4", "4,2,9,9"}) {
        Block work = MakePicture();
        PBITMAPDATAHEADER p = work.release();
        std::string strError;
        // The mirror before the crop succeeds; the crop's failure leaves its result in place.
        EXPECT_NE(ApplyOperations(Ops({{"--mirror"}, {"--crop", pszRect}}), &p, strError), NO_ERROR);
        Block kept(p);
        EXPECT_NE(strError.find("not inside the picture of 5x3"), std::string::npos) << strError;
        EXPECT_EQ(p->bmp2.cx, 5u);
        std::vector<ULONG> mirrored = Colours(MakePicture().get());
        // Reversing each run of five mirrors the rows left to right and leaves their order alone.
        for (int row = 0; row < 3; ++row) std::reverse(mirrored.begin() + 5 * row, mirrored.begin() + 5 * row + 5);
        EXPECT_EQ(Colours(p), mirrored);
    }
}

}  // namespace
