// The About window: its title and texts, and its two links, opened through the desktop (here a
// recording stand-in) or answered with a message when no browser takes them.
#include "support/ScriptedDialogs.h"
#include "ui/UrlOpener.h"
#include "ui/frmAbout.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// Records every address the window asks to open, in order, and answers according to
// browserInstalled. This lets the no-browser path be driven without a desktop.
class RecordingUrlOpener : public UrlOpener {
public:
    bool open(const QUrl& url) override
    {
        opened << url;
        // A false answer is what the window treats as having no browser.
        return browserInstalled;
    }
    QList<QUrl> opened;
    bool browserInstalled = true;
};

// A home whose skelmar.ini names the links; the window reads them when it is made.
class AboutWindowTest : public ::testing::Test {
protected:
    // The QPointer is null if the window already deleted itself, and deleting null does nothing.
    void TearDown() override { delete about_.data(); }
    void writeIni(const QByteArray& text)
    {
        QFile ini(home_.filePath("skelmar.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // The file closes at the end of this scope, so the text is on disk before open() builds
        // the window that reads it.
        ini.write(text);
    }

    // The About window as its opener keeps it: one at a time.
    frmAbout* open()
    {
        // about_ turns null once the window is deleted, so the next call builds a fresh one
        // instead of handing back a dangling pointer.
        if (!about_)
            about_ = new frmAbout(nullptr, dialogs_, urls_, Configuration::ofHome(home_.path()));
        return about_;
    }

    QPointer<frmAbout> about_;
    QTemporaryDir home_;
    RecordingUrlOpener urls_;
    ScriptedDialogs dialogs_;
};
} // namespace

TEST_F(AboutWindowTest, TheTitleCarriesTheFullVersionAndTheReleaseDate)
{
    // The date is the release's, whatever day the build was made.
    EXPECT_EQ(open()->windowTitle(), "Skelmar v1.21.0 - 19/02/2005");
    // caption takes major, minor and patch numbers. For example, 2, 3 and 17 give "v2.3.17", while
    // the date stays fixed.
    EXPECT_EQ(frmAbout::caption(2, 3, 17), "Skelmar v2.3.17 - 19/02/2005");
}

TEST_F(AboutWindowTest, ShowsItsTextsAndTheConfiguredSiteAsPlainText)
{
    // The markup must come out uppercased and literal, not rendered as bold.
    writeIni("[links]\ncommunity_domain = lobby.<b>party</b>.example\n");
    frmAbout* about = open();
    // The two labels read as one sentence, hence the joined text.
    EXPECT_EQ(about->Label2->text() + about->lblDonate->text(), "Skelmar is freeware.  make a donation");
    EXPECT_EQ(about->lblHyperlink->text(), "LOBBY.<B>PARTY</B>.EXAMPLE");
    // Every label is plain text, so configured text can never be shown as markup.
    for (QLabel* label : about->findChildren<QLabel*>())
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
    EXPECT_FALSE(about->Label1->text().isEmpty());
    EXPECT_FALSE(about->Label8->text().isEmpty());
    EXPECT_EQ(about->cmdOK->text(), "&Whatever");
}

TEST_F(AboutWindowTest, TheLinksOpenTheConfiguredAddresses)
{
    writeIni("[links]\ncommunity_url = http://party.example/\ndonate_url = https://party.example/give?x=1\n");
    frmAbout* about = open();
    about->show();
    // Left clicks and Space on the focused label open links, but a right click does not. That
    // gives three opens: the community address once and the donation address twice.
    QTest::mouseClick(about->lblHyperlink, Qt::LeftButton);
    QTest::mouseClick(about->lblDonate, Qt::LeftButton);
    about->lblDonate->setFocus();
    QTest::keyClick(about->lblDonate, Qt::Key_Space);
    QTest::mouseClick(about->lblHyperlink, Qt::RightButton); // not a click on a link
    EXPECT_EQ(urls_.opened, (QList<QUrl>{QUrl("http://party.example/"), QUrl("https://party.example/give?x=1"),
                                         QUrl("https://party.example/give?x=1")}));
    // No message appears when the opener succeeds.
    EXPECT_TRUE(dialogs_.messages.isEmpty());
}

TEST_F(AboutWindowTest, WithoutABrowserAMessageSaysSoAndTheWindowStays)
{
    writeIni("[links]\ndonate_url = http://party.example/give\n");
    urls_.browserInstalled = false;
    frmAbout* about = open();
    about->show();
    QTest::mouseClick(about->lblDonate, Qt::LeftButton);
    ASSERT_EQ(dialogs_.messages.size(), 1);
    // The message must start with the no-browser sentence and carry the address, so the user can
    // still reach it.
    EXPECT_TRUE(dialogs_.messages[0].startsWith("No browser installed!")) << dialogs_.messages[0].toStdString();
    EXPECT_TRUE(dialogs_.messages[0].contains("http://party.example/give"));
    EXPECT_EQ(dialogs_.titles[0], "Skelmar");
    EXPECT_TRUE(about->isVisible());
}

TEST_F(AboutWindowTest, AnEmptyLinkSettingSaysWhichSettingToFix)
{
    // A quoted empty value counts as an empty setting, so nothing is opened and the message names
    // the section and key to fix.
    writeIni("[links]\ncommunity_url = \"\"\n");
    frmAbout* about = open();
    QTest::mouseClick(about->lblHyperlink, Qt::LeftButton);
    EXPECT_TRUE(urls_.opened.isEmpty());
    ASSERT_EQ(dialogs_.messages.size(), 1);
    EXPECT_TRUE(dialogs_.messages[0].contains("[links] community_url")) << dialogs_.messages[0].toStdString();
}

TEST_F(AboutWindowTest, WhateverClosesItDiscardsIt)
{
    frmAbout* about = open();
    about->show();
    QSignalSpy destroyed(about, &QObject::destroyed);
    QTest::mouseClick(about->cmdOK, Qt::LeftButton);
    EXPECT_FALSE(about->isVisible());
    // Closing schedules deletion; delivering the pending DeferredDelete events runs it now, so the
    // destroyed signal can be counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(destroyed.size(), 1);
    EXPECT_TRUE(about_.isNull());
    // A new window is built because about_ went null with the old one.
    frmAbout* again = open();
    EXPECT_EQ(again->windowTitle().left(18), "Skelmar v1.21.0 - ");
}
