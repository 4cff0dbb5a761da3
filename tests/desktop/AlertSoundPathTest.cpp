// Where a GTA2 voice is looked for: below the GTA2 folder, whatever case its files are in.
#include "desktop/AlertSoundPath.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
void touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}
} // namespace

TEST(AlertSoundPath, PartsBelowTheFolderAreMatchedIgnoringCase)
{
    QTemporaryDir gta2;
    touch(gta2.filePath("DATA/audio/Vocals/LAUGH4.WAV"));
    touch(gta2.filePath("DATA/audio/Vocals/laugh2.wav"));

    const QString base = gta2.path() + "/";
    EXPECT_EQ(alertSoundPath(base, "\\data\\Audio\\vocals\\Laugh4.wav"), gta2.filePath("DATA/audio/Vocals/LAUGH4.WAV"));
    // The exact spelling wins; a folder without its trailing separator works the same.
    EXPECT_EQ(alertSoundPath(gta2.path(), "\\data\\Audio\\vocals\\laugh2.wav"),
              gta2.filePath("DATA/audio/Vocals/laugh2.wav"));
    // A missing file keeps the spelling it was asked for.
    EXPECT_EQ(alertSoundPath(base, "\\data\\Audio\\vocals\\laugh1.wav"), gta2.filePath("DATA/audio/Vocals/laugh1.wav"));
}

TEST(AlertSoundPath, WithoutAFolderTheRelativePathStandsAlone)
{
#ifndef Q_OS_WIN
    EXPECT_EQ(alertSoundPath("", "\\no-such-skelmar-dir\\Audio\\x.wav"), "/no-such-skelmar-dir/Audio/x.wav");
#else
    EXPECT_EQ(alertSoundPath("", "\\data\\Audio\\x.wav"), "\\data\\Audio\\x.wav");
#endif
}
