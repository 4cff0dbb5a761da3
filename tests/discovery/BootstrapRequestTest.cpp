// The bootstrap request against real servers on 127.0.0.1: python's http.server, tinyproxy,
// and hand-written replies for what those never send.
#include "discovery/BootstrapRequest.h"
#include "support/LocalServers.h"
#include "support/ScriptedTcpServer.h"

#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// What run saw: replied and body come from the replied signal, failure from failed; failure stays
// default-constructed when nothing failed.
struct Outcome {
    bool replied = false;
    QByteArray body;
    BootstrapFailure failure;
};

// Starts the request and drives the event loop in 5 ms steps until it replies, fails or 10 s pass;
// a request that does neither is recorded as a test failure. Only the first emission of each
// signal is read, and the request must no longer be running afterward.
Outcome run(BootstrapRequest& request, const BootstrapTarget& target)
{
    QSignalSpy replied(&request, &BootstrapRequest::replied);
    QSignalSpy failed(&request, &BootstrapRequest::failed);
    request.start(target);
    Outcome o;
    QDeadlineTimer patience(10000);
    while (replied.isEmpty() && failed.isEmpty() && !patience.hasExpired())
        QTest::qWait(5);
    if (replied.isEmpty() && failed.isEmpty())
        ADD_FAILURE() << "the request neither replied nor failed";
    o.replied = !replied.isEmpty();
    if (o.replied)
        o.body = replied.takeFirst().at(0).toByteArray();
    if (!failed.isEmpty())
        o.failure = failed.takeFirst().at(0).value<BootstrapFailure>();
    EXPECT_FALSE(request.running());
    return o;
}

// Direct target: host:port followed by the path, with no absolute address and default proxy
// settings, so the request goes straight to the local server.
BootstrapTarget directTo(quint16 port, const QString& path = QStringLiteral("/bootstrap.txt"))
{
    return bootstrapTarget(QStringLiteral("127.0.0.1:%1%2").arg(port).arg(path), QString(), ProxySettings{});
}

QByteArray headerBlock(const QByteArray& request)
{
    // Everything up to and including the first blank line; if there is none, indexOf gives -1 and
    // only the first three bytes come back.
    return request.left(request.indexOf("\r\n\r\n") + 4);
}
} // namespace

// A real HTTP server serves one file; a 404 from it produces a failure that is not marked refused
// and quotes the status line.
TEST(BootstrapRequest, FetchesTheBodyFromARealWebServer)
{
    localservers::HttpServer http;
    ASSERT_TRUE(http.put("/lobby/bootstrap.txt", "0bcd!tlfmnbs"));
    ASSERT_TRUE(http.start()) << http.why().toStdString();
    BootstrapRequest request;
    const Outcome o = run(request, directTo(http.port(), "/lobby/bootstrap.txt"));
    EXPECT_TRUE(o.replied) << o.failure.description.toStdString();
    EXPECT_EQ(o.body, "0bcd!tlfmnbs");

    // A missing file is an answer, but not a bootstrap reply.
    const Outcome missing = run(request, directTo(http.port(), "/nothing.txt"));
    EXPECT_FALSE(missing.replied);
    EXPECT_FALSE(missing.failure.refused);
    EXPECT_TRUE(missing.failure.description.contains("answered 404 File not found")) << missing.failure.description.toStdString();
}

// The scripted server keeps the bytes it received, so the request line and the Host, Connection
// and Accept headers can be checked exactly; Host carries the port.
TEST(BootstrapRequest, SendsTheRequestLineAndHeadersTheServersExpect)
{
    ScriptedTcpServer server;
    server.answer = "HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\n0";
    ASSERT_TRUE(server.listen());
    BootstrapRequest request;
    const Outcome o = run(request, directTo(server.port(), "/lobby/b.txt"));
    EXPECT_TRUE(o.replied);
    const QByteArray head = headerBlock(server.received());
    EXPECT_TRUE(head.startsWith("GET /lobby/b.txt HTTP/1.1\r\n")) << head.constData();
    EXPECT_TRUE(head.contains("\r\nHost: 127.0.0.1:" + QByteArray::number(server.port()) + "\r\n")) << head.constData();
    EXPECT_TRUE(head.contains("\r\nConnection: close\r\n")) << head.constData();
    EXPECT_TRUE(head.contains("\r\nAccept: */*\r\n")) << head.constData();
}

