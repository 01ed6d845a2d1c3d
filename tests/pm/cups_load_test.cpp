// CUPS is loaded by the first print-queue call, not with the layer: a program that never
// prints never maps it (nor the libraries it pulls in).
#include <gtest/gtest.h>

#include <link.h>
#include <cstring>

#include "support.h"

namespace {
bool Loaded(const char* pszName) {
    struct Search {
        const char* pszName;
        bool fFound;
    } search{pszName, false};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* pv) {
            auto* s = static_cast<Search*>(pv);
            if (info->dlpi_name && strstr(info->dlpi_name, s->pszName)) s->fFound = true;
            return 0;
        },
        &search);
    return search.fFound;
}
}  // namespace

TEST(CupsLoad, TheFirstQueueCallLoadsCupsAndAnswers) {
    pmtest::Hab();
    EXPECT_FALSE(Loaded("libcups.so")) << "loaded with the layer";
    ERRORID err = SplCheckQueue("LUMIVANE_NO_SUCH_QUEUE");
    EXPECT_NE(err, 0u);
    EXPECT_TRUE(Loaded("libcups.so"));
}
