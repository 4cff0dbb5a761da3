#pragma once
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

// What every echo request sends and how long it waits for the answer.
inline constexpr char kEchoPayload[] = "hello";
inline constexpr int kEchoPayloadSize = 5;
inline constexpr int kEchoTimeoutMs = 1000;

// One echo request in flight. It is a child of the caller's context object, so destroying the
// context ends the request and closes what it holds without reporting; once it has reported it
// deletes itself.
class IcmpEchoRequest : public QObject {
    Q_OBJECT
public:
    // The round trip in whole milliseconds, or nothing when no answer came in time.
    using Finished = std::function<void(std::optional<qint64> roundTripMs)>;

    // `owner` may be null; it must live on the calling thread.
    IcmpEchoRequest(QObject* owner, Finished finished);

protected:
    // Reports once. The request leaves its owner first, so `finished` may destroy the owner
    // (closing a window from the callback) without destroying the request under its own feet.
    void finish(std::optional<qint64> roundTripMs);
    // Gives back the socket or handle at once, so a finished request holds nothing while it
    // waits for its deferred deletion.
    virtual void release() = 0;

private:
    Finished finished_;
    bool reported_ = false;
};

// Sends one echo request to `address` (host byte order) through the operating system's ICMP
// facility and reports through `finished` on this thread, never before control returns to the
// event loop. Returns false, starts nothing and says in `whyNot` why and what to do when this
// computer cannot send ICMP echo requests at all.
bool startIcmpEcho(quint32 address, QObject* owner, IcmpEchoRequest::Finished finished, QString* whyNot);
