/*
 * Checks that a registry file that cannot be read is moved aside under a "registry.reg.*" name
 * with its text intact, that the chat view names its path, and that the window still starts with
 * the default nick.
 */
#include "ShellFixture.h"

#include "settings/FileRegistryStore.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>

TEST_F(ShellTest, DamagedStoreIsKeptAsideAndReportedInTheChatView)
{
    const QString path = home.filePath("registry.reg");
    QFile damaged(path);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("this is not a registry file\r\n[HKEY_LOCAL_MACHINE\\x\r\n");
    damaged.close();
    FileRegistryStore fileStore(path);
    programStore = &fileStore;

    frmSkelmar& w = start();
    EXPECT_TRUE(w.chatText().contains(path)) << w.chatText().toStdString();
    const QStringList asides = QDir(home.path()).entryList({"registry.reg.*"});
    ASSERT_EQ(asides.size(), 1);
    QFile kept(home.filePath(asides.first()));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_TRUE(kept.readAll().startsWith("this is not a registry file"));
    EXPECT_EQ(w.txtNick->text(), "GTA2Guy");
    // Dropped here while the local fileStore still exists, since programStore points at it and
    // TearDown only runs after it is gone.
    window.reset();
    core.reset();
}
