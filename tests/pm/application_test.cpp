// The program names itself to the layer: Qt's argv[0] and the user profile's folder come from
// the names it gives, not from the layer.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "support.h"

// Checks that the names a program gives are taken only before the layer starts. The first test
// runs the probe as a child process, because this one may have started the layer already, and
// reads the probe's printed answers and the profile file it leaves. The second calls the naming
// function here, after Hab().
TEST(Application, TheProgramsNamesAreQtsArgvAndTheProfileFolder) {
    std::string scratch = testing::TempDir() + "pm_appname_" + std::to_string(getpid());
    QDir().mkpath(QString::fromStdString(scratch));
    std::string cmd = "env QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME=" + scratch + " timeout 30 " PM_APPNAME_PROBE;
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char line[256];
    while (fgets(line, sizeof line, p)) out += line;
    // pclose waits for the probe to end, so its profile is complete before the file is looked for.
    EXPECT_EQ(pclose(p), 0) << out;
    EXPECT_NE(out.find("bad folders refused: 1 1 1"), std::string::npos) << out;
    EXPECT_NE(out.find("argv0: viewer-probe\n"), std::string::npos) << out;
    EXPECT_NE(out.find("late naming refused: 1"), std::string::npos) << out;
    EXPECT_NE(out.find("written: 1"), std::string::npos) << out;
    EXPECT_TRUE(QFileInfo(QString::fromStdString(scratch + "/viewer-probe-profile/user.prf")).isFile());
    QDir(QString::fromStdString(scratch)).removeRecursively();
}

TEST(Application, NamingAfterTheApplicationStartedIsRefused) {
    pmtest::Hab();
    EXPECT_FALSE(PmSetApplication("late", "late"));
}
