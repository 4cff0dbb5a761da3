#pragma once
#include <QString>
#include <QTemporaryDir>

// irssi as a user runs it: in a terminal (a detached tmux session, which keeps the screen as a
// terminal would), in a fresh home whose configuration connects to the benchmark's server and
// joins the channel. irssi answers the server's PING by itself.
class IrssiClient {
public:
    ~IrssiClient();
    bool start(quint16 port, const QString& nick); // false with why()
    void stop();
    QString why() const { return why_; }

private:
    QTemporaryDir home_;
    QString socketName_;
    bool running_ = false;
    QString why_;
};
