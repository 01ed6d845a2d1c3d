// What a typed name means for a listing: mask, filter, filter list and the refused characters.
#include <gtest/gtest.h>

#include "filedlg_support.h"

TEST(ListMask, TypedNamesBecomeMasksAndFilters) {
    // The two dialogs differ only for a plain file name: "photo.gif" makes the open dialog list
    // everything the filter passes, while the search looks for that very name without a filter.
    struct Case {
        const char* name;
        MASKKIND kind;
        const char* listMask;     // open and save dialog
        bool listFilter;
        const char* searchMask;   // search dialog
        bool searchFilter;
    } cases[] = {
        {"*", MASK_EXTENSIONS, "*.*", true, "*.*", true},
        {"*.*", MASK_TYPED, "*.*", false, "*.*", false},
        {"pic", MASK_EXTENSIONS, "pic.*", true, "pic.*", true},
        {"a?.bmp", MASK_TYPED, "a?.bmp", false, "a?.bmp", false},
        {"photo.gif", MASK_FILENAME, "*.*", true, "photo.gif", false},
        {"noext.", MASK_FILENAME, "*.*", true, "noext.", false},
    };
    FILEPARMS fp = MakeParms("C:\\*");
    for (const Case& c : cases) {
        EXPECT_EQ(KindOfName(c.name), c.kind) << c.name;
        // One request serves both calls, so SetSearchMask must replace the mask and the filter
        // flag that SetListMask left.
        LISTREQUEST lr{};
        SetListMask(&lr, c.name, &fp);
        EXPECT_STREQ(lr.szMask, c.listMask) << c.name;
        EXPECT_EQ(lr.fFilter != FALSE, c.listFilter) << c.name;
        SetSearchMask(&lr, c.name, &fp);
        EXPECT_STREQ(lr.szMask, c.searchMask) << c.name;
        EXPECT_EQ(lr.fFilter != FALSE, c.searchFilter) << c.name;
    }
}

TEST(ListMask, FilterTakesEachExtensionOnceInOrder) {
    // "bmp" repeats the entry before it apart from case and is dropped. The later BMP follows GIF
    // and stays, so five entries give four, and "tif" is stored as TIF.
    FILEPARMS fp = MakeParms("C:\\*", {{"BMP", "a"}, {"bmp", "b"}, {"GIF", "c"}, {"BMP", "d"}, {"tif", "e"}});
    LISTREQUEST lr{};
    BuildFilter(&lr, &fp);
    ASSERT_EQ(lr.cFilter, 4) << "only an extension equal to the one just before is skipped";
    EXPECT_STREQ(lr.aszFilter[0], "BMP");
    EXPECT_STREQ(lr.aszFilter[1], "GIF");
    EXPECT_STREQ(lr.aszFilter[2], "BMP");
    EXPECT_STREQ(lr.aszFilter[3], "TIF");
    // Only the text after the last dot counts, and it must match completely: "a.b.gif" passes as
    // GIF, while "a.bm" and "a.bmpx" both miss BMP.
    struct Case {
        const char* name;
        bool passes;
    } cases[] = {{"a.bmp", true}, {"A.BMP", true}, {"x.tif", true}, {"a.b.gif", true}, {"a.gif.txt", false},
                 {"noext", false}, {"a.bmpx", false}, {"a.bm", false}, {"a.", false}};
    for (const Case& c : cases) EXPECT_EQ(PassesFilter(&lr, c.name) != FALSE, c.passes) << c.name;
    // The four extensions remain in the request, but with the flag off they are not consulted, so
    // "noext", refused above, now passes.
    lr.fFilter = FALSE;
    EXPECT_TRUE(PassesFilter(&lr, "noext"));
}

TEST(ListMask, RefusedCharactersAndLongPaths) {
    for (const char* name : {"a<b", "a>b", "a|b", "a:b", "a\"b", "a/b", "a\\b"})
        EXPECT_TRUE(HasIllegalCharacter(name)) << name;
    for (const char* name : {"a b.bmp", "a*?.b", "weird#name+1.gif"}) EXPECT_FALSE(HasIllegalCharacter(name)) << name;
    char sz[CCHMAXPATH];
    std::string part(128, 'x');
    EXPECT_TRUE(JoinPath(sz, {part.c_str(), part.substr(0, 131).c_str()}));   // 259 characters
    // The pieces alone make 128 + 128 + 4 = 260 characters, which leaves no room for the
    // terminating zero in CCHMAXPATH. The failed join also clears the path the previous call left
    // in sz.
    EXPECT_FALSE(JoinPath(sz, {part.c_str(), part.c_str(), "xxxx"}));
    EXPECT_STREQ(sz, "");
}
