// cpack -G DEB: a package of the test build, with the desktop program's files and the
// dependencies a Debian system needs to run it.
#include "InstallFixture.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace installtest;

namespace {
// The value of one field of `dpkg-deb --info`'s control part.
QString controlField(const QByteArray& info, const QString& field)
{
    for (const QString& line : QString::fromUtf8(info).split('\n'))
        if (line.trimmed().startsWith(field + ": "))
            return line.trimmed().mid(field.size() + 2);
    return QString();
}
} // namespace

TEST(Package, TheDebHoldsTheProgramItsFilesAndTheRightDependencies)
{
    QTemporaryDir out;
    QByteArray said;
    ASSERT_EQ(runTool(QStringLiteral(SKELMAR_CPACK),
                      {"-G", "DEB", "--config", SKELMAR_BINARY_DIR "/CPackConfig.cmake", "-B", out.path()}, &said),
              0)
        << said.toStdString();
    QDirIterator debs(out.path(), {"*.deb"}, QDir::Files);
    ASSERT_TRUE(debs.hasNext()) << said.toStdString();
    const QString deb = debs.next();
    EXPECT_TRUE(QFileInfo(deb).fileName().startsWith("skelmar_1.21.0_")) << deb.toStdString();

    QByteArray info;
    ASSERT_EQ(runTool("dpkg-deb", {"--info", deb}, &info), 0) << info.toStdString();
    EXPECT_EQ(controlField(info, "Package"), "skelmar");
    EXPECT_EQ(controlField(info, "Version"), "1.21.0");
    const QString depends = controlField(info, "Depends");
    // The Qt libraries the program links, found by dpkg-shlibdeps, the X11 plugin it loads and
    // the OpenSSL library Qt's TLS plugin loads.
    for (const char* package : {"libqt6core6", "libqt6gui6", "libqt6widgets6", "libqt6network6", "libx11-6",
                                "libxtst6", "qt6-qpa-plugins", "libssl3"})
        EXPECT_TRUE(depends.contains(QRegularExpression(QStringLiteral("(^|, )%1( |,|$)").arg(package))))
            << package << " missing from Depends: " << depends.toStdString();
    const QString recommends = controlField(info, "Recommends");
    for (const char* package : {"wine", "alsa-utils", "ca-certificates", "qt6-wayland"})
        EXPECT_TRUE(recommends.split(", ").contains(package)) << recommends.toStdString();

    QByteArray contents;
    ASSERT_EQ(runTool("dpkg-deb", {"--contents", deb}, &contents), 0) << contents.toStdString();
    QStringList expected{"./usr/bin/skelmar", "./usr/share/skelmar/Skelmar.txt",
                         "./usr/share/applications/skelmar.desktop"};
    for (int size : kIconSizes)
        expected << QStringLiteral("./usr/share/icons/hicolor/%1x%1/apps/skelmar.png").arg(size);
    for (const QString& path : expected)
        EXPECT_TRUE(contents.contains(" " + path.toUtf8() + "\n")) << path.toStdString() << "\n"
                                                                    << contents.toStdString();
}
