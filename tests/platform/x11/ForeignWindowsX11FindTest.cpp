#include "X11TestWindows.h"
#include "platform/linux/ForeignWindowsX11.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {
// Test programs may share one X server: each puts its own mark in front of its titles so
// that it finds only its own windows.
QByteArray mark(const QByteArray& title)
{
    return title.isNull() ? title : QByteArray::number(qint64(getpid())) + ": " + title;
}
QByteArray mark(const char* title) { return mark(QByteArray(title)); }
QString mark(const QString& title)
{
    return title.isEmpty() ? title : QString::fromUtf8(mark(title.toUtf8()));
}

class X11Find : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(windows.connected()) << "these tests need an X server in $DISPLAY";
    }
    X11TestWindows windows;
    X11ForeignWindows search;
};

struct TitleCase {
    const char* name;
    QByteArray netWmName;  // null: property not set
    QByteArray wmName;     // null: property not set
    QString wanted;
    bool allowPrefix;
    bool found;
};

void PrintTo(const TitleCase& c, std::ostream* os) { *os << c.name; }

class X11FindTitle : public X11Find, public ::testing::WithParamInterface<TitleCase> {};
} // namespace

TEST_P(X11FindTitle, MatchesTheWindowsTitle)
{
    const TitleCase& c = GetParam();
    const Window w = windows.create(mark(c.netWmName), mark(c.wmName));
    EXPECT_EQ(search.find(mark(c.wanted), c.allowPrefix), c.found ? ForeignWindows::Id(w) : 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, X11FindTitle, ::testing::Values(
    TitleCase{"Utf8NetWmName", QByteArray("GTA2 en r\xc3\xa9seau"), QByteArray(), QStringLiteral("GTA2 en réseau"), false, true},
    // Programs without EWMH names (and Wine for some windows) only set the Latin-1 WM_NAME.
    TitleCase{"Latin1WmName", QByteArray(), QByteArray("GTA2 en r\xe9seau"), QStringLiteral("GTA2 en réseau"), false, true},
    // The UTF-8 bytes of "é" read as Latin-1 would be "Ã©": no match that way round.
    TitleCase{"WmNameIsNotUtf8", QByteArray(), QByteArray("GTA2 en r\xc3\xa9seau"), QStringLiteral("GTA2 en réseau"), false, false},
    TitleCase{"NetWmNameWinsOverWmName", QByteArray("Netzwerk GTA2"), QByteArray("Other title"), QStringLiteral("Other title"), true, false},
    TitleCase{"CaseIsIgnored", QByteArray("Network GTA2"), QByteArray(), QStringLiteral("network gta2"), false, true},
    TitleCase{"PrefixOnlyWhenAllowed", QByteArray("GTA2 Manager v1.4"), QByteArray(), QStringLiteral("GTA2 Manager"), false, false},
    TitleCase{"PrefixWhenAllowed", QByteArray("GTA2 Manager v1.4"), QByteArray(), QStringLiteral("GTA2 Manager"), true, true},
    TitleCase{"ShorterTitleIsNoMatch", QByteArray("GTA2"), QByteArray(), QStringLiteral("GTA2 Manager"), true, false},
    TitleCase{"MissingTitle", QByteArray("Rete GTA2"), QByteArray(), QStringLiteral("GTA2 en red"), true, false},
    // An empty search would match every window as a prefix.
    TitleCase{"EmptySearch", QByteArray(""), QByteArray(""), QString(), true, false}),
    [](const ::testing::TestParamInfo<TitleCase>& info) { return std::string(info.param.name); });

TEST_F(X11Find, ExactTitleWinsOverAPrefixMatchAboveIt)
{
    const Window exact = windows.create(mark("GTA2 Manager"), QByteArray());
    windows.create(mark("GTA2 Manager (old)"), QByteArray()); // stacked on top
    EXPECT_EQ(search.find(mark(QStringLiteral("GTA2 Manager")), true), ForeignWindows::Id(exact));
}

TEST_F(X11Find, TopMostOfTwoEqualTitlesIsFound)
{
    const Window lower = windows.create(mark("Rete GTA2"), QByteArray());
    const Window upper = windows.create(mark("Rete GTA2"), QByteArray());
    EXPECT_EQ(search.find(mark(QStringLiteral("Rete GTA2")), false), ForeignWindows::Id(upper));
    windows.raise(lower);
    EXPECT_EQ(search.find(mark(QStringLiteral("Rete GTA2")), false), ForeignWindows::Id(lower));
}

TEST_F(X11Find, ClientInsideAWindowManagerFrameIsFound)
{
    const Window frame = windows.create(QByteArray(), QByteArray());
    const Window client = windows.create(mark("GTA2 en red"), QByteArray(), frame);
    EXPECT_EQ(search.find(mark(QStringLiteral("GTA2 en red")), false), ForeignWindows::Id(client));
}

TEST_F(X11Find, HiddenWindowIsFoundAsOnWindows)
{
    const Window hidden = windows.create(mark("Network GTA2"), QByteArray(), 0, false);
    EXPECT_EQ(search.find(mark(QStringLiteral("Network GTA2")), false), ForeignWindows::Id(hidden));
}

TEST_F(X11Find, ClosedWindowIsNoLongerFound)
{
    const Window w = windows.create(mark("Netzwerk GTA2"), QByteArray());
    ASSERT_EQ(search.find(mark(QStringLiteral("Netzwerk GTA2")), false), ForeignWindows::Id(w));
    windows.destroy(w);
    EXPECT_EQ(search.find(mark(QStringLiteral("Netzwerk GTA2")), false), 0u);
}

TEST_F(X11Find, OverlongTitleIsReadOnlyInPart)
{
    // Far past what is read of a title: only its beginning can be compared.
    const QByteArray head(1024, 'x');
    const Window w = windows.create(head + QByteArray(4000, 'y'), QByteArray());
    EXPECT_EQ(search.find(QString::fromLatin1(head), false), 0u);
    EXPECT_EQ(search.find(QString::fromLatin1(head), true), ForeignWindows::Id(w));
}
