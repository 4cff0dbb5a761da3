// The tests' gta2.exe is what the program takes for GTA2 10.5, so tests of hosting and
// joining can use it as the installed game.
#include "gta2/Gta2Install.h"
#include "support/Gta2Standin.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(Gta2Standin, IsDetectedAsRelease105)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    gta2_standin::install(folder.path());
    Gta2Install install;
    install.gta2Folder = folder.path() + QDir::separator();
    detectGta2Version(install);
    EXPECT_EQ(install.gta2VersionText, "10.5.0.0");
    EXPECT_EQ(install.gta2Version, "2");
    EXPECT_EQ(install.versionLabel, "10.5");
}
