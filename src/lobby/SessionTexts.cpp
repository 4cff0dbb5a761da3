// What the chat view says about the session's own connection: its events, each as one line
// (two for an encrypted connect) of its kind.
#include "LobbyTexts.h"

#include "LineReader.h"
#include "LobbyTlsTexts.h"

#include <algorithm>

namespace {
// Rounds to the nearest whole second, halves going up, and never says fewer than one: 1499 ms
// gives 1, 1500 ms gives 2, and 200 ms gives 0, which is raised to 1 so the line never reads
// "within 0 seconds".
QString loginDeadlineText(int ms)
{
    const int seconds = std::max(1, (ms + 500) / 1000);
    return QStringLiteral("The Skelmar server did not finish logging you in within %1. Press Connect to try again; if it "
                          "keeps happening, the server may be overloaded.")
        .arg(seconds == 1 ? QStringLiteral("1 second") : QStringLiteral("%1 seconds").arg(seconds));
}

QString serverClosedText(const QString& reason)
{
    // An empty reason leaves the quoted part out altogether rather than showing an empty pair of
    // quotes.
    if (reason.isEmpty())
        return QStringLiteral("The Skelmar server closed the connection. Press Connect to log in again.");
    return QStringLiteral("The Skelmar server closed the connection (\"%1\"). Press Connect to log in again.").arg(reason);
}
} // namespace

void LobbyTexts::sessionEvent(const SessionEvent& event)
{
    using Kind = SessionEvent::Kind;
    // Each case returns as soon as its lines are emitted; a kind that has no case here emits
    // nothing.
    switch (event.kind) {
    case Kind::Connected:
        emit chatLine(QStringLiteral("> Connected to Skelmar server."), ChatLineKind::Info);
        // An encrypted connection adds a second line naming its protocol and host; a plain one
        // stops after the first.
        if (event.encryption)
            emit chatLine(encryptedText(event.encryption->protocol, event.encryption->host), ChatLineKind::Info);
        return;
    case Kind::LoggingIn: emit chatLine(QStringLiteral("Logging in..."), ChatLineKind::Info); return;
    // The session's own text is shown as it stands, with nothing added around it.
    case Kind::CertificateRefused: emit chatLine(event.text, ChatLineKind::Error); return;
    case Kind::HandshakeFailed: emit chatLine(handshakeFailureText(event.text, event.port), ChatLineKind::Error); return;
    case Kind::ServerClosed: emit chatLine(serverClosedText(event.text), ChatLineKind::Error); return;
    case Kind::ConnectionFailed:
        emit chatLine(QStringLiteral("Connection to the Skelmar server failed: ") + event.text +
                          QStringLiteral(". Check your net connection and press Connect to try again."),
                      ChatLineKind::Error);
        return;
    case Kind::DeadLink:
        emit chatLine(QStringLiteral("The Skelmar server stopped answering. Press Connect to log in again."),
                      ChatLineKind::Error);
        return;
    case Kind::HandshakeTimedOut: emit chatLine(handshakeTimeoutText(event.port), ChatLineKind::Error); return;
    case Kind::LoginDeadline: emit chatLine(loginDeadlineText(event.deadlineMs), ChatLineKind::Error); return;
    // Shown as Info rather than Error, because the same line ends every connection, however it
    // ended.
    case Kind::Disconnected: emit chatLine(QStringLiteral("* Disconnected *"), ChatLineKind::Info); return;
    case Kind::SendFailed: emit chatLine(QStringLiteral("Unable to send data."), ChatLineKind::Error); return;
    case Kind::LineCut:
        // The limit named here is the reader's own MaxLineLength, so the message stays right if
        // that limit changes.
        emit chatLine(QStringLiteral("A line from the Skelmar server was longer than %1 characters; its end was dropped.")
                          .arg(LineReader::MaxLineLength),
                      ChatLineKind::Info);
        return;
    case Kind::HandlerFailed:
        emit chatLine(QStringLiteral("Error processing a reply from the Skelmar server: ") + event.text, ChatLineKind::Error);
        return;
    case Kind::ErrorReported: emit chatLine(event.text, ChatLineKind::Error); return;
    }
}
