// The chat input of a connected window: what goes out to the lobby and what the chat view
// echoes, the double-click on the user list, and the nick box.
#include "ConnectedWindowFixture.h"

namespace {
const QString kMark = QString(QChar(1));
} // namespace

class ChatInputTest : public ConnectedWindowTest {
protected:
    void SetUp() override
    {
        ConnectedWindowTest::SetUp();
        serverSends(":irc.test.local 353 me = #lobby :me bob\r\n");
        markChat();
    }

    void typeAndSend(const QString& text)
    {
        w().txtChatMsg->setText(text);
        QTest::mouseClick(w().cmdChat, Qt::LeftButton);
    }
};

TEST_F(ChatInputTest, SendsChatActionsAndPrivateMessages)
{
    typeAndSend("  hello all ");
    typeAndSend("/mE waves");
    typeAndSend("/MSG bob psst, over here ");
    typeAndSend("/msg  bob hi"); // two blanks: no addressee, the nick is part of the text
    EXPECT_EQ(sentLines(), QStringList({"PRIVMSG #lobby :hello all", "PRIVMSG #lobby :" + kMark + "ACTION waves" + kMark,
                                        "PRIVMSG bob :psst, over here", "PRIVMSG  :bob hi"}));
    EXPECT_EQ(newChat(), QStringList({"<me> hello all", "- me waves", "-> *bob* psst, over here", "-> ** bob hi"}));
    EXPECT_EQ(w().txtChatMsg->text(), QString());
}

TEST_F(ChatInputTest, BlanksOnlyAreNotSentAndStayInTheBox)
{
    typeAndSend("     ");
    EXPECT_EQ(sentLines(), QStringList());
    EXPECT_EQ(newChat(), QStringList());
    EXPECT_EQ(w().txtChatMsg->text(), QStringLiteral("     "));
}

TEST_F(ChatInputTest, EnterSendsLikeTheButtonButOnlyWhenItIsEnabled)
{
    w().activateWindow();
    w().txtChatMsg->setFocus();
    QTest::keyClicks(w().txtChatMsg, "typed");
    QTest::keyClick(w().txtChatMsg, Qt::Key_Return);
    EXPECT_EQ(sentLines(), QStringList({"PRIVMSG #lobby :typed"}));
    EXPECT_EQ(w().txtChatMsg->text(), QString());

    // Not logged in any more: Enter does nothing, as the disabled button would.
    w().cmdDisconnect_Click();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !w().cmdChat->isEnabled(); }, 5000));
    sentLines();
    QTest::keyClicks(w().txtChatMsg, "early");
    QTest::keyClick(w().txtChatMsg, Qt::Key_Enter);
    EXPECT_EQ(sentLines(), QStringList());
    EXPECT_EQ(w().txtChatMsg->text(), QStringLiteral("early"));
}

TEST_F(ChatInputTest, DoubleClickOnTheUserListPreparesAPrivateMessage)
{
    QListView* list = w().lstUsers;
    w().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w()));

    // Nobody chosen: an empty name between the two blanks.
    list->clearSelection();
    list->setCurrentIndex(QModelIndex());
    w().lstUsers_DblClick();
    EXPECT_EQ(w().txtChatMsg->text(), QStringLiteral("/msg  "));

    // A real double click on bob's row.
    const QRect bobRow = list->visualRect(list->model()->index(0, 0));
    ASSERT_EQ(shownRows(list).value(0), QStringLiteral("bob"));
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, bobRow.center());
    EXPECT_TRUE(QTest::qWaitFor([this] { return w().txtChatMsg->text() == QStringLiteral("/msg bob "); }, 2000))
        << w().txtChatMsg->text().toStdString();
    EXPECT_EQ(w().txtChatMsg->cursorPosition(), w().txtChatMsg->text().size());
    EXPECT_TRUE(QTest::qWaitFor([this] { return w().txtChatMsg->hasFocus(); }, 2000));

    // Then typing goes on behind the name.
    QTest::keyClicks(w().txtChatMsg, "hi");
    QTest::keyClick(w().txtChatMsg, Qt::Key_Return);
    EXPECT_EQ(sentLines(), QStringList({"PRIVMSG bob :hi"}));
}

TEST_F(ChatInputTest, TheNickBoxTakesOnlyNickCharacters)
{
    w().cmdDisconnect_Click(); // the nick box is only open while disconnected
    QLineEdit* nick = w().txtNick;
    nick->setEnabled(true);
    nick->clear();
    struct Case {
        QString typed;
        QString kept;
    };
    const Case cases[] = {
        {"a-b c.d", "abcd"},
        {QString::fromUtf8("jé"), "j"},
        {"[x]_{y}", "[x]_{y}"},
        {"^|`\\", "^|`\\"},
        {"9-9", "99"},
    };
    for (const Case& c : cases) {
        nick->clear();
        // As a keyboard types them: one key event per character, carrying its text.
        for (const QChar ch : c.typed)
            QTest::sendKeyEvent(QTest::Click, nick, ch.unicode() < 128 ? Qt::Key(ch.toUpper().unicode()) : Qt::Key_unknown,
                                QString(ch), Qt::NoModifier);
        EXPECT_EQ(nick->text(), c.kept) << c.typed.toStdString();
    }

    // Backspace still edits, and so do keys that type nothing.
    nick->setText(QStringLiteral("abc"));
    nick->end(false);
    QTest::keyClick(nick, Qt::Key_Backspace);
    EXPECT_EQ(nick->text(), QStringLiteral("ab"));
    QTest::keyClick(nick, Qt::Key_Home);
    QTest::keyClick(nick, Qt::Key_Delete);
    EXPECT_EQ(nick->text(), QStringLiteral("b"));
}
