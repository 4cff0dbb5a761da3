#pragma once
#include <QProcess>
#include <QString>
#include <QStringList>

// A network namespace of the test's own, joined to this one by a veth pair on a private /30
// that exists nowhere else, with the kernel's echo replies switched off inside it. Traffic
// to peerAddress() goes only into this namespace. Deleted when the object goes, also when the
// test fails; namespaces left behind by a crashed run are removed before a new one is made.
class NetNamespace {
public:
    enum class Setup {
        Ready,
        Unavailable, // not root, or this machine cannot make namespaces: the test skips
        Failed,      // made, but could not be wired up: the test fails
    };

    NetNamespace();
    ~NetNamespace();
    NetNamespace(const NetNamespace&) = delete;
    NetNamespace& operator=(const NetNamespace&) = delete;

    Setup create();
    QString why() const { return why_; }

    QString name() const { return name_; }
    QString hostAddress() const { return hostAddress_; } // this side of the veth pair
    QString peerAddress() const { return peerAddress_; } // inside the namespace

    // The program and arguments that run `command` inside the namespace.
    QStringList inside(const QStringList& command) const;
    // Runs `command` inside the namespace; false (with why()) when it fails.
    bool runInside(const QStringList& command);

private:
    bool run(const QStringList& command);
    void removeStale() const;
    void destroy();

    QString name_;
    QString hostLink_;
    QString peerLink_;
    QString hostAddress_;
    QString peerAddress_;
    bool created_ = false;
    QString why_;
};

// Moves the calling thread (only) into a NetNamespace for the object's lifetime: sockets it
// opens meanwhile belong to that namespace, those it already has stay where they are.
class InsideNetNamespace {
public:
    explicit InsideNetNamespace(const NetNamespace& ns);
    // A namespace made elsewhere, by its name under /var/run/netns.
    explicit InsideNetNamespace(const QString& namespaceName);
    ~InsideNetNamespace();
    InsideNetNamespace(const InsideNetNamespace&) = delete;
    InsideNetNamespace& operator=(const InsideNetNamespace&) = delete;
    bool entered() const { return entered_; }
    QString why() const { return why_; }

private:
    int home_ = -1;
    bool entered_ = false;
    QString why_;
};

// For a test's SetUp: makes the namespace and says whether the test goes on. Where this machine
// cannot make one (not root) the test is skipped; where one was made but could not be wired up,
// it fails.
bool createForTest(NetNamespace& ns);

// Answers echo requests inside a NetNamespace after a fixed delay (the kernel's own replies
// are off there). Stopped when the object goes.
class IcmpEchoResponder {
public:
    explicit IcmpEchoResponder(const NetNamespace& ns);
    ~IcmpEchoResponder();
    bool start(int delayMs); // false with why()
    void stop();
    QString why() const { return why_; }

private:
    const NetNamespace& ns_;
    QProcess process_;
    QString why_;
};
