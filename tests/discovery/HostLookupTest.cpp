// Lookups here never leave the machine: literals, "localhost" from the hosts file, and names
// the resolver refuses before asking any server.
#include "discovery/ThreadedNameLookup.h"
#include "discovery/ResolveHost.h"

#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace {
// The program's lookup service, used the way the lobby session uses it.
void lookupHost(const QString& name, QObject* context, NameLookup::Done done)
{
    static ThreadedNameLookup lookup;
    lookup.lookup(name, context, std::move(done));
}
} // namespace

namespace {
struct Answer {
    int calls = 0;
    QString address;
};

// Starts a lookup for each name on one context and waits (bounded) for all of them.
std::vector<Answer> lookUpAll(const QStringList& names, bool* answeredInsideCall = nullptr)
{
    QObject context;
    std::vector<Answer> answers(size_t(names.size()));
    for (qsizetype i = 0; i < names.size(); ++i) {
        lookupHost(names[i], &context, [&answers, i](const QString& address) {
            ++answers[size_t(i)].calls;
            answers[size_t(i)].address = address;
        });
    }
    if (answeredInsideCall)
        *answeredInsideCall = std::any_of(answers.begin(), answers.end(), [](const Answer& a) { return a.calls > 0; });
    static_cast<void>(QTest::qWaitFor(
        [&] { return std::all_of(answers.begin(), answers.end(), [](const Answer& a) { return a.calls > 0; }); }, 10000));
    QTest::qWait(50); // room for a second, wrong answer
    return answers;
}
} // namespace

TEST(HostLookup, GivesWhatTheBlockingLookupGivesForTheSameName)
{
    const QStringList names = {
        QStringLiteral("127.0.0.1"),
        QStringLiteral("10.219.3.4"),
        QStringLiteral("255.255.255.255"),
        QStringLiteral("localhost"),
        QStringLiteral("127.1"),     // shorthand the resolver expands
        QStringLiteral("010.0.0.1"), // the resolver reads the leading zero as octal
        QStringLiteral("::1"),       // no IPv4 address at all
        QString(),
        QString(300, QLatin1Char('a')),
        QStringLiteral("localhost") + QChar(0) + QStringLiteral("evil"),
        QString(64, QLatin1Char('x')) + QStringLiteral(".test"), // a label too long to ask for
    };
    bool answeredInsideCall = true;
    const std::vector<Answer> answers = lookUpAll(names, &answeredInsideCall);
    EXPECT_FALSE(answeredInsideCall) << "a result arrived before lookupHost returned";
    for (qsizetype i = 0; i < names.size(); ++i) {
        const std::string shown = names[i].left(40).toStdString();
        EXPECT_EQ(answers[size_t(i)].calls, 1) << shown;
        EXPECT_EQ(answers[size_t(i)].address, resolveHost(names[i])) << shown;
    }
    // And the blocking lookup says what one expects of it for the plain cases.
    EXPECT_EQ(answers[0].address, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(answers[3].address, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(answers[4].address, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(answers[6].address, QString());
}

TEST(HostLookup, ManyLookupsAtOnceAllComeBack)
{
    const QStringList names(40, QStringLiteral("localhost"));
    for (const Answer& a : lookUpAll(names)) {
        EXPECT_EQ(a.calls, 1);
        EXPECT_EQ(a.address, QStringLiteral("127.0.0.1"));
    }
}

TEST(HostLookup, DestroyedContextGetsNoAnswer)
{
    auto* context = new QObject;
    int calls = 0;
    for (const char* name : {"localhost", "127.0.0.1", "", "localhost"})
        lookupHost(QString::fromLatin1(name), context, [&calls](const QString&) { ++calls; });
    delete context;
    QTest::qWait(500); // the worker finishes its lookup meanwhile and must find nobody to tell
    EXPECT_EQ(calls, 0);
}

TEST(HostLookup, DoneMayDestroyTheContextOfOtherPendingLookups)
{
    for (const char* name : {"localhost", "127.0.0.1", ""}) {
        QObject* context = new QObject;
        int calls = 0;
        for (int i = 0; i < 3; ++i) {
            lookupHost(QString::fromLatin1(name), context, [&](const QString&) {
                ++calls;
                delete context; // the window closes while its lookups are under way
                context = nullptr;
            });
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return calls > 0; }, 5000)) << name;
        QTest::qWait(100);
        EXPECT_EQ(calls, 1) << name;
        delete context;
    }
}

TEST(HostLookup, WorksWithoutAContext)
{
    QString address;
    lookupHost(QStringLiteral("localhost"), nullptr, [&address](const QString& a) { address = a; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return !address.isEmpty(); }, 5000));
    EXPECT_EQ(address, QStringLiteral("127.0.0.1"));
}
