/*
 * Sends raw bytes through the socket to check how the reader cuts them into lines. A line may
 * arrive in pieces, end in CR LF or a bare LF, and may be followed by empty lines. An overlong
 * line is cut with a note, and whatever follows a line that ends the connection is thrown away.
 */
#include "DispatchFixture.h"

TEST_F(DispatchTest, TheReaderDispatchesWholeLinesHoweverTheyArrive)
{
    serverSends(":bob!u@h PRIV");
    EXPECT_EQ(newChat(), QStringList());
    // The line is split across writes, and its CR LF across two more, yet it is shown once as a
    // whole.
    serverSends("MSG #lobby :split\r");
    // A lone CR inside a line is removed, not treated as a line end, and the empty line after CR
    // LF shows nothing.
    serverSends("\n:bob!u@h PRIVMSG #lobby :with a\rCR inside\r\n\n");
    serverSends(":bob!u@h PRIVMSG #lobby :bare LF\n");
    // Bytes that are not valid UTF-8 are still shown: 0xE9 and 0x80 appear as "é" and "€" in the
    // expected text.
    serverSends(":bob!u@h PRIVMSG #lobby :caf\xe9 \x80\r\n");
    EXPECT_EQ(newChat(), QStringList({"<bob> split", "<bob> with aCR inside", "<bob> bare LF",
                                      QString::fromUtf8("<bob> café €")}));
}

TEST_F(DispatchTest, AnOverlongLineIsCutWithANoteAndTheConnectionGoesOn)
{
    const QByteArray head = ":bob!u@h PRIVMSG #lobby :";
    const QByteArray huge = head + QByteArray(100000, 'z');
    // 100000 bytes with no line end; the rest of the line follows in the next write.
    serverSends(huge);
    serverSends("still the same line\r\n:bob!u@h PRIVMSG #lobby :next\r\n");
    const QStringList shown = newChat();
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown.at(0),
              QStringLiteral("A line from the Skelmar server was longer than 16384 characters; its end was dropped."));
    // The head counts toward the limit, so 16384 minus the head's length of "z" characters remain
    // after "<bob> ".
    EXPECT_EQ(shown.at(1), QStringLiteral("<bob> ") + QString(16384 - head.size(), u'z')); // the line's first 16384
    EXPECT_EQ(shown.at(2), QStringLiteral("<bob> next"));
    EXPECT_EQ(w().sockIRC->state(), QAbstractSocket::ConnectedState);
}

TEST_F(DispatchTest, NothingAfterADisconnectingLineIsDispatched)
{
    w().lblStatus->setText(QStringLiteral("Connected"));
    // One event: the refusal, a line behind it, and the start of another.
    serverSends(":irc.test.local 433 * me :Nickname already in use\r\n"
                ":bob!u@h PRIVMSG #lobby :after the end\r\n"
                ":bob!u@h PRIVMSG #lobby :unfinished");
    EXPECT_EQ(newChat(), QStringList({"<!> Your name is either in use or contains illegal characters.",
                                      "* Disconnected *"}));

    // The unfinished line of the old connection is not glued to the first line of the next.
    connectPeer();
    // " tail" would complete the unfinished line if the old buffer had been kept; only the fresh
    // line may appear.
    serverSends(" tail\r\n:bob!u@h PRIVMSG #lobby :fresh\r\n");
    EXPECT_EQ(newChat(), QStringList({"<bob> fresh"}));
}
