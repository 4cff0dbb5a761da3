#pragma once
#include <QByteArray>
#include <QString>

// The floods the benchmark's server sends, the same bytes to every client. Each is a run of
// lines as a lobby server sends them; `scale` shrinks or grows the line counts.
struct FloodWorkload {
    QByteArray bytes;
    int lines = 0;
};

namespace flood {
inline const QByteArray kServerName = "bench.local";
inline const QByteArray kChannel = "#lobby";
inline const QByteArray kChannelKey = "abc";
inline const QString kSkelmarNick = QStringLiteral("me");
inline const QString kIrssiNick = QStringLiteral("ibench");
// Announcing and joining users come from this many loopback addresses, 127.0.0.1 and up.
constexpr int kHosts = 32;

// Channel chat from 50 talkers: 100 000 lines at scale 1 (`count` overrides).
FloodWorkload chat(int count);
// A names burst of 10 000 nicks in lines of the size servers send, its 366, then 10 000 users
// joining from the loopback hosts and the same 10 000 leaving.
FloodWorkload names(double scale);
// 20 000 game announcements from 32 hosts, in the format copies of the program send.
FloodWorkload notices(double scale);
} // namespace flood
