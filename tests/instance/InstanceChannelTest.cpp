// The channel between two starts in one home: two channel objects in one test, the sender on a
// thread of its own as a second process would be, and the receiver on the event loop.
#include "instance/InstanceChannel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>
#include <future>
#include <gtest/gtest.h>
#ifdef Q_OS_UNIX
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace {
// Each test gets a fresh temporary folder. `name` is the server name derived from its "home" path,
// which SetUp does not create.
class InstanceChannelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(homes.isValid());
        name = InstanceChannel::serverNameForHome(homes.filePath("home"));
    }

    // Sends from another thread while this one runs the event loop, as a second start would.
    QString sendWhileServing(const InstanceRequest& request, int timeoutMs = 5000)
    {
        // send blocks until it succeeds or times out, so it runs on a thread of its own. The
        // lambda copies `request` and `timeoutMs` and reaches `name` through `this`.
        auto sent = std::async(std::launch::async, [=, this] { return InstanceChannel::send(name, request, timeoutMs); });
        // Polling with a zero wait and QTest::qWait keeps this thread's event loop running, so the
        // receiver can accept and read the request. Calling get() at once would block the receiver
        // until the sender timed out.
        while (sent.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
            QTest::qWait(5);
        return sent.get();
    }

    QTemporaryDir homes;
    QString name;
};
} // namespace

TEST_F(InstanceChannelTest, TheNameIsOneHomesAndOneUsers)
{
    // Both folders are created first, so each path names a real folder.
    QDir().mkpath(homes.filePath("home"));
    QDir().mkpath(homes.filePath("other"));
    // "other/../home/" must give the same name as "home". The name depends on the folder, not on
    // how its path is written.
    EXPECT_EQ(InstanceChannel::serverNameForHome(homes.filePath("home")),
              InstanceChannel::serverNameForHome(homes.filePath("other/../home/")))
        << "the same folder however it is written";
    EXPECT_NE(InstanceChannel::serverNameForHome(homes.filePath("home")),
              InstanceChannel::serverNameForHome(homes.filePath("other")));
#ifdef Q_OS_UNIX
    // On Unix the name is a path under XDG_RUNTIME_DIR when that is set; otherwise it must contain
    // the user id.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty())
        EXPECT_TRUE(name.startsWith(runtime + "/")) << name.toStdString();
    else
        EXPECT_TRUE(name.contains(QString::number(::getuid()))) << name.toStdString();
#endif
}

TEST_F(InstanceChannelTest, ARequestReachesTheRunningCopy)
{
    InstanceChannel running(name);
    QString why;
    ASSERT_TRUE(running.listen(&why)) << why.toStdString();
    QSignalSpy raise(&running, &InstanceChannel::bringToFrontRequested);
    QSignalSpy join(&running, &InstanceChannel::joinRequested);

    // An empty string from send means the request was delivered.
    EXPECT_EQ(sendWhileServing({InstanceRequest::Kind::BringToFront, QString()}), QString());
    EXPECT_EQ(raise.size(), 1);
    // The leading blank is dropped before joinRequested carries the address, and the raise count
    // stays at one.
    EXPECT_EQ(sendWhileServing({InstanceRequest::Kind::Join, " 127.0.0.5"}), QString());
    ASSERT_EQ(join.size(), 1);
    EXPECT_EQ(join.first().first().toString(), "127.0.0.5");
    EXPECT_EQ(raise.size(), 1);

#ifdef Q_OS_UNIX
    // Only this user may connect.
    struct stat st {};
    // The socket file is either at the name itself, when that is a full path, or under the
    // temporary folder. Its group and other permission bits (077) must all be clear.
    if (::stat(QFile::encodeName(running.serverName()).constData(), &st) == 0 ||
        ::stat(QFile::encodeName(QDir::tempPath() + "/" + running.serverName()).constData(), &st) == 0)
        EXPECT_EQ(st.st_mode & 077, 0u) << std::oct << st.st_mode;
    else
        ADD_FAILURE() << "no socket file for " << running.serverName().toStdString();
#endif
}

