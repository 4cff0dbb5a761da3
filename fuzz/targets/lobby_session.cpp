// The whole way in from the lobby server: bytes cut into lines, the keep-alive, lines that wait
// for their host's address and ping, and the dispatcher turning each line into the session's
// signals. Name lookups and pings are scripted (nothing leaves the process) and answer with
// facts that depend only on what was asked, never on when.
//
// The server decides how its bytes are cut into reads, and the resolver and the network decide
// in which order the answers come back; neither may change what the user is shown. So every
// input is read twice: once in one piece with every answer given in the order asked, once in
// pieces with the answers given in an order the input picks, between and during the reads.
// Both must give the same signals with the same values in the same order, and each run must
// end with every line handed on.
//
// Input: one byte that picks the pieces and the order of the answers, then the bytes as the
// server sent them. The session believes it is logged in as "alice" in "#lobby".
#include "support/FuzzCheck.h"
#include "support/HostFactsByName.h"

#include "common/AnsiCodePage.h"
#include "games/GameNotices.h"
#include "lobby/LineReader.h"
#include "lobby/LobbySession.h"
#include "lobby/LobbyTexts.h"

#include "ScriptedServices.h"

#include <QCoreApplication>
#include <QTemporaryDir>

namespace {

// A host's address and ping are functions of what was asked, so both runs see the same facts:
// a dotted address is its own address; some names do not resolve; hosts answer pings or not.
using fuzz::addressOf;
using fuzz::mix;

std::optional<int> pingOf(const QString& address)
{
    const quint32 h = mix(address);
    switch (h % 4) {
    case 0: return std::nullopt;
    case 1: return 0;
    default: return int(h % 400 + 1);
    }
}

struct Plan {
    quint32 state;
    quint32 next()
    {
        state = state * 1103515245u + 12345u;
        return state >> 16;
    }
};

// What the session said, one entry per signal, in order.
class Recording : public QObject {
public:
    // The chat's texts are heard first, as the window makes them.
    explicit Recording(LobbySession& session) : texts(session, Configuration::builtInDefaults())
    {
        const auto add = [this](QString entry) { events << entry; };
        const auto chat = [add](const QString& text, ChatLineKind kind) {
            FUZZ_CHECK(text.size() <= LineReader::MaxLineLength + 512, fuzz::shown(text));
            add(QStringLiteral("chat %1 %2").arg(int(kind)).arg(text));
        };
        connect(&texts, &LobbyTexts::chatLine, this, chat);
        connect(&session, &LobbySession::disconnected, this, [this, add] {
            ++disconnects;
            add(QStringLiteral("disconnected"));
        });
        connect(&session, &LobbySession::greetingEnded, this, [add] { add(QStringLiteral("greeting ended")); });
        connect(&session, &LobbySession::namesReceived, this,
                [add](const QStringList& nicks) { add(QStringLiteral("names ") + nicks.join(u'\n')); });
        connect(&session, &LobbySession::loginComplete, this, [add] { add(QStringLiteral("login complete")); });
        connect(&session, &LobbySession::nickRefused, this,
                [add](LoginRefusal why) { add(QStringLiteral("nick refused %1").arg(int(why))); });
        connect(&session, &LobbySession::messageReceived, this,
                [add](const QString& text, bool inChannel) { add(QStringLiteral("message %1 %2").arg(inChannel).arg(text)); });
        connect(&session, &LobbySession::userJoined, this, [add](const QString& nick, const HostFacts& facts, bool self) {
            add(QStringLiteral("joined %1 %2 %3 %4 %5").arg(nick, facts.address).arg(facts.pinged).arg(facts.pingMs.value_or(-1)).arg(self));
            FUZZ_CHECK(!facts.pingMs || *facts.pingMs > 0, nick);
        });
        connect(&session, &LobbySession::userLeft, this,
                [add](const QString& nick, UserLeaving how) { add(QStringLiteral("left %1 %2").arg(nick).arg(int(how))); });
        connect(&session, &LobbySession::userRenamed, this, [add](const QString& from, const QString& to) {
            add(QStringLiteral("renamed %1 %2").arg(from, to));
        });
        connect(&session, &LobbySession::kickedOut, this, [add](const QString& reason) { add(QStringLiteral("kicked ") + reason); });
        connect(&session, &LobbySession::announcement, this,
                [add](const QString& nick, const Announcement& game, const HostFacts& facts) {
                    FUZZ_CHECK(facts.pinged && (!facts.pingMs || *facts.pingMs > 0), nick);
                    add(QStringLiteral("game %1 %2 %3 %4 %5 %6")
                            .arg(nick, game.versionText)
                            .arg(game.behindRouter)
                            .arg(game.countryIndex.value_or(-1))
                            .arg(facts.address)
                            .arg(facts.pingMs.value_or(-1)));
                });
        connect(&session, &LobbySession::gameClosed, this, [add](const QString& nick) { add(QStringLiteral("closed ") + nick); });
        connect(&session, &LobbySession::joinNotice, this, [add](const QString& nick, bool behindRouter) {
            add(QStringLiteral("join notice %1 %2").arg(nick).arg(behindRouter));
        });
        connect(&session, &LobbySession::whoReply, this, [add](const QString& nick, const QString& host, const HostFacts& facts) {
            add(QStringLiteral("who %1 %2 %3").arg(nick, host, facts.address));
        });
    }

