// A server that logs the session in and then turns hostile: overlong and endless lines, bytes no
// text should hold, numerics without parameters, floods, a resolver that never answers, closes
// and resets at bad moments. After each the session is alive (or disconnected where the input
// says so), still answers the keep-alive, passed the server's text on untouched, and holds
// nothing of what it received.
#include "SessionFixture.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QRegularExpression>
#include <numeric>
#include <random>
#include <sys/socket.h>

// Runs one parameterized test over a table of hostile server inputs, plus a separate test of the
// login deadline. Each table case logs the session in through the fixture and runs its payload.
// The common part then either waits for the disconnected signal or proves that the session still
// answers keep-alives, runs the case's own check, and requires that no lines or bytes are held.
// Cases are HostileCase entries built from small step helpers (sends, chatIs, chatContains) and
// from generators of large inputs. The forward declaration lets Step take a SessionHostileTest&
// before the class is defined.
class SessionHostileTest;

namespace {
// Chooses what the common part of the test does after the payload: Alive runs the keep-alive
// checks, Disconnected waits up to five seconds for the disconnected signal.
enum class Outcome { Alive, Disconnected };

using Step = std::function<void(SessionHostileTest&)>;

// The name also becomes the gtest parameter name through the INSTANTIATE lambda, so it must be
// unique and made only of letters, digits and underscores.
struct HostileCase {
    const char* name;
    Step payload;
    Outcome outcome = Outcome::Alive;
    // Left empty, the test skips it; it runs after the common checks and before the held-data
    // checks.
    Step check = {}; // what the case shows besides the common checks
};

// Found by argument-dependent lookup because it shares the anonymous namespace with HostileCase,
// so gtest prints a failing case by its name rather than its bytes.
void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

// Zero or negative times gives an empty array; the reserve keeps a flood of 100000 short lines
// from reallocating as it grows.
QByteArray repeated(const QByteArray& line, int times)
{
    QByteArray bytes;
    bytes.reserve(line.size() * times);
    for (int i = 0; i < times; ++i)
        bytes += line;
    return bytes;
}
} // namespace

// The using declarations make the fixture's protected members public, so the Step lambdas in the
// anonymous namespace can reach them through a SessionHostileTest&.
class SessionHostileTest : public SessionTest, public ::testing::WithParamInterface<HostileCase> {
public:
    using SessionTest::events;
    using SessionTest::home;
    using SessionTest::names;
    using SessionTest::peer;
    using SessionTest::received;
    using SessionTest::serverSends;
    using SessionTest::session;

