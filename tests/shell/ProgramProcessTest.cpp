// The real program, started as a user would start it (on Qt's offscreen platform): a second
// start hands its address to the copy already running in the home, and the signals that ask a
// program to end (a logout, a service manager, Ctrl+C) end it like its close box: GTA2's
// values written, the lock gone, exit status 0. GTA2 is a runner script that notes its calls
// and keeps the network settings it is handed.
#include "support/PeFixture.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <memory>

namespace {
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A value's bytes as a REGEDIT4 file writes them: "31,00,32,00" for "12" in UTF-16, with the
// line breaks of long values taken out.
QByteArray regeditHexOf(const QString& text)
{
    QByteArray hex;
    for (QChar c : text)
        hex += QByteArray::number(c.unicode() & 0xff, 16).rightJustified(2, '0') + ",00,";
    return hex;
}
QByteArray unwrapped(QByteArray regedit)
{
    return regedit.replace("\\\r\n", "").replace("\\\n", "").replace(" ", "");
}

class RealProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        const QString folder = home.filePath("gta2") + "/";
        ASSERT_TRUE(QDir().mkpath(folder));
        makeGta2Exe(folder, 10, 5, 0, 0);
        ASSERT_TRUE(writeAll(home.filePath("registry.reg"),
                             "REGEDIT4\r\n\r\n"
                             "[HKEY_LOCAL_MACHINE\\software\\dma design ltd\\gta2\\network]\r\n"
                             "\"PlayerName\"=\"Joe-Bob 2!\"\r\n\r\n"
                             "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Skelmar]\r\n\"GTA2folder\"=\"" +
                                 folder.toUtf8() + "\"\r\n"));
        // The runner keeps the file of network settings it is asked to import (a Wine path).
        const QString runner = home.filePath("runner.sh");
        ASSERT_TRUE(writeAll(runner, "#!/bin/sh\n"
                                     "echo \"$*\" >> '" + home.filePath("runner.log").toUtf8() + "'\n"
                                     "if [ \"$1\" = reg ]; then\n"
                                     "  cp \"$(printf '%s' \"$3\" | sed 's/^Z://; s|\\\\|/|g')\" '" +
                                     home.filePath("imported.reg").toUtf8() + "'\n"
                                     "fi\n"
                                     "exit 0\n"));
        ASSERT_TRUE(QFile::setPermissions(runner, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ExeOwner));
        ASSERT_TRUE(writeAll(home.filePath("skelmar.ini"), "[gta2]\nrunner = " + runner.toUtf8() + "\n"));
    }
    void TearDown() override
    {
        if (first && first->state() != QProcess::NotRunning) {
            first->kill();
            first->waitForFinished(10000);
        }
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("SKELMAR_HOME", home.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("WINEPREFIX", home.filePath("no-wine"));
        return env;
    }

    // Starts the first copy and waits until it takes requests from later starts: a second
    // start without arguments succeeds only then (before, it finds no lock, or no listener).
    void startFirst()
    {
        first = std::make_unique<QProcess>();
        first->setProcessEnvironment(environment());
        first->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Signals this test's own starter may have ignored (a background job ignores Ctrl+C)
        // are taken by the program as by one started from a terminal.
        first->setChildProcessModifier([] {
            ::signal(SIGINT, SIG_DFL);
            ::signal(SIGHUP, SIG_DFL);
        });
        first->start(QStringLiteral(SKELMAR_EXECUTABLE), {});
        ASSERT_TRUE(first->waitForStarted(10000));
        QDeadlineTimer deadline(120000);
        while (!QFile::exists(home.filePath("skelmar.lock")) || secondStart({}) != 0) {
            ASSERT_FALSE(deadline.hasExpired()) << "the first copy never took a later start's request";
            ASSERT_EQ(first->state(), QProcess::Running) << "the first copy ended on its own";
            QTest::qWait(100);
        }
    }

    // The program started once more in the same home; its exit status.
    int secondStart(const QStringList& arguments)
    {
        QProcess second;
        second.setProcessEnvironment(environment());
        second.start(QStringLiteral(SKELMAR_EXECUTABLE), arguments);
        if (!second.waitForFinished(60000))
            return -1;
        return second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -1;
    }

    QTemporaryDir home;
    std::unique_ptr<QProcess> first;
};
} // namespace

TEST_F(RealProgram, ASecondStartWithAnAddressHasTheRunningCopyJoinIt)
{
    startFirst();
    EXPECT_EQ(secondStart({"127.0.0.5"}), 0);
    const QString imported = home.filePath("imported.reg");
    ASSERT_TRUE(QTest::qWaitFor([&] { return readAll(home.filePath("runner.log")).contains("gta2.exe -n"); }, 60000))
        << readAll(home.filePath("runner.log")).toStdString();
    // GTA2 was started on the address the second start was given, by the first copy.
    EXPECT_TRUE(unwrapped(readAll(imported)).contains(regeditHexOf("127.0.0.5"))) << readAll(imported).toStdString();
    EXPECT_EQ(first->state(), QProcess::Running) << "the first copy stays with the lobby";
}

TEST_F(RealProgram, EndSignalsCloseTheProgramLikeItsCloseBox)
{
    for (int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signalNumber);
        ASSERT_TRUE(writeAll(home.filePath("registry.reg"),
                             "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\software\\dma design ltd\\gta2\\network]\r\n"
                             "\"PlayerName\"=\"Joe-Bob 2!\"\r\n"));
        startFirst();
        ASSERT_EQ(::kill(pid_t(first->processId()), signalNumber), 0);
        ASSERT_TRUE(first->waitForFinished(60000));
        EXPECT_EQ(first->exitStatus(), QProcess::NormalExit) << "killed by the signal, without its shutdown";
        EXPECT_EQ(first->exitCode(), 0);
        // The shutdown ran: GTA2's values are written (the nick as GTA2 takes it) and the lock is gone.
        const QByteArray stored = readAll(home.filePath("registry.reg"));
        EXPECT_TRUE(stored.contains("\"PlayerName\"=\"JoeBob2\"")) << stored.toStdString();
        EXPECT_TRUE(stored.contains("\"show_player_names\"=dword:00000001")) << stored.toStdString();
        EXPECT_FALSE(QFile::exists(home.filePath("skelmar.lock")));
    }
}