    LobbyTexts texts;
    QStringList events;
    int disconnects = 0;
};

struct Run {
    ScriptedNames names;
    ScriptedPings pings;
    LobbySession session{names, pings, Configuration::builtInDefaults()};
    Recording recording{session};

    Run()
    {
        names.autoAnswer.reset();
        pings.answersByItself = false;
        // Answers come whenever the plan says; a deadline passing under a slow fuzzing machine
        // would make the two runs differ for no fault of the session.
        session.setLookupDeadlineMs(24 * 60 * 60 * 1000);
        LobbyLogin login;
        login.nick = QStringLiteral("alice");
        login.channel = QStringLiteral("#lobby");
        login.channelKey = QStringLiteral("abc");
        session.assumeLoginForTesting(login);
    }

    template <typename Requests>
    static std::vector<size_t> open(const Requests& requests)
    {
        std::vector<size_t> open;
        for (size_t i = 0; i < requests.size(); ++i)
            if (!requests[i].answered)
                open.push_back(i);
        return open;
    }

    // Answers one open question, the oldest or one the plan picks. False: none is open.
    bool answerOne(Plan* plan)
    {
        const std::vector<size_t> lookups = open(names.requests);
        const std::vector<size_t> echoes = open(pings.requests);
        if (lookups.empty() && echoes.empty())
            return false;
        const bool takeLookup = echoes.empty() || (!lookups.empty() && (plan ? plan->next() % 2 == 0 : lookups.front() < echoes.front()));
        if (takeLookup) {
            const size_t i = plan ? lookups[plan->next() % lookups.size()] : lookups.front();
            names.answer(i, addressOf(names.requests[i].asked));
        } else {
            const size_t i = plan ? echoes[plan->next() % echoes.size()] : echoes.front();
            pings.answer(i, pingOf(pings.requests[i].asked));
        }
        return true;
    }

    // Runs until every line is handed on: a line that never is would be lost to the user.
    void settle(Plan* plan)
    {
        for (int round = 0; round < 1'000'000; ++round) {
            const bool answered = answerOne(plan);
            QCoreApplication::processEvents();
            if (!answered && !session.hasLinesToHandleNow() && open(names.requests).empty() && open(pings.requests).empty()) {
                QCoreApplication::processEvents();
                if (!session.hasLinesToHandleNow())
                    return;
            }
        }
        FUZZ_CHECK(false, QStringLiteral("the session never settled; %1 lines held").arg(session.heldLineCount()));
    }
};

QString describe(const QStringList& events)
{
    QString out = QStringLiteral("%1 events").arg(events.size());
    for (qsizetype i = 0; i < events.size() && i < 40; ++i)
        out += QStringLiteral("\n  ") + fuzz::shown(events[i]);
    return out;
}

QStringList inOnePiece(const QByteArray& bytes)
{
    Run run;
    run.session.feedForTesting(bytes);
    run.settle(nullptr);
    FUZZ_CHECK(run.session.heldLineCount() == 0, describe(run.recording.events));
    return run.recording.events;
}

QStringList inPieces(const QByteArray& bytes, quint8 seed)
{
    Plan plan{seed * 2654435761u + 7};
    Run run;
    qsizetype at = 0;
    while (at < bytes.size()) {
        // After a disconnect the connection is gone: nothing more arrives on it, as the reading
        // in one piece drops what followed.
        if (run.recording.disconnects > 0)
            break;
        const quint32 roll = plan.next();
        const qsizetype length = qMin(bytes.size() - at, (roll % 4 == 0) ? qsizetype(roll % 5) : qsizetype(roll % 700));
        run.session.feedForTesting(bytes.mid(at, length));
        at += length;
        for (quint32 answers = plan.next() % 4; answers > 0 && run.answerOne(&plan); --answers) {
        }
        if (plan.next() % 2 == 0)
            QCoreApplication::processEvents();
    }
    run.settle(&plan);
    FUZZ_CHECK(run.recording.disconnects > 0 || run.session.heldLineCount() == 0, describe(run.recording.events));
    return run.recording.events;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Settings the session reads (the report nick) come from a home of the fuzzer's own.
    static QTemporaryDir home;
    qputenv("SKELMAR_HOME", home.path().toLocal8Bit());
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 256 * 1024)
        return 0;
    const quint8 control = data[0];
    const QByteArray bytes = fuzz::rawBytes(data + 1, size - 1);

    const QStringList expected = inOnePiece(bytes);
    const QStringList pieces = inPieces(bytes, control);
    FUZZ_CHECK(pieces == expected, QStringLiteral("in pieces, answers out of order: ") + describe(pieces) +
                                       QStringLiteral("\nin one piece: ") + describe(expected));
    // What the sessions left for later deletion goes now, not at the end of the whole run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