    // Large payloads go in pieces, the next once the last has left, so neither side holds all of
    // it; an event loop of its own keeps them moving without the pauses of a polling wait.
    void sendInChunks(const QByteArray& head, qint64 total, char fill, const QByteArray& tail)
    {
        serverSends(head);
        const QByteArray chunk(1 << 20, fill);
        qint64 sent = 0;
        QEventLoop loop;
        const auto more = [&] {
            // Writes only while less than one chunk is still waiting to leave, so about two
            // megabytes are buffered at most; sent counts whole chunks, so 100 << 20 takes exactly
            // 100 writes.
            while (sent < total && peer->bytesToWrite() < chunk.size()) {
                peer->write(chunk);
                sent += chunk.size();
            }
            if (sent >= total)
                loop.quit();
        };
        QObject::connect(peer, &QIODevice::bytesWritten, &loop, more);
        // If the session stops reading, the loop ends after 30 seconds with sent short of total,
        // which the assertion below reports.
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        // Queued, so the first writes, and a quit() when total is already reached, happen while
        // the loop is running.
        QMetaObject::invokeMethod(&loop, more, Qt::QueuedConnection);
        loop.exec();
        ASSERT_GE(sent, total) << "the session stopped taking the payload";
        serverSends(tail);
    }
    void resetPeer()
    {
        const linger hard{1, 0}; // closing with a linger of zero sends RST
        ::setsockopt(int(peer->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        // abort() drops whatever is still unwritten instead of flushing it, so the session sees
        // the reset at once.
        peer->abort();
    }
    // The events of the case (those of the login were taken before it).
    QStringList caseEvents() const { return events->all.mid(events->all.size() - events->fresh()); }
    // whoReply events are written as "who nick host address", so the prefix picks out exactly
    // those.
    QStringList whoReplies() const { return caseEvents().filter(QRegularExpression(QStringLiteral("^who "))); }
    // Only chat since the last take; the login's events were taken just before the payload, so
    // these are the case's own lines.
    QStringList chat() const { return events->chat(); }
};

namespace {
// Its 25 characters count toward the 16384-character cut. For example, 1 MiB of 'x' keeps 16384 -
// 25 = 16359 of them behind "<bob> ".
const QByteArray kChat = ":bob!u@h PRIVMSG #lobby :";

// The bytes are moved into the lambda, so each table entry owns its payload.
Step sends(QByteArray bytes)
{
    return [bytes = std::move(bytes)](SessionHostileTest& t) { t.serverSends(bytes); };
}
Step chatIs(QStringList lines)
{
    return [lines = std::move(lines)](SessionHostileTest& t) { EXPECT_EQ(t.chat(), lines); };
}
Step chatContains(QString line)
{
    return [line = std::move(line)](SessionHostileTest& t) { EXPECT_TRUE(t.chat().contains(line)) << t.chat().join(u'\n').toStdString(); };
}
// The note comes just before the cut line in the expected chat, once for each line that was cut.
const QString kCutNote = QStringLiteral("A line from the Skelmar server was longer than 16384 characters; its end was dropped.");

// A fixed seed gives the same shuffled order on every run. With 100000 nicks the single 353 reply
// is far beyond the length ceiling, so the check expects a cut note and still exactly one names
// event.
QByteArray namesInRandomOrder(int count)
{
    QByteArray bytes = ":irc.test.local 353 me = #lobby :";
    QList<int> order(count);
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), std::mt19937(20261213));
    for (int n : order)
        bytes += "n" + QByteArray::number(n) + ' ';
    return bytes + "\r\n";
}

QByteArray joinsAndParts(int count)
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i) {
        const QByteArray nick = "j" + QByteArray::number(i);
        bytes += ":" + nick + "!u@127.0.0." + QByteArray::number(i % 250 + 1) + " JOIN :#lobby\r\n:" + nick +
                 "!u@h PART #lobby\r\n";
    }
    return bytes;
}

