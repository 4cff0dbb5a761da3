// A store file that is a symbolic link (kept with the user's other dotfiles, say) is saved
// through the link: the link stays and its target gets the new content.
#include "RegistryTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace registrytest;

TEST(RegistryStoreLink, AStoreThatIsALinkIsSavedThroughIt)
{
    StoreFolder folder;
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString target = elsewhere.filePath(QStringLiteral("skelmar.reg"));
    ASSERT_TRUE(writeFile(target, "REGEDIT4\r\n"));
    ASSERT_TRUE(QFile::link(target, folder.file()));

    auto store = folder.open();
    ASSERT_EQ(store->createKey(hkey::LocalMachine, QStringLiteral("SOFTWARE\\Skelmar")), regstatus::Ok);
    ASSERT_EQ(store->setValue(hkey::LocalMachine, QStringLiteral("SOFTWARE\\Skelmar"), QStringLiteral("Nick"),
                              data(regtype::Sz, QByteArray("bob\0", 4))),
              regstatus::Ok);

    EXPECT_TRUE(QFileInfo(folder.file()).isSymLink());
    EXPECT_TRUE(readFile(target).contains("\"Nick\"=\"bob\""));
    EXPECT_EQ(filesIn(elsewhere.path()), QStringList{QStringLiteral("skelmar.reg")}) << "no copy left beside the target";
    RegData got;
    EXPECT_EQ(folder.open()->queryValue(hkey::LocalMachine, QStringLiteral("SOFTWARE\\Skelmar"), QStringLiteral("Nick"), got),
              regstatus::Ok);
    EXPECT_EQ(got.bytes, QByteArray("bob\0", 4));
}
