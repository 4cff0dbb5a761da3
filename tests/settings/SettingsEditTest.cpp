// Editing the settings without the dialog: what other parts of the program see, and when they
// are told that something changed.
#include "SettingsTestFixture.h"

#include <QSignalSpy>

namespace {

using SettingsEdit = SettingsTest;
using Check = Settings::Check;

TEST_F(SettingsEdit, AnEditIsSeenAtOnceAndSignalledOnlyWhenItChangesSomething)
{
    QSignalSpy changed(settings.get(), &Settings::changed);
    ASSERT_TRUE(settings->timeStamps());
    EXPECT_EQ(changed.count(), 0) << "loading is no change anybody saw";

    settings->setCheck(Check::TimeStamps, 0);
    EXPECT_FALSE(settings->timeStamps());
    EXPECT_EQ(changed.count(), 1);
    settings->setCheck(Check::TimeStamps, 0);
    settings->setPingText(settings->pingText());
    EXPECT_EQ(changed.count(), 1) << "setting what is already there changes nothing";

    settings->setLocation2Index(240);
    EXPECT_EQ(settings->location2Index(), -1) << "a position past the countries is no country";
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(SettingsEdit, ACheckStateIsOneOfTheThree)
{
    for (int bad : {-1, 3, 255}) {
        try {
            settings->setCheck(Check::Sound1, bad);
            ADD_FAILURE() << bad << " accepted";
        } catch (const AppError& e) {
            EXPECT_EQ(e.number(), Settings::ErrInvalidPropertyValue);
            EXPECT_EQ(e.description(), QStringLiteral("Invalid property value"));
        }
        EXPECT_EQ(settings->check(Check::Sound1), 0) << "unchanged after " << bad;
    }
    settings->setCheck(Check::Sound1, 2);
    EXPECT_EQ(settings->check(Check::Sound1), 2);
}

// Unticking the time stamps in the open dialog counts for the very next chat line; leaving it
// with Cancel brings the stored setting back for the lines after.
TEST_F(SettingsEdit, DiscardingTheEditsLoadsTheStoreAgainAndTellsTheReaders)
{
    storeSetting(QStringLiteral("timestamp"), QStringLiteral("1"));
    settings->setCheck(Check::TimeStamps, 0);
    EXPECT_FALSE(settings->timeStamps());

    QSignalSpy changed(settings.get(), &Settings::changed);
    settings->discardEdits();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(settings->isLoaded());
    EXPECT_TRUE(settings->timeStamps());
    EXPECT_TRUE(store->writeLog().isEmpty());
}

} // namespace
