#pragma once
#include <QSsl>
#include <QString>
#include <QtGlobal>
#include <optional>
#include <utility>

// What a lobby session has to tell the user about its own connection, as facts: how the
// connection came up, how it failed or ended, what it could not send, a line it cut short, a
// handler that failed. LobbyTexts turns each into the chat view's lines; the session decides
// which of them happen (and whether a loss comes with advice), never how they read.
struct SessionEvent {
    enum class Kind {
        Connected,          // the socket is up (with `encryption` once the handshake checked out)
        LoggingIn,          // the login lines go out
        CertificateRefused, // text: why an encrypted attempt was refused (certificate, authority file)
        HandshakeFailed,    // text: the socket's words; port: the lobby port of the attempt
        ServerClosed,       // text: the reason of the server's ERROR line (empty: it gave none)
        ConnectionFailed,   // text: the socket's words
        DeadLink,           // not even our own PING got an answer
        HandshakeTimedOut,  // port: the lobby port of the attempt
        LoginDeadline,      // deadlineMs: how long the server had to finish its greeting
        Disconnected,       // the connection ended, for whatever reason
        SendFailed,         // a line could not be sent (not connected, or the socket refused it)
        LineCut,            // a received line was longer than the reader keeps; its end was dropped
        HandlerFailed,      // text: the description of what went wrong handling a line
        ErrorReported,      // text: an error report, as it also goes to the report nick
    };

    // How an encrypted connection is protected: the protocol agreed on and the host whose
    // certificate checked out.
    struct Encryption {
        QSsl::SslProtocol protocol = QSsl::UnknownProtocol;
        QString host;
    };

    SessionEvent(Kind what, QString words = QString(), quint16 lobbyPort = 0)
        : kind(what), text(std::move(words)), port(lobbyPort)
    {
    }

    Kind kind;
    QString text;
    quint16 port = 0;
    int deadlineMs = 0;
    std::optional<Encryption> encryption;
};
