/*
 * Drives the user list through names replies, nick changes, parts, quits and kicks. It checks that
 * the list shows bare nicks sorted without regard to case and that the player count follows each
 * change. It also checks that "Login complete." appears once per connection and that kicking the
 * user ends the connection.
 */
#include "DispatchFixture.h"
#include "ViewRows.h"

TEST_F(DispatchTest, NamesReplyFillsTheSortedListWithBareNicksOnce)
{
    // Both "@" and "+" are stripped, even together as in "@+both", and "plain" sorts before
    // "Voice" because case is ignored.
    feed(":irc.test.local 353 me = #lobby :me @op +Voice plain @+both");
    EXPECT_EQ(shownUsers(), QStringList({"both", "me", "op", "plain", "Voice"}));
    EXPECT_EQ(w().lblCount->text(), QStringLiteral("5 players"));
    EXPECT_TRUE(w().cmdHost->isEnabled());
    EXPECT_TRUE(w().cmdChat->isEnabled());
    EXPECT_TRUE(w().loginShown);

    // The same names again add nobody, and login is announced once per connection.
    feed(":irc.test.local 353 me = #lobby :@op +Voice plain");
    feed(":irc.test.local 366 me #lobby :End of NAMES list");
    EXPECT_EQ(shownUsers(), QStringList({"both", "me", "op", "plain", "Voice"}));
    EXPECT_EQ(newChat(), QStringList({"Login complete."}));
}

TEST_F(DispatchTest, UsersComeGoAndChangeTheirNicks)
{
    feed(":irc.test.local 353 me = #lobby :me alice Carl");
    markChat();

    // "Zoe" moves from the front to after "me", so the rename must also re-sort the list.
    feed(":alice!u@h NICK :Zoe");                    // moves to her new sorted place
    feed(":ghost!u@h NICK :spirit");                 // not in the list: shown, nobody added
    feed(":Carl!u@h PART #lobby");
    feed(":nobody!u@h PART #lobby");                 // absent: shown, nothing removed
    EXPECT_EQ(shownUsers(), QStringList({"me", "Zoe"}));
    EXPECT_EQ(w().lblCount->text(), QStringLiteral("2 players"));

    feed(":Zoe!u@h QUIT :Quit: bye");
    EXPECT_EQ(shownUsers(), QStringList({"me"}));
    EXPECT_EQ(w().lblCount->text(), QStringLiteral("1 players"));
    EXPECT_EQ(newChat(), QStringList({"* alice is now known as Zoe", "* ghost is now known as spirit", "* Carl has left",
                                      "* nobody has left", "* Zoe has quit"}));
}

TEST_F(DispatchTest, KickOfAnotherUserWastesThem)
{
    feed(":irc.test.local 353 me = #lobby :me carl dave");
    markChat();
    // A kick of another user removes only that user and sends nothing back to the server.
    feed(":op!u@h KICK #lobby carl :flooding");
    EXPECT_EQ(newChat(), QStringList({"* carl was wasted"}));
    EXPECT_EQ(shownUsers(), QStringList({"dave", "me"}));
    EXPECT_EQ(w().lblCount->text(), QStringLiteral("2 players"));
    EXPECT_EQ(sentLines(), QStringList());
}

TEST_F(DispatchTest, KickOfTheUserEndsTheConnection)
{
    feed(":irc.test.local 353 me = #lobby :me carl");
    w().lblStatus->setText(QStringLiteral("Connected"));
    markChat();
    // The kick reason contains a colon, yet it is shown whole after the first ":".
    feed(":op!u@h KICK #lobby me :go away: now");
    EXPECT_EQ(newChat(), QStringList({"You were kicked ( go away: now )", "* Disconnected *"}));
    EXPECT_EQ(sentLines(), QStringList({"QUIT :Skelmar"}));
    EXPECT_EQ(shownCount(w().lstUsers), 0);
    EXPECT_EQ(w().lblCount->text(), QStringLiteral("0 players"));
    EXPECT_FALSE(w().cmdChat->isEnabled());
    EXPECT_NE(w().sockIRC->state(), QAbstractSocket::ConnectedState);
}

TEST_F(DispatchTest, TheListFollowsADisconnectAndARefill)
{
    feed(":irc.test.local 353 me = #lobby :me bob");
    w().cmdDisconnect_Click();
    EXPECT_EQ(shownCount(w().lstUsers), 0);
    connectPeer();
    // After the list was emptied on screen, the same names go in again.
    feed(":irc.test.local 353 me = #lobby :me bob");
    EXPECT_EQ(shownUsers(), QStringList({"bob", "me"}));
    EXPECT_EQ(newChat(), QStringList({"Login complete."}));
}

TEST_F(DispatchTest, AThousandUsersStayInOrderOnScreen)
{
    // Incremental changes must leave the list exactly as a fresh sort would.
    QStringList expected;
    QString names;
    // The names are built in descending order with alternating case, so the list has to sort them
    // itself: "U999", "u998", and so on.
    for (int i = 999; i >= 0; --i) {
        const QString nick = (i % 2 ? QStringLiteral("U") : QStringLiteral("u")) + QString::number(i);
        names += nick + u' ';
        expected << nick;
    }
    feed(":irc.test.local 353 me = #lobby :" + names);
    // Parts every third user, i = 0, 3, …, 999: 334 users leave and 666 stay.
    for (int i = 0; i < 1000; i += 3) {
        const QString nick = (i % 2 ? QStringLiteral("U") : QStringLiteral("u")) + QString::number(i);
        feed(":" + nick + "!u@h PART #lobby");
        expected.removeOne(nick);
    }
    // The reference is a fresh sort without regard to case, which the list changed step by step
    // must match exactly.
    std::sort(expected.begin(), expected.end(),
              [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; });
    EXPECT_EQ(shownUsers(), expected);
    EXPECT_EQ(w().lblCount->text(), QString::number(expected.size()) + QStringLiteral(" players"));
}