TEST_F(InstanceChannelTest, ABadAddressIsRefusedAndNothingJoins)
{
    InstanceChannel running(name);
    ASSERT_TRUE(running.listen(nullptr));
    QSignalSpy join(&running, &InstanceChannel::joinRequested);
    QSignalSpy refused(&running, &InstanceChannel::requestRefused);
    // The send itself succeeds. The receiver refuses the line through requestRefused and emits no
    // joinRequested.
    EXPECT_EQ(sendWhileServing({InstanceRequest::Kind::Join, "127.0.0.5; rm -rf ~"}), QString());
    EXPECT_EQ(join.size(), 0);
    ASSERT_EQ(refused.size(), 1);
    EXPECT_TRUE(refused.first().first().toString().contains("is not an address"));
}

// A sender that floods, or connects and says nothing, is cut off; the channel goes on serving.
TEST_F(InstanceChannelTest, FloodingOrSilentSendersDoNotBlockTheNextOne)
{
    InstanceChannel running(name);
    // A 200 ms read deadline lets the silent sender be dropped quickly.
    running.setReadTimeoutMs(200);
    ASSERT_TRUE(running.listen(nullptr));
    QSignalSpy refused(&running, &InstanceChannel::requestRefused);
    QSignalSpy raise(&running, &InstanceChannel::bringToFrontRequested);
    QSignalSpy join(&running, &InstanceChannel::joinRequested);

    QLocalSocket flood;
    flood.connectToServer(name);
    ASSERT_TRUE(flood.waitForConnected(2000));
    // 100000 bytes with no LF, and a JOIN line of over 600 bytes, must each be refused as too
    // long.
    flood.write(QByteArray(100000, 'x'));
    QLocalSocket longLine;
    longLine.connectToServer(name);
    ASSERT_TRUE(longLine.waitForConnected(2000));
    longLine.write("SKELMAR JOIN " + QByteArray(600, 'a') + "\n");
    QLocalSocket silent;
    silent.connectToServer(name);
    ASSERT_TRUE(silent.waitForConnected(2000));

    // Exactly two refusals are expected. The silent sender is not refused; it is disconnected once
    // the deadline passes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return refused.size() == 2; }, 5000));
    for (const QList<QVariant>& why : refused)
        EXPECT_TRUE(why.first().toString().contains("longer than")) << why.first().toString().toStdString();
    EXPECT_EQ(join.size(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return silent.state() == QLocalSocket::UnconnectedState; }, 5000))
        << "the silent sender is dropped after the deadline";

    // After all three, an ordinary request still gets through.
    EXPECT_EQ(sendWhileServing({InstanceRequest::Kind::BringToFront, QString()}), QString());
    EXPECT_EQ(raise.size(), 1);
}

TEST_F(InstanceChannelTest, WithNobodyListeningTheSenderSaysSo)
{
    // With no server, send must return a non-empty failure text within its 500 ms timeout.
    const QString failure = InstanceChannel::send(name, {InstanceRequest::Kind::BringToFront, QString()}, 500);
    EXPECT_FALSE(failure.isEmpty());
}

#ifdef Q_OS_UNIX
// A copy that died leaves its socket file behind; the next first copy takes the name over.
TEST_F(InstanceChannelTest, TheSocketOfADeadCopyIsReplaced)
{
    // This is the same rule for where the socket file lies as in the permission check.
    const QString path = name.startsWith('/') ? name : QDir::tempPath() + "/" + name;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(path);
    // The path must be shorter than sun_path, so the zeroed address keeps a terminating zero byte.
    ASSERT_LT(size_t(encoded.size()), sizeof addr.sun_path);
    std::memcpy(addr.sun_path, encoded.constData(), size_t(encoded.size()));
    // Binding creates the socket file. Closing without listening leaves the file there with no
    // server behind it.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd); // the file stays, with nobody behind it
    ASSERT_TRUE(QFileInfo::exists(path));

    InstanceChannel running(name);
    QString why;
    // listen must succeed even though the stale file is present.
    ASSERT_TRUE(running.listen(&why)) << why.toStdString();
    QSignalSpy raise(&running, &InstanceChannel::bringToFrontRequested);
    EXPECT_EQ(sendWhileServing({InstanceRequest::Kind::BringToFront, QString()}), QString());
    EXPECT_EQ(raise.size(), 1);
}
#endif
