/*
 * Feeds server numeric replies one line at a time. The end-of-greeting reply sends the mode change
 * and the channel join with its key, and starts the timer that ages old games. Each fatal reply
 * shows its reason, quits, empties the user list and resets the buttons.
 */
#include "DispatchFixture.h"
#include "ViewRows.h"

#include <QTimer>

TEST_F(DispatchTest, EndOfGreetingJoinsTheChannelAndStartsTheGameAging)
{
    EXPECT_FALSE(w().timerClearOldGames->isActive());
    feed(":irc.test.local 376 me :End of MOTD command");
    // The nick and the channel key come from readyForLobby: "me", "#lobby", "abc".
    EXPECT_EQ(sentLines(), QStringList({"MODE me -x", "JOIN #lobby abc"}));
    EXPECT_TRUE(w().timerClearOldGames->isActive());
}

TEST_F(DispatchTest, FatalRepliesSayWhyAndResetTheWindow)
{
    // The domain written here appears in the expected "updating" message.
    writeIni("[links]\ncommunity_domain = lobby.test\n");
    const QString updating =
        QStringLiteral("Server is being updated.  Try connecting again or check lobby.test for information.");
    struct Case {
        const char* line;
        QString shown;
    };
    const Case cases[] = {
        {":irc.test.local 433 * me :Nickname already in use", "<!> Your name is either in use or contains illegal characters."},
        {":irc.test.local 432 * me^ :Erroneous nickname", "<!> Your name is either in use or contains illegal characters."},
        {":irc.test.local 473 me #lobby :Cannot join channel (+i)", updating},
        {":irc.test.local 475 me #lobby :Cannot join channel (+k)", updating},
        {":irc.test.local 471 me #lobby :Cannot join channel (+l)", updating},
        {":irc.test.local 474 me #lobby :Cannot join channel (+b)", "Your IP address is banned"},
    };
    for (const Case& c : cases) {
        // Refilling the list before each case gives the reset something to empty.
        feed(":irc.test.local 353 me = #lobby :me bob");
        w().lblStatus->setText(QStringLiteral("Connected"));
        markChat();
        feed(QString::fromLatin1(c.line));
        EXPECT_EQ(newChat(), QStringList({c.shown, "* Disconnected *"})) << c.line;
        EXPECT_EQ(sentLines(), QStringList({"QUIT :Skelmar"})) << c.line;
        EXPECT_EQ(shownCount(w().lstUsers), 0) << c.line;
        EXPECT_FALSE(w().loginShown) << c.line;
        EXPECT_TRUE(w().cmdConnect->isEnabled()) << c.line;
        EXPECT_FALSE(w().cmdHost->isEnabled()) << c.line;
        // Each fatal reply ends the connection, so every case needs a new one.
        connectPeer();
    }
}