TEST(BootstrapRequest, ReadsChunkedAndLengthDelimitedBodies)
{
    struct Case {
        const char* name;
        QByteArray answer;
        QByteArray body;
    };
    // Chunked bodies are joined, Content-Length cuts off whatever follows it, HTTP/1.0 without a
    // length reads until the server closes, and a zero length gives an empty reply.
    const Case cases[] = {
        {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\n0bcd\r\n8\r\n!tlfmnbs\r\n0\r\n\r\n",
         "0bcd!tlfmnbs"},
        {"content length shorter than what follows", "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n0bcdGARBAGE", "0bcd"},
        {"close-delimited HTTP/1.0", "HTTP/1.0 200 OK\r\n\r\n1", "1"},
        {"empty body", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", ""},
    };
    for (const Case& c : cases) {
        ScriptedTcpServer server;
        server.answer = c.answer;
        ASSERT_TRUE(server.listen());
        BootstrapRequest request;
        const Outcome o = run(request, directTo(server.port()));
        EXPECT_TRUE(o.replied) << c.name << ": " << o.failure.description.toStdString();
        EXPECT_EQ(o.body, c.body) << c.name;
    }
}

TEST(BootstrapRequest, RepliesThatAreNotCompleteHttpAreFailuresNotBodies)
{
    struct Case {
        const char* name;
        QByteArray answer;
        const char* says;
    };
    // Non-HTTP bytes, unfinished headers and short bodies fail, and so do statuses such as 500 and
    // 302; the redirect is reported, not followed.
    const Case cases[] = {
        {"not HTTP at all", "0bcd!tlfmnbs\r\n", "closed the connection before a complete HTTP reply"},
        {"no blank line after the headers", "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n",
         "closed the connection before a complete HTTP reply"},
        {"body cut short", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n0bc", "before a complete HTTP reply"},
        {"server error", "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 1\r\n\r\n0", "answered 500 Internal Server Error"},
        {"redirect", "HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:1/\r\nContent-Length: 1\r\n\r\n0", "answered 302 Found"},
    };
    for (const Case& c : cases) {
        ScriptedTcpServer server;
        server.answer = c.answer;
        ASSERT_TRUE(server.listen());
        BootstrapRequest request;
        const Outcome o = run(request, directTo(server.port()));
        EXPECT_FALSE(o.replied) << c.name << ": taken for the body " << o.body.constData();
        EXPECT_FALSE(o.failure.refused) << c.name;
        EXPECT_TRUE(o.failure.description.contains(QLatin1String(c.says))) << c.name << ": " << o.failure.description.toStdString();
    }
}

TEST(BootstrapRequest, OversizedRepliesAreCutOffWithAClearFailure)
{
    ScriptedTcpServer server;
    // One byte over MaxBodyBytes; the failure text states the bound as 64 KiB.
    const QByteArray huge(BootstrapRequest::MaxBodyBytes + 1, '0');
    server.answer = "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(huge.size()) + "\r\n\r\n" + huge;
    ASSERT_TRUE(server.listen());
    BootstrapRequest request;
    const Outcome o = run(request, directTo(server.port()));
    EXPECT_FALSE(o.replied);
    EXPECT_TRUE(o.failure.description.contains("larger than 64 KiB")) << o.failure.description.toStdString();

    // Exactly at the bound is still a reply.
    ScriptedTcpServer atBound;
    const QByteArray full(BootstrapRequest::MaxBodyBytes, '0');
    atBound.answer = "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(full.size()) + "\r\n\r\n" + full;
    ASSERT_TRUE(atBound.listen());
    const Outcome fits = run(request, directTo(atBound.port()));
    EXPECT_TRUE(fits.replied) << fits.failure.description.toStdString();
    EXPECT_EQ(fits.body.size(), full.size());
}

TEST(BootstrapRequest, ARefusedConnectionIsToldApart)
{
    // Nothing is started on the port from freePort, so the connection is refused and the failure
    // carries refused = true.
    const quint16 closed = localservers::freePort();
    BootstrapRequest request;
    const Outcome o = run(request, directTo(closed));
    EXPECT_FALSE(o.replied);
    EXPECT_TRUE(o.failure.refused) << o.failure.description.toStdString();
}

TEST(BootstrapRequest, AServerThatNeverAnswersRunsIntoTheDeadline)
{
    ScriptedTcpServer silent; // accepts, reads, says nothing
    ASSERT_TRUE(silent.listen());
    BootstrapRequest request;
    // The deadline ends the wait: 300 ms appears in the message as 0.3 seconds, and a timeout is
    // not a refusal.
    request.setDeadlineMs(300);
    const Outcome o = run(request, directTo(silent.port()));
    EXPECT_FALSE(o.replied);
    EXPECT_FALSE(o.failure.refused);
    EXPECT_TRUE(o.failure.description.contains("did not answer within 0.3 seconds")) << o.failure.description.toStdString();
}

TEST(BootstrapRequest, StartingAgainDropsTheRequestThatIsStillRunning)
{
    ScriptedTcpServer silent;
    ASSERT_TRUE(silent.listen());
    ScriptedTcpServer answering;
    answering.answer = "HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\n0";
    ASSERT_TRUE(answering.listen());

    // The first start goes to a silent server with a 200 ms deadline and the second start must
    // drop it, so after waiting past that deadline the spy, attached before either start, holds no
    // failure.
    BootstrapRequest request;
    QSignalSpy failed(&request, &BootstrapRequest::failed);
    request.setDeadlineMs(200);
    request.start(directTo(silent.port()));
    const Outcome o = run(request, directTo(answering.port()));
    EXPECT_TRUE(o.replied);
    QTest::qWait(400); // past the first request's deadline: it must not report anything
    EXPECT_TRUE(failed.isEmpty());
}

// Through a running proxy the body still arrives from the server named by the absolute address;
// the direct address is never contacted.
TEST(BootstrapRequest, GoesThroughARealProxyWithTheAbsoluteAddress)
{
    localservers::HttpServer http;
    ASSERT_TRUE(http.put("/bootstrap.txt", "0bcd"));
    ASSERT_TRUE(http.start()) << http.why().toStdString();
    localservers::Tinyproxy proxy;
    ASSERT_TRUE(proxy.start()) << proxy.why().toStdString();

    const QString absolute = QStringLiteral("http://127.0.0.1:%1/bootstrap.txt").arg(http.port());
    // The proxy settings are true, the proxy's host, and its port as text and as a number.
    const BootstrapTarget target = bootstrapTarget(QStringLiteral("unused.invalid/x"), absolute,
                                                   ProxySettings{true, "127.0.0.1", QString::number(proxy.port()), proxy.port()});
    BootstrapRequest request;
    const Outcome o = run(request, target);
    EXPECT_TRUE(o.replied) << o.failure.description.toStdString();
    EXPECT_EQ(o.body, "0bcd");
}

TEST(BootstrapRequest, ThroughAProxyTheRequestLineCarriesTheAbsoluteAddress)
{
    ScriptedTcpServer fakeProxy;
    fakeProxy.answer = "HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\n0";
    ASSERT_TRUE(fakeProxy.listen());
    const QString absolute = QStringLiteral("http://skelmar.example.net/lobby/bootstrap.txt");
    const BootstrapTarget target = bootstrapTarget(QStringLiteral("unused.invalid/x"), absolute,
                                                   ProxySettings{true, "127.0.0.1", QString::number(fakeProxy.port()),
                                                                 fakeProxy.port()});
    BootstrapRequest request;
    const Outcome o = run(request, target);
    EXPECT_TRUE(o.replied) << o.failure.description.toStdString();
    const QByteArray head = headerBlock(fakeProxy.received());
    EXPECT_TRUE(head.startsWith("GET http://skelmar.example.net/lobby/bootstrap.txt HTTP/1.1\r\n")) << head.constData();
    EXPECT_TRUE(head.contains("\r\nHost: 127.0.0.1\r\n")) << head.constData();
}
