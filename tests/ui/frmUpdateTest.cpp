/*
 * Tests the obsolete-version notice. SetUp writes a skelmar.ini with a community domain and
 * address into a temporary home. The notice shows the domain in capitals as plain text. Clicking
 * it hands the address to QDesktopServices, which the tests send to a catcher object. When no
 * browser can be reached, the notice reports it through a scripted message box that includes the
 * address. Closing the notice deletes it, and its width must fit the title.
 */
#include "ui/frmUpdate.h"
#include "support/ScriptedDialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

namespace {
// Stands in for the desktop's browser: records what it was asked to open.
class UrlCatcher : public QObject {
    Q_OBJECT
public slots:
    // Registered as the http handler, so QDesktopServices::openUrl delivers the address here
    // instead of to a browser.
    void open(const QUrl& url) { opened << url; }

public:
    QList<QUrl> opened;
};

class UpdateNotice : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        QFile ini(home.filePath("skelmar.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[links]\ncommunity_domain = www.lobby.test\ncommunity_url = http://www.lobby.test/get\n");
    }
    void TearDown() override
    {
        // Deleting a null QPointer's data is a no-op, so tests that already deleted the notice are
        // unaffected.
        delete notice.data();
        // The handler is removed so that no later test calls a handler object this test has
        // already destroyed.
        QDesktopServices::unsetUrlHandler("http");
    }
    frmUpdate* open(QWidget* owner = nullptr)
    {
        // Configuration reads the ini file written in SetUp, which supplies both the shown domain
        // and the address that is opened.
        notice = new frmUpdate(dialogs, Configuration::ofHome(home.path()), owner);
        return notice;
    }

    QTemporaryDir home;
    ScriptedDialogs dialogs;
    QPointer<frmUpdate> notice;
};
} // namespace

TEST_F(UpdateNotice, ShowsTheCommunitySiteInCapitals)
{
    QWidget owner;
    // The owner is given an icon so that the check below can see the notice ends up with a window
    // icon.
    owner.setWindowIcon(QIcon(QPixmap(16, 16)));
    open(&owner);
    EXPECT_EQ(notice->windowTitle(), "This version of Skelmar is obsolete");
    EXPECT_EQ(notice->lblText->text(), "Download an updated version from:");
    EXPECT_EQ(notice->lblHyperlink->text(), "WWW.LOBBY.TEST");
    // Plain text format keeps the domain from being read as markup.
    EXPECT_EQ(notice->lblHyperlink->textFormat(), Qt::PlainText);
    EXPECT_FALSE(notice->windowIcon().isNull());
    delete notice.data(); // before its owner
}

TEST_F(UpdateNotice, ClickingTheLinkOpensTheSiteInTheBrowser)
{
    UrlCatcher browser;
    QDesktopServices::setUrlHandler("http", &browser, "open");
    open()->show();
    QTest::mouseClick(notice->lblHyperlink, Qt::LeftButton);
    ASSERT_EQ(browser.opened.size(), 1);
    EXPECT_EQ(browser.opened[0], QUrl("http://www.lobby.test/get"));
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(UpdateNotice, NoBrowserIsSaidInABox)
{
    // A handler that cannot be called makes the desktop report a failure to open the address.
    QObject nothing;
    // noSuchSlot does not exist on the object, so the call fails and opening the address is
    // reported as failed.
    QDesktopServices::setUrlHandler("http", &nothing, "noSuchSlot");
    open();
    QTest::mouseClick(notice->lblHyperlink, Qt::LeftButton);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].startsWith("No browser installed!"));
    EXPECT_TRUE(dialogs.messages[0].contains("http://www.lobby.test/get")); // so it can be typed in by hand
}

TEST_F(UpdateNotice, ClosingDiscardsTheNotice)
{
    open()->show();
    notice->close();
    // Closing only queues the deletion; the deferred delete events must be delivered before the
    // QPointer goes null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(notice.isNull());
}

#include "frmUpdateTest.moc"

TEST_F(UpdateNotice, IsWideEnoughForItsTitle)
{
    frmUpdate* f = open();
    f->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
    // The width of the title is measured with the font Qt uses for subwindow title bars.
    const QFontMetrics title(QApplication::font("QMdiSubWindowTitleBar"));
    EXPECT_GT(f->width(), title.horizontalAdvance(f->windowTitle()))
        << "the contents alone are narrower than the title";
    EXPECT_GT(f->width(), f->lblText->sizeHint().width());
}