// Entries give name, payload, outcome and an optional check; an outcome left out is Alive.
const std::vector<HostileCase> kCases = {
    {"OneMegabyteLineWithoutEnd", sends(kChat + QByteArray(1 << 20, 'x')), Outcome::Alive,
     chatIs({kCutNote, "<bob> " + QString(16384 - kChat.size(), u'x')})},
    {"HundredMegabytesInOneLine",
     [](SessionHostileTest& t) { t.sendInChunks(kChat, 100LL << 20, 'y', "\r\n"); }, Outcome::Alive,
     chatIs({kCutNote, "<bob> " + QString(16384 - kChat.size(), u'y')})},
    {"NulBytes", sends(kChat + QByteArray("a\0b\0", 4) + "\r\n" + QByteArray("\0\0\0\r\n", 5)), Outcome::Alive,
     chatIs({QStringLiteral("<bob> a") + QChar(0) + u'b' + QChar(0)})},
    {"InvalidUtf8", sends(kChat + "\xc3\x28\xa0\xa1\xe2\x28\xa1\xf0\x28\x8c\xbc\xff\xfe\r\n"), Outcome::Alive,
     [](SessionHostileTest& t) {
         // Exactly one chat line must come of the bytes; only its prefix is compared, not its
         // characters.
         ASSERT_EQ(t.chat().size(), 1);
         EXPECT_TRUE(t.chat().at(0).startsWith(QLatin1String("<bob> "))); // every byte is a character of the code page
     }},
    {"CarriageReturnsOnly", sends(kChat + "one\r" + kChat + "two\r\r"), Outcome::Alive,
     chatIs({"<bob> one" + QString::fromLatin1(kChat) + "two"})},
    {"BlanksOnly", sends("      \r\n \r\n\t\r\n"), Outcome::Alive, chatIs({})},
    {"ColonsOnly", sends(":\r\n::::::\r\n: :\r\n:: : :\r\n: \r\n"), Outcome::Alive, chatIs({})},
    {"Welcome001WithoutParameters", sends(":irc.test.local 001\r\n:irc.test.local 001 \r\n"), Outcome::Alive},
    {"Names353WithoutParameters", sends(":irc.test.local 353\r\n:irc.test.local 353 \r\n"), Outcome::Alive},
    {"EndOfNames366WithoutParameters", sends(":irc.test.local 366\r\n:irc.test.local 366 \r\n"), Outcome::Alive},
    {"Who352WithoutParameters", sends(":irc.test.local 352\r\n:irc.test.local 352 \r\n:irc.test.local 352 me *\r\n"),
     Outcome::Alive, [](SessionHostileTest& t) { EXPECT_EQ(t.whoReplies(), QStringList()); }},
    {"EndOfMotd376WithoutParameters", sends(":irc.test.local 376\r\n"), Outcome::Alive},
    {"NickInUse433WithoutParameters", sends(":irc.test.local 433\r\n433\r\n"), Outcome::Alive},
    {"NickInUse433WithAnEmptyParameter", sends(":irc.test.local 433 \r\n"), Outcome::Disconnected,
     chatContains("<!> Your name is either in use or contains illegal characters.")},
    {"UnsolicitedWhoReply", sends(":irc.test.local 352 me * eve 127.0.0.7 irc.test.local eve H :0 Skelmar 2\r\n"),
     Outcome::Alive, [](SessionHostileTest& t) { EXPECT_EQ(t.whoReplies(), QStringList({"who eve 127.0.0.7 127.0.0.7"})); }},
    {"WhoReplyWithAShellExpressionAsHost",
     [](SessionHostileTest& t) {
         // The check below rebuilds the same host because payload and check share no state; the
         // two expressions must stay equal.
         const QString host = "$(touch${IFS}" + t.home.filePath("started")  + ")`id`;|&";
         t.serverSends(":irc.test.local 352 me * eve " + host.toLatin1() + " irc.test.local eve H :0 x\r\n");
     },
     Outcome::Alive,
     [](SessionHostileTest& t) {
         const QString host = "$(touch${IFS}" + t.home.filePath("started") + ")`id`;|&";
         EXPECT_EQ(t.whoReplies(), QStringList({"who eve " + host + ' ' + host}));
         EXPECT_EQ(t.names.names(), QStringList({host})); // asked of the resolver as a name, nothing else
         // The file named in the host must not appear, so no shell ran the text.
         EXPECT_FALSE(QFileInfo::exists(t.home.filePath("started")));
     }},
    {"HundredThousandNicksInOneNamesReply", sends(namesInRandomOrder(100000)), Outcome::Alive,
     [](SessionHostileTest& t) {
         const QStringList all = t.caseEvents();
         // A names reply far beyond the ceiling must still yield one names event, not several or
         // none.
         ASSERT_EQ(all.filter(QRegularExpression(QStringLiteral("^names "))).size(), 1);
         EXPECT_TRUE(t.chat().contains(kCutNote));
     }},
    {"TenThousandJoinsAndParts", sends(joinsAndParts(5000)), Outcome::Alive,
     [](SessionHostileTest& t) {
         const QStringList chat = t.chat();
         // One chat line per JOIN and per PART, in the order sent.
         ASSERT_EQ(chat.size(), 10000);
         EXPECT_EQ(chat.first(), QStringLiteral("* j0 has joined ( 12 )"));
         EXPECT_EQ(chat.last(), QStringLiteral("* j4999 has left"));
     }},
    {"HundredThousandPings", sends(repeated("PING :flood\r\n", 100000)), Outcome::Alive,
     [](SessionHostileTest& t) { EXPECT_EQ(t.received.count("PONG :flood\r\n"), 100000); }},
    {"PingsWithoutParameters", sends("PING\r\nPING \r\nPING :\r\n:irc PING\r\n"), Outcome::Alive,
     [](SessionHostileTest& t) { EXPECT_FALSE(t.received.contains("PONG \r\n")); }},
    {"OddNoticeBodies",
     sends(":h!u@h NOTICE #lobby :\r\n:h!u@h NOTICE #lobby :\x01\x01\r\n:h!u@h NOTICE #lobby :99999999999999999999\r\n"
           ":h!u@h NOTICE #lobby :2FFFFFFFFFFFFR\r\n:h!u@h NOTICE #lobby :-\r\n:h!u@h NOTICE\r\n:h!u@h NOTICE \r\n"
           ":h!u@h NOTICE #lobby :C C C\r\n:h!u@h NOTICE #lobby :JRJRJR\r\n"),
     Outcome::Alive},
    {"NestedCtcp", sends(kChat + "\x01" "ACTION \x01VERSION \x01PING 1\x01\x01\x01\r\n"), Outcome::Alive},
    {"UnknownNicksComeAndGo",
     sends(":ghost!u@h NICK :ghost2\r\n:ghost!u@h QUIT :bye\r\n:op!u@h KICK #lobby ghost :out\r\n:op!u@h KICK\r\n"
           ":op!u@h KICK \r\n:!@ NICK :\r\n"),
     Outcome::Alive,
     [](SessionHostileTest& t) {
         EXPECT_TRUE(t.chat().contains("* ghost is now known as ghost2"));
         EXPECT_TRUE(t.chat().contains("* ghost was wasted"));
     }},
    {"RichTextAndColourCodes", sends(kChat + "<b>bold</b> <img src=x> &amp; \x03" "4,1red\x02" "bold\x0f\x1fu\r\n"),
     Outcome::Alive, chatIs({"<bob> <b>bold</b> <img src=x> &amp; \x03" "4,1red\x02" "bold\x0f\x1fu"})},
    {"FiveHundredCharacterNick", sends(":" + QByteArray(500, 'n') + "!u@h PRIVMSG #lobby :hi\r\n"), Outcome::Alive,
     chatIs({"<" + QString(500, u'n') + "> hi"})},
    {"LinesAroundTheLengthCeiling",
     sends(kChat + QByteArray(16384 - kChat.size(), 'a') + "\r\n" + kChat + QByteArray(16385 - kChat.size(), 'b') + "\r\n" +
           kChat + QByteArray(16386 - kChat.size(), 'c') + "\r\n"),
     Outcome::Alive,
     chatIs({"<bob> " + QString(16384 - kChat.size(), u'a'), kCutNote, "<bob> " + QString(16384 - kChat.size(), u'b'),
             kCutNote, "<bob> " + QString(16384 - kChat.size(), u'c')})},
    {"JoinsWhoseLookupsNeverAnswer",
     [](SessionHostileTest& t) {
         // The scripted resolver stops answering, so each join waits for the lookup deadline.
         t.names.autoAnswer.reset();
         // With 300 ms per lookup, all 20 joins are shown within the default five-second wait,
         // each with "-" in place of a ping.
         t.session->setLookupDeadlineMs(300);
         t.serverSends(repeated(":silent!u@never.test JOIN :#lobby\r\n", 20));
     },
     Outcome::Alive,
     [](SessionHostileTest& t) {
         ASSERT_TRUE(settles([&] { return t.chat().size() == 20; }));
         EXPECT_EQ(t.chat().first(), QStringLiteral("* silent has joined ( - )"));
     }},
    {"ErrorThenClose",
     [](SessionHostileTest& t) {
         // The closing chat quotes the text of the ERROR line, and the message sent before it is
         // still shown first.
         t.serverSends(kChat + "last words\r\nERROR :Closing Link: me (flooding)\r\n");
         t.peer->disconnectFromHost();
     },
     Outcome::Disconnected,
     chatIs({"<bob> last words", "The Skelmar server closed the connection (\"Closing Link: me (flooding)\"). Press Connect to "
                                 "log in again.",
             "Unable to send data.", "* Disconnected *"})},
    {"CloseMidLine",
     [](SessionHostileTest& t) {
         // The second message has no CR LF, so only "whole" reaches the chat before the close.
         t.serverSends(kChat + "whole\r\n" + kChat + "half");
         t.peer->disconnectFromHost();
     },
     Outcome::Disconnected,
     chatIs({"<bob> whole", "The Skelmar server closed the connection. Press Connect to log in again.", "Unable to send data.",
             "* Disconnected *"})},
    {"Reset", [](SessionHostileTest& t) { t.resetPeer(); }, Outcome::Disconnected,
     [](SessionHostileTest& t) {
         ASSERT_FALSE(t.chat().isEmpty());
         // A reset can surface either as a closed connection or as a socket error, so either
         // opening is accepted.
         EXPECT_TRUE(t.chat().first().startsWith(QLatin1String("The Skelmar server closed the connection")) ||
                     t.chat().first().startsWith(QLatin1String("Connection to the Skelmar server failed: ")))
             << t.chat().first().toStdString();
     }},
    {"OneByteEveryTwentyMilliseconds",
     [](SessionHostileTest& t) {
         // A few hundred bytes: the lines still come out whole, and nothing times out meanwhile.
         const QByteArray slow = kChat + "slowly\r\n" + kChat + "and slower still\r\n" + kChat + "done\r\n" +
                                 repeated("PING :drip\r\n", 6);
         // The payload is 179 bytes (33 + 43 + 31 + 6 × 12), about 3.6 seconds at one byte per 20
         // ms, well within the 20-second wait.
         qsizetype at = 0;
         QTimer drip;
         drip.setInterval(20);
         QObject::connect(&drip, &QTimer::timeout, [&] { t.serverSends(slow.mid(at++, 1)); });
         drip.start();
         ASSERT_TRUE(settles([&] { return at >= slow.size(); }, 20000));
     },
     Outcome::Alive, chatIs({"<bob> slowly", "<bob> and slower still", "<bob> done"})},
    {"KickOfTheUser", sends(":op!u@h KICK #lobby me :<i>go</i>\r\n"), Outcome::Disconnected,
     chatIs({"You were kicked ( <i>go</i> )", "* Disconnected *"})},
};
} // namespace

