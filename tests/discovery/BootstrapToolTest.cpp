// scripts/mkbootstrap writes reply bodies for people running their own lobby; what it writes
// must read back, through the program's own reader, as the values it was given.
#include "common/AnsiCodePage.h"
#include "discovery/BootstrapBody.h"
#include "discovery/BootstrapLobbyValues.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace {
// exitCode stays -1 when the tool never finishes, so the callers' exit-code checks fail as well.
struct ToolRun {
    int exitCode = -1;
    QByteArray out;
    QString err;
};

ToolRun mkbootstrap(const QStringList& args)
{
    QProcess p;
    // Runs the script with the system python3. SKELMAR_SOURCE_DIR must be a string literal,
    // because it is joined to the path at compile time.
    p.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral(SKELMAR_SOURCE_DIR "/scripts/mkbootstrap")} + args);
    ToolRun run;
    // Waits at most 20 s; on timeout it records a failure and returns empty output.
    if (!p.waitForFinished(20000)) {
        ADD_FAILURE() << "mkbootstrap did not finish: " << p.errorString().toStdString();
        return run;
    }
    run.exitCode = p.exitCode();
    run.out = p.readAllStandardOutput();
    // Standard output stays raw bytes because readBack decodes it with fromAnsi; only the error
    // text is turned into a QString here.
    run.err = QString::fromLocal8Bit(p.readAllStandardError());
    return run;
}

// Values the body leaves out keep these, which the partial run below relies on.
const LobbyValues kDefaults{"default", "def", "default.host", "6667"};

LobbyValues readBack(const QByteArray& body)
{
    const BootstrapFields fields = parseBootstrapBody(fromAnsi(body));
    // An obsolete body parses with current false (see the --obsolete run), so here it counts as a
    // failure.
    EXPECT_TRUE(fields.current) << body.constData();
    // The error callback records a failure instead of throwing, so a key that cannot be
    // unscrambled shows up as a failed test.
    return applyBootstrapFields(fields, kDefaults, [](const AppError&) { ADD_FAILURE() << "unscramble failed"; });
}
} // namespace

TEST(BootstrapTool, WhatItWritesReadsBackAsTheValuesGiven)
{
    const ToolRun all = mkbootstrap({"--key", "k3y", "--channel", "lobby", "--host", "127.0.0.1", "--port", "16667"});
    ASSERT_EQ(all.exitCode, 0) << all.err.toStdString();
    EXPECT_FALSE(all.out.endsWith('\n')); // a line end would be read as part of the last value
    const LobbyValues v = readBack(all.out);
    EXPECT_EQ(v.channelKey, "k3y");
    EXPECT_EQ(v.channel, "lobby");
    EXPECT_EQ(v.host, "127.0.0.1");
    EXPECT_EQ(v.port, "16667");
    // An empty problem text means the values written pass the program's own check for lobby
    // values.
    EXPECT_TRUE(lobbyValuesProblem(v).isEmpty());

    // Only the key is given, so the channel and port must come back as the defaults.
    const ToolRun partial = mkbootstrap({"--key", "~!{"});
    ASSERT_EQ(partial.exitCode, 0) << partial.err.toStdString();
    const LobbyValues p = readBack(partial.out);
    EXPECT_EQ(p.channelKey, "~!{");
    EXPECT_EQ(p.channel, kDefaults.channel);
    EXPECT_EQ(p.port, kDefaults.port);

    // With no arguments the whole output must be exactly "0"; the exit code is not checked.
    const ToolRun bare = mkbootstrap({});
    EXPECT_EQ(bare.out, "0");
    const ToolRun obsolete = mkbootstrap({"--obsolete"});
    EXPECT_FALSE(parseBootstrapBody(fromAnsi(obsolete.out)).current);
}

TEST(BootstrapTool, RefusesWhatClientsWouldReadDifferently)
{
    struct Case {
        QStringList args;
        const char* says;
    };
    // Each case gives arguments the tool must refuse, with a fragment its error message has to
    // contain.
    const Case cases[] = {
        {{"--channel", "lobby"}, "--key is needed when --channel is given"},
        {{"--key", "abc", "--channel", "lobby", "--host", "h.example", "--port", "80"}, "too short"},
        {{"--key", "abc", "--channel", "lo"}, "too short"},
        {{"--key", "a b"}, "without blanks"},
        {{"--key", "abc", "--channel", "#lobby"}, "without its leading"},
        {{"--key", "abc", "--channel", "lobby", "--host", "h.example", "--port", "70000"}, "not a number from 1 to 65535"},
    };
    for (const Case& c : cases) {
        const ToolRun run = mkbootstrap(c.args);
        // A refusal exits with 2, writes nothing to standard output, and explains itself on
        // standard error.
        EXPECT_EQ(run.exitCode, 2) << c.args.join(' ').toStdString();
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_TRUE(run.err.contains(QLatin1String(c.says))) << run.err.toStdString();
    }
}
