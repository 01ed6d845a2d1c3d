// The print-queue queries over profile entries (the user profile answers first).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "runtime/runtime.h"
#include "utility/services.h"

namespace {
// Puts spooler entries into the user profile and checks what GETPRINTQUEUEDEFAULT and
// GETPRINTQUEUEDETAILS make of them: the queue's name, its driver and model, and its driver data.
// Each test deletes the application it wrote, because leftover entries would still answer later
// queries.
void WriteString(PCSZ app, PCSZ key, PCSZ value) { ASSERT_TRUE(PrfWriteProfileString(HINI_USERPROFILE, app, key, value)); }
void Delete(PCSZ app) { PrfWriteProfileData(HINI_USERPROFILE, app, nullptr, nullptr, 0); }
}  // namespace

TEST(PrintQueues, DefaultQueue) {
    // The name runs up to the first semicolon or the end. An empty name is refused, and so is one
    // of more than 12 characters: TWELVECHARSX just fits, THIRTEENCHARS has 13.
    struct Case {
        const char* value;
        BOOL found;
        const char* queue;
    } cases[] = {
        {"LASER;", TRUE, "LASER"},   {"LASER", TRUE, "LASER"}, {"A;B;", TRUE, "A"},
        {";LASER", FALSE, nullptr},  {";", FALSE, nullptr},    {"TWELVECHARSX;", TRUE, "TWELVECHARSX"},
        {"THIRTEENCHARS;", FALSE, nullptr},
    };
    for (const Case& c : cases) {
        WriteString("PM_SPOOLER", "QUEUE", c.value);
        // The preset text shows that a failed query leaves the caller's buffer alone.
        char buf[CCHMAXQUEUENAME + 8] = "unchanged";
        EXPECT_EQ(GETPRINTQUEUEDEFAULT(buf), c.found) << c.value;
        EXPECT_STREQ(buf, c.found ? c.queue : "unchanged") << c.value;
    }
    Delete("PM_SPOOLER");
    char buf[CCHMAXQUEUENAME] = "unchanged";
    EXPECT_FALSE(GETPRINTQUEUEDEFAULT(buf)) << "no print server and no entry";
    EXPECT_STREQ(buf, "unchanged");
}

TEST(PrintQueues, DriverAndModel) {
    // The first dot ends the driver and later dots belong to the model, which runs up to the
    // semicolon. An overlong driver name is cut to 11 characters, not refused as a queue name is.
    struct Case {
        const char* value;
        const char* driver;
        const char* model;
    } cases[] = {
        {"PSCRIPT.Colour Laser 4;", "PSCRIPT", "Colour Laser 4"},
        {"IBMNULL;", "IBMNULL", ""},
        {"CUPS.Model.With.Dots;rest", "CUPS", "Model.With.Dots"},
        {"AVERYLONGDRIVERNAME.M;", "AVERYLONGDR", "M"},
    };
    for (const Case& c : cases) {
        WriteString("PM_SPOOLER_QUEUE_DD", "LASER", c.value);
        char driver[CCHMAXDRIVERNAME + 4] = "x", model[CCHMAXDEVICEMODEL] = "x";
        // The result is FALSE although both texts are filled in: no driver data was asked for.
        EXPECT_FALSE(GETPRINTQUEUEDETAILS("LASER", driver, model, nullptr));
        EXPECT_STREQ(driver, c.driver) << c.value;
        EXPECT_STREQ(model, c.model) << c.value;
        char only[CCHMAXDRIVERNAME] = "x";
        GETPRINTQUEUEDETAILS("LASER", only, nullptr, nullptr);
        EXPECT_STREQ(only, c.driver);
    }
    // For an unknown queue both texts are emptied, so the preset "x" must not survive.
    char driver[CCHMAXDRIVERNAME] = "x", model[CCHMAXDEVICEMODEL] = "x";
    GETPRINTQUEUEDETAILS("OTHER", driver, model, nullptr);
    EXPECT_STREQ(driver, "");
    EXPECT_STREQ(model, "");
    Delete("PM_SPOOLER_QUEUE_DD");
}

TEST(PrintQueues, DriverDataIsAllocatedWithTheRuntime) {
    // Zeros inside the data make sure it's copied by its length and not as a string.
    const char data[] = {'\x2c', 0, 0, 0, 0, 0, 0, 0, 'D', 'e', 'v', 0, '\xff', 0, '\x01'};
    ASSERT_TRUE(PrfWriteProfileData(HINI_USERPROFILE, "PM_SPOOLER_QUEUE_DDDATA", "LASER", data, sizeof data));
    size_t blocksBefore = 0, bytes = 0;
    RtHeapStats(&blocksBefore, &bytes);
    // Starting from a pointer that isn't null proves that the call sets it, above all to null on
    // failure below.
    PDRIVDATA pdd = reinterpret_cast<PDRIVDATA>(1);
    ASSERT_TRUE(GETPRINTQUEUEDETAILS("LASER", nullptr, nullptr, &pdd));
    ASSERT_NE(pdd, nullptr);
    EXPECT_EQ(std::memcmp(pdd, data, sizeof data), 0);
    size_t blocks = 0;
    RtHeapStats(&blocks, &bytes);
    EXPECT_EQ(blocks, blocksBefore + 1);
    // The block belongs to the caller and comes from the runtime's heap, so it has to be released
    // with RTFREE; the block count then returns to its start.
    RTFREE(pdd);
    pdd = reinterpret_cast<PDRIVDATA>(1);
    EXPECT_FALSE(GETPRINTQUEUEDETAILS("OTHER", nullptr, nullptr, &pdd));
    EXPECT_EQ(pdd, nullptr);
    RtHeapStats(&blocks, &bytes);
    EXPECT_EQ(blocks, blocksBefore) << "nothing left allocated";
    Delete("PM_SPOOLER_QUEUE_DDDATA");
}
