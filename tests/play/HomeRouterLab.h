#pragma once
// A home network made of network namespaces of the test's own: a LAN (and, when asked, a second
// computer on it), a router running miniupnpd between the LAN and the "internet", and a peer
// on the internet side. Nothing in it reaches beyond these namespaces. Deleted when the object
// goes, also when the test fails; labs left behind by a crashed run are removed first.
//
// The program under test runs inside the LAN: runInLan() starts this test program again there,
// running one test registered by registerInLan() (those exist only in that run).
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class HomeRouterLab {
public:
    struct Options {
        bool router = true;       // false: the LAN has a router that does not speak UPnP
        bool secondHost = false;  // a second computer on the LAN
        bool privateWan = false;  // the router's internet side has a private address
        // miniupnpd's permission rule for the LAN.
        QString allowRule = QStringLiteral("allow 1024-65535 192.168.47.0/24 1024-65535");
    };

    static inline const QString LanAddress = QStringLiteral("192.168.47.2");
    static inline const QString SecondHostAddress = QStringLiteral("192.168.47.3");
    static inline const QString RouterLanAddress = QStringLiteral("192.168.47.1");
    // Public-looking, as a router's internet side is; it exists only inside the lab.
    static inline const QString RouterWanAddress = QStringLiteral("11.47.0.1");
    static inline const QString PrivateRouterWanAddress = QStringLiteral("10.47.0.1");

    HomeRouterLab();
    ~HomeRouterLab();
    HomeRouterLab(const HomeRouterLab&) = delete;
    HomeRouterLab& operator=(const HomeRouterLab&) = delete;

    // Builds the lab; false with why(). A machine without root or without the tools
    // scripts/deps installs fails here too: these tests never skip.
    bool start(const Options& options);
    QString why() const { return why_; }

    QString lanNamespace() const { return prefix_ + QStringLiteral("lan"); }
    QString secondHostNamespace() const { return prefix_ + QStringLiteral("lan2"); }
    QString routerNamespace() const { return prefix_ + QStringLiteral("rt"); }
    QString wanNamespace() const { return prefix_ + QStringLiteral("wan"); }

    // Runs the in-LAN test `name` with `extraEnvironment` ("NAME=value"); true when it passed.
    // `output` gets what it printed.
    bool runInLan(const QString& name, const QStringList& extraEnvironment, QString& output);

    // What miniupnpd said last (for failure messages).
    QString routerLog();

    // For the in-LAN side: true when this run is the one started by runInLan().
    static bool insideLan();
    // The lab's namespaces and addresses as the in-LAN run sees them.
    static QString fromLab(const char* name);
    // Registers the in-LAN test `name` (the fixture's TestBody), only in the run inside the LAN;
    // done by a static initializer of the test file.
    template <typename Fixture>
    static bool registerInLan(const char* name)
    {
        if (insideLan())
            ::testing::RegisterTest(name, InLanTest, nullptr, nullptr, __FILE__, __LINE__,
                                    []() -> Fixture* { return new Fixture; });
        return true;
    }
    // Each in-LAN test is a suite of its own, since each has its own fixture.
    static constexpr const char* InLanTest = "InLan";

private:
    bool run(const QStringList& command);
    bool inside(const QString& ns, const QStringList& command) { return run(nsCommand(ns, command)); }
    static QStringList nsCommand(const QString& ns, const QStringList& command);
    bool startRouter(const Options& options);
    void removeStale() const;
    void destroy();

    QString prefix_;
    QStringList made_;
    QTemporaryDir dir_;
    QProcess miniupnpd_;
    QString why_;
};
