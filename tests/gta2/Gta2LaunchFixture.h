#pragma once
// What the launch tests share: GTA2's values written into a store file the way the program
// writes them before a launch, and a launch waited for to its outcome.
#include "gta2/Gta2Launcher.h"
#include "gta2/Gta2NetworkValues.h"
#include "settings/FileRegistryStore.h"
#include "settings/cRegistry.h"

#include <QSignalSpy>
#include <QTest>

#include <optional>

namespace launch_test {

// Join: the host's address and the player's name. Host: the stored address removed first,
// then the values without one.
inline void writeForJoining(RegistryStore& store, const QString& address, const QString& playerName)
{
    cRegistry registry(store);
    writeGta2NetworkValues(registry, address, playerName);
}

inline void writeForHosting(RegistryStore& store, const QString& playerName)
{
    cRegistry registry(store);
    forgetGta2HostAddress(registry);
    writeGta2NetworkValues(registry, QString(), playerName);
}

struct Outcome {
    bool finished = false;
    bool started = false;
    std::optional<Gta2Launcher::Failure> failure;
    QString message;
};

// Launches and waits for started() or failed(); exactly one of them must come.
inline Outcome launchAndWait(Gta2Launcher& launcher, const QString& folder, int timeoutMs = 180000)
{
    QSignalSpy started(&launcher, &Gta2Launcher::started);
    QSignalSpy failed(&launcher, &Gta2Launcher::failed);
    Outcome out;
    if (!launcher.launch(folder))
        return out;
    out.finished = QTest::qWaitFor([&] { return started.count() + failed.count() > 0; }, timeoutMs);
    // Anything more would come from the same turn of the event loop.
    QCoreApplication::processEvents();
    out.started = started.count() == 1 && failed.isEmpty();
    if (failed.count() == 1 && started.isEmpty()) {
        out.failure = failed.at(0).at(0).value<Gta2Launcher::Failure>();
        out.message = failed.at(0).at(1).toString();
    }
    out.finished = out.finished && started.count() + failed.count() == 1;
    return out;
}

} // namespace launch_test