TEST_P(SessionHostileTest, SurvivesAndHoldsNothing)
{
    const HostileCase& hostile = GetParam();
    // Connects and clears what was sent and said until the login went out.
    connectSession();
    // A welcome, end of MOTD and a names reply with "me" complete the login, which the next line
    // waits for.
    serverSends(":irc.test.local 001 me :Welcome\r\n:irc.test.local 376 me :End\r\n"
                ":irc.test.local 353 me = #lobby :me bob\r\n:irc.test.local 366 me #lobby :End\r\n");
    ASSERT_TRUE(settles([&] { return session->isLoggedIn(); }));
    // Setting aside the login's lines and events means the checks and caseEvents see only the
    // payload's effects.
    sentLines();
    events->take();

    // The spy is made before the payload, because a close can already fire while the payload is
    // being sent.
    QSignalSpy disconnected(session.get(), &LobbySession::disconnected);
    hostile.payload(*this);
    if (hostile.outcome == Outcome::Disconnected) {
        ASSERT_TRUE(disconnected.count() > 0 || disconnected.wait(5000));
    } else {
        // An unfinished line is ended first, so the keep-alive stands on a line of its own.
        serverSends("\r\nPING :after\r\n");
        // Twenty seconds leave room for the largest payloads to be read and cut.
        ASSERT_TRUE(settles([&] { return sentLines().contains(QStringLiteral("PONG :after")); }, 20000))
            << "the keep-alive after the payload was not answered";
        // The session must have no lines left to handle before connection state and counts are
        // checked.
        ASSERT_TRUE(settles([&] { return !session->hasLinesToHandleNow(); }, 20000));
        EXPECT_TRUE(session->isConnected());
        EXPECT_EQ(disconnected.count(), 0);
        // Only now: the answer to a keep-alive sent on its own comes within two seconds.
        serverSends("PING :alive\r\n");
        EXPECT_TRUE(settles([&] { return sentLines().contains(QStringLiteral("PONG :alive")); }, 2000));
    }
    // Runs after the keep-alive checks, so a case's chat is already complete when it is compared.
    if (hostile.check)
        hostile.check(*this);
    // These two counts apply to both outcomes: nothing received may stay held.
    EXPECT_EQ(session->heldLineCount(), 0);
    EXPECT_EQ(session->heldByteCount(), 0);
}

// Uses each case's name as the test name, in place of an index.
INSTANTIATE_TEST_SUITE_P(Inputs, SessionHostileTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

TEST_F(SessionTest, AServerThatStallsAfterItsWelcomeIsLeftAtTheLoginDeadline)
{
    // The chat message expected below gives this 400 ms deadline as 1 second.
    session->setLoginDeadlineMs(400);
    connectSession();
    QSignalSpy disconnected(session.get(), &LobbySession::disconnected);
    // Only 001 and 002 arrive, never an end of MOTD or names, so the login never completes.
    serverSends(":irc.test.local 001 me :Welcome\r\n:irc.test.local 002 me :Your host is irc.test.local\r\n");
    // Both lines are handled before the wait, so the disconnect can only come from the deadline.
    sync();
    ASSERT_TRUE(disconnected.wait(5000));
    EXPECT_TRUE(events->chat().contains(QStringLiteral(
        "The Skelmar server did not finish logging you in within 1 second. Press Connect to try again; if it keeps "
        "happening, the server may be overloaded.")));
    // After the deadline disconnect, nothing of the partial login remains held.
    EXPECT_EQ(session->heldLineCount(), 0);
}
