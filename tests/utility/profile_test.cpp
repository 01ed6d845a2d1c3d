// The user profile: binary values, sizes, lists of names, deletion, the file on disk, and a
// damaged file that is set aside rather than read.
#include <gtest/gtest.h>
#include <dirent.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/pm/pm.h"

namespace {
// Writes and reads entries through the profile calls and compares them with what lies on disk in
// user.prf. The file helpers look at the folder directly, while NameList asks through the profile
// calls. The tests share one profile, so each ends by deleting the application it wrote.
// XDG_CONFIG_HOME has to be set, since a string can't be built from a null pointer.
std::string Folder() { return std::string(getenv("XDG_CONFIG_HOME")) + "/lumivane"; }

// Binary mode keeps the bytes as they are; a file that can't be opened gives an empty string.
std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Skips dot names except those beginning with ".user", so that a hidden leftover of writing
// user.prf would still be listed.
std::vector<std::string> FolderEntries() {
    std::vector<std::string> names;
    if (DIR* d = opendir(Folder().c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.' || std::string(e->d_name).rfind(".user", 0) == 0) names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

// A null key asks for the names of all keys in the application. Each name ends with a zero and one
// more zero ends the list, so the string is built from the returned length.
std::string NameList(HINI hini, PCSZ app) {
    char buf[256];
    ULONG cb = sizeof buf;
    if (!PrfQueryProfileData(hini, app, nullptr, buf, &cb)) return "<none>";
    return std::string(buf, cb);
}
}  // namespace

TEST(UserProfile, BinaryValuesRoundTripThroughTheFile) {
    // The zeros, the newline and the 0xff byte would be lost or changed if the value were treated
    // as text anywhere on the way.
    const char value[] = {'A', 0, '\xff', '\n', 0, 'z'};
    ASSERT_TRUE(PrfWriteProfileData(HINI_PROFILE, "LUMIVANE", "PARMS", value, sizeof value));
    ULONG cb = 0;
    ASSERT_TRUE(PrfQueryProfileSize(HINI_PROFILE, "LUMIVANE", "PARMS", &cb));
    EXPECT_EQ(cb, sizeof value);
    char back[16] = {};
    cb = sizeof back;
    ASSERT_TRUE(PrfQueryProfileData(HINI_USERPROFILE, "LUMIVANE", "PARMS", back, &cb));
    EXPECT_EQ(std::string(back, cb), std::string(value, sizeof value));
    EXPECT_NE(FileBytes(Folder() + "/user.prf").find(std::string(value, sizeof value)), std::string::npos);
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"user.prf"}) << "no temporary file is left behind";

    // Three bytes can't hold the six of the value: the query is refused rather than cut short.
    char small[3];
    cb = sizeof small;
    EXPECT_FALSE(PrfQueryProfileData(HINI_PROFILE, "LUMIVANE", "PARMS", small, &cb));
    EXPECT_EQ(cb, 3u);
    // A null key deletes the whole application.
    PrfWriteProfileData(HINI_PROFILE, "LUMIVANE", nullptr, nullptr, 0);
}

TEST(UserProfile, StringsNamesAndDeletion) {
    ASSERT_TRUE(PrfWriteProfileString(HINI_PROFILE, "APP", "B", "two"));
    ASSERT_TRUE(PrfWriteProfileString(HINI_PROFILE, "APP", "A", "1"));
    char buf[8];
    // The count includes the terminating zero: "two" gives 4. With room for 3 the text is cut to
    // "tw" and its zero.
    EXPECT_EQ(PrfQueryProfileString(HINI_PROFILE, "APP", "B", "def", buf, sizeof buf), 4u);
    EXPECT_STREQ(buf, "two");
    EXPECT_EQ(PrfQueryProfileString(HINI_PROFILE, "APP", "B", "def", buf, 3), 3u);
    EXPECT_STREQ(buf, "tw");
    EXPECT_EQ(PrfQueryProfileString(HINI_PROFILE, "APP", "C", "def", buf, sizeof buf), 4u);
    EXPECT_STREQ(buf, "def");
    EXPECT_EQ(PrfQueryProfileInt(HINI_PROFILE, "APP", "A", 7), 1);
    // The names come out sorted although B was written first. The explicit length is needed
    // because the literal contains zeros.
    EXPECT_EQ(NameList(HINI_USERPROFILE, "APP"), std::string("A\0B\0\0", 5));

    // Null data with a key deletes that key alone; B stays.
    ASSERT_TRUE(PrfWriteProfileData(HINI_PROFILE, "APP", "A", nullptr, 0));
    EXPECT_EQ(NameList(HINI_USERPROFILE, "APP"), std::string("B\0\0", 3));
    ASSERT_TRUE(PrfWriteProfileData(HINI_PROFILE, "APP", nullptr, nullptr, 0));
    EXPECT_EQ(NameList(HINI_USERPROFILE, "APP"), "<none>");
    EXPECT_FALSE(PrfWriteProfileString(HINI_SYSTEMPROFILE, "APP", "A", "1")) << "the system profile is read-only";
}

TEST(UserProfile, ADamagedFileIsSetAside) {
    const std::string path = Folder() + "/user.prf";
    ASSERT_TRUE(PrfWriteProfileString(HINI_PROFILE, "APP", "A", "1"));
    { std::ofstream(path, std::ios::binary | std::ios::trunc) << "not a profile"; }
    ULONG cb = 0;
    EXPECT_FALSE(PrfQueryProfileSize(HINI_PROFILE, "APP", "A", &cb));
    // Writing has to work again after the damage, with the old bytes kept under the .corrupt name
    // instead of being overwritten.
    ASSERT_TRUE(PrfWriteProfileString(HINI_PROFILE, "APP", "B", "2"));
    EXPECT_EQ(FileBytes(path + ".corrupt"), "not a profile");
    char buf[4];
    EXPECT_EQ(PrfQueryProfileString(HINI_PROFILE, "APP", "B", nullptr, buf, sizeof buf), 2u);
    std::remove((path + ".corrupt").c_str());
    PrfWriteProfileData(HINI_PROFILE, "APP", nullptr, nullptr, 0);
}

TEST(UserProfile, WritesFromSeveralThreadsAreAllKept) {
    // Four threads write 25 different keys each into the same application. If one write replaced
    // the file from an older state, another thread's key would vanish and read back as "lost".
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 25; ++i) {
                std::string key = std::to_string(t) + "." + std::to_string(i);
                PrfWriteProfileString(HINI_PROFILE, "THREADS", key.c_str(), key.c_str());
            }
        });
    for (std::thread& th : threads) th.join();
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < 25; ++i) {
            std::string key = std::to_string(t) + "." + std::to_string(i);
            char buf[16] = "";
            PrfQueryProfileString(HINI_PROFILE, "THREADS", key.c_str(), "lost", buf, sizeof buf);
            EXPECT_EQ(key, buf);
        }
    PrfWriteProfileData(HINI_PROFILE, "THREADS", nullptr, nullptr, 0);
}
