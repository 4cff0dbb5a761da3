#pragma once
#include "common/Configuration.h"

#include <QObject>
#include <QPointer>
#include <QProcessEnvironment>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class RegistryStore;

// How GTA2 is started on this system.
struct Gta2LaunchSetup {
    // The program gta2.exe runs through. Unset: [gta2] runner of skelmar.ini, read at every
    // launch (none on Windows). Empty: gta2.exe runs by itself and reads the real registry.
    std::optional<QString> runner;
    // The runner's and the game's environment (WINEPREFIX chooses the Wine prefix).
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // How long handing the network settings to the runner may take. The first Wine start in a
    // new prefix builds the prefix first, which takes a while on a busy machine.
    int importDeadlineMs = 120000;
};

// Starts GTA2 for a network game: "gta2.exe -n" from the GTA2 folder, in that folder. Through
// a runner (Wine), GTA2 reads the runner's registry, not the program's store: before every
// start GTA2's network key, as the store holds it, is imported there in the view a 32-bit
// program reads ("reg import FILE /reg:32"), so the game opens on the chosen host. The import
// runs in the background under a deadline; when it fails, GTA2 is not started, since it would
// open on the settings of an earlier game. GTA2 runs on its own: it outlives the program, and
// its end shows as its network window closing.
class Gta2Launcher : public QObject {
    Q_OBJECT
public:
    enum class Failure {
        NoGame,       // the folder holds no gta2.exe
        ImportFailed, // the runner did not take GTA2's network settings
        StartFailed,  // the runner or gta2.exe could not be started
    };
    Q_ENUM(Failure)

    // The runner of an unset setup comes from `configuration`, read at every launch.
    Gta2Launcher(RegistryStore& store, Configuration configuration, Gta2LaunchSetup setup = Gta2LaunchSetup(),
                 QObject* parent = nullptr);
    ~Gta2Launcher() override;

    // What the one who asked for a launch hears: no failure when GTA2 started, else what failed
    // and the message of failed().
    using Outcome = std::function<void(std::optional<Failure> failure, const QString& message)>;

    // Starts GTA2 from gta2Folder. The outcome comes as started() or failed(), always after
    // this returns, and first to `whenDone` unless `asker` is gone by then: parts that share
    // one launcher each hear only the launch they asked for. False, and nothing is done, while
    // an earlier launch is still under way.
    bool launch(const QString& gta2Folder, QObject* asker = nullptr, Outcome whenDone = Outcome());
    bool isBusy() const { return pending_ != nullptr; }
    // Whether a launch that `asker` asked for is under way.
    bool isBusyFor(const QObject* asker) const;
    // Whether the game of the last start that came to started() still runs (through a runner:
    // the runner's process, which lasts as long as the game).
    bool gameRuns() const;

signals:
    void started();
    // message says what failed and what to do, as one text for the chat view.
    void failed(Gta2Launcher::Failure failure, const QString& message);

private:
    struct Pending;

    void startImport(const QByteArray& file);
    void importFinished();
    void startGame();
    void finishLater(std::optional<Failure> failure, const QString& message = QString());

    RegistryStore& store_;
    Configuration configuration_;
    Gta2LaunchSetup setup_;
    std::unique_ptr<Pending> pending_;
    qint64 gameProcessId_ = 0;
};
