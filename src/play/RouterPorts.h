#pragma once
#include "PortMappingWorker.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QTimer;

// GTA2's ports on the home router while the user hosts: TCP 47624 and TCP and UDP 2300-2400
// are mapped to this machine through UPnP, with a lease of an hour renewed every half hour, and
// deleted again when hosting ends. The router is asked on a worker thread: the window never
// waits for it. What happened, or why the ports are not open and what the user can do, is said
// through chatLine(); hosting goes on either way.
class RouterPorts : public QObject {
    Q_OBJECT
public:
    using MapperFactory = std::function<std::unique_ptr<PortMapper>()>;

    static constexpr int DiscoverMs = 2000;
    static constexpr std::uint32_t LeaseSeconds = 3600;
    static constexpr int RenewIntervalMs = int(LeaseSeconds) * 1000 / 2;
    // At program end the deletions get this long; what is left then ends with its lease.
    static constexpr int ShutdownWaitMs = 1500;

    // `mapper` makes the port mapper when it is first needed (nullptr: this build has none);
    // `wanted` is the user's setting, read at every opening.
    RouterPorts(MapperFactory mapper, std::function<bool()> wanted, QObject* parent = nullptr);
    ~RouterPorts() override; // shutdown()

    // Hosting started (or started again): open the ports.
    void open();
    // Hosting ended: delete the mappings, in the background.
    void close();
    // Program end: delete the mappings, waiting at most waitMs. True when they were all dealt
    // with in time.
    bool shutdown(int waitMs = ShutdownWaitMs);

    // The ports are open and the router has a public address: players on the internet can join.
    bool isOpen() const { return open_; }
    // The router's public address while isOpen().
    QString externalAddress() const { return externalAddress_; }

    // GTA2's ports, one request per port and protocol.
    static std::vector<PortRequest> gta2Ports();

    QTimer* timerRenewPorts;

signals:
    void chatLine(const QString& text);
    void openChanged(bool open);
    // The router has answered a request: the ports are open (or could not be), or closed again.
    void openingDone();
    void closingDone();

private:
    bool ensureWorker();
    void renew();
    void opened(int session, bool renewal, const OpenOutcome& outcome);
    void closed(const CloseOutcome& outcome);
    void setOpen(bool open, const QString& address);

    MapperFactory makeMapper_;
    std::function<bool()> wanted_;
    std::unique_ptr<PortMappingWorker> worker_;
    bool noMapper_ = false;
    bool toldNoMapper_ = false;
    // Counts openings; answers to an earlier one are stale.
    int session_ = 0;
    bool hosting_ = false;
    bool open_ = false;
    QString externalAddress_;
    // What the last answer reached, so renewals speak only when something changed.
    OpenOutcome::Result lastResult_ = OpenOutcome::Result::Cancelled;
};
