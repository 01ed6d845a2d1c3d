// Short names for print-server queues whose names do not fit a print job's queue field.
#include <gtest/gtest.h>

#include "platform/pm/spool.h"

TEST(QueueNames, ShortNamesAreUniqueAndFit) {
    struct Case {
        const char* host;
        std::vector<std::string> taken;
        const char* expected;
    } cases[] = {
        {"PDF", {}, "PDF"},
        {"ElevenChars", {}, "ElevenChars"},
        {"TwelveCharsX", {}, "TwelveCha~1"},
        {"Office-Colour-Laser", {}, "Office-Co~1"},
        {"Office-Colour-Laser", {"office-co~1"}, "Office-Co~2"},
        {"Office-Colour-Laser", {"Office-Co~1", "Office-Co~2"}, "Office-Co~3"},
        {"PDF", {"pdf"}, "PDF~1"},
        {"A;B", {}, "A_B~1"},
        {"\xc3\x9cnicode\xc3\x9c\xc3\x9c", {}, "\xc3\x9cnicode~1"},   // not cut inside a character
    };
    for (const Case& c : cases) {
        std::string name = pm::QueueShortName(c.host, c.taken);
        EXPECT_EQ(name, c.expected) << c.host;
        EXPECT_LE(name.size(), pm::kQueueNameMax);
    }
}
