/*
 * Starts GTA2 without blocking the caller. launch() sets up one Pending record, and every outcome
 * is reported later from the event loop by finishLater, through the caller's Outcome and the
 * started or failed signal. With an empty runner the game is started directly. With a runner such
 * as wine, the network key is first exported from the registry store into a temporary .reg file.
 * It is then handed to "runner reg import" under a deadline, and the game starts only if that
 * import exits with code 0. While a launch is pending, launch returns false. The process id of the
 * last game started is kept for gameRuns.
 */
#include "Gta2Launcher.h"

#include "Gta2NetworkExport.h"
#include "common/Configuration.h"
#include "platform/ProcessState.h"
#include "platform/WindowsPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryFile>
#include <QTimer>

#ifdef Q_OS_WIN
#include "platform/win32/ProcessStartWin32Core.h"

#include <windows.h>
#endif

namespace {

// What is kept of the runner's output for the message; the rest is read and dropped.
constexpr qsizetype kMaxKeptOutput = 4096;
// What of it the message quotes.
constexpr qsizetype kMaxQuotedOutput = 300;

const QString kRunnerAdvice = QStringLiteral(
    "Install Wine, or set runner under [gta2] in skelmar.ini to the program that runs gta2.exe.");

// On Windows the runner is empty, so the game starts by itself; elsewhere a blank setting becomes
// "wine".
QString defaultRunner([[maybe_unused]] const Configuration& configuration)
{
#ifdef Q_OS_WIN
    return QString();
#else
    // Off Windows gta2.exe cannot run by itself: an emptied setting means the default.
    const QString configured = configuration.gta2Runner().trimmed();
    return configured.isEmpty() ? QStringLiteral("wine") : configured;
#endif
}

// Wine shows the Unix root as drive Z:, as a new prefix does unless told otherwise.
QString wineZPath(const QString& unixPath)
{
    // The path is made absolute first, so "/tmp/a.reg" becomes "Z:\tmp\a.reg".
    return QStringLiteral("Z:") + QString(QFileInfo(unixPath).absoluteFilePath()).replace(u'/', u'\\');
}

// A runner's output as one line of plain text, short enough for the chat view.
QString quoted(const QByteArray& output)
{
    // Control and format characters turn into spaces, simplified collapses whitespace runs, and
    // text over 300 characters is cut to 300 plus "...".
    QString text = QString::fromLocal8Bit(output);
    for (QChar& c : text) {
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            c = u' ';
    }
    text = text.simplified();
    if (text.size() > kMaxQuotedOutput)
        text = text.left(kMaxQuotedOutput) + QStringLiteral("...");
    return text;
}

QString importCommand(const QString& runner) { return QStringLiteral("\"%1 reg import\"").arg(runner); }

QString startFailedMessage(const QString& runner, const QString& reason)
{
    // An empty runner means the game itself did not start, hence the DirectX and folder advice;
    // otherwise the runner is blamed.
    if (runner.isEmpty())
        return QStringLiteral("Unable to launch GTA2.  You may need to update DirectX. (%1) "
                              "If GTA2 was moved, choose its folder with Tools → GTA2 folder.")
            .arg(reason);
    return QStringLiteral("Unable to launch GTA2: the program \"%1\" that runs it could not be started (%2). ")
               .arg(runner, reason)
        + kRunnerAdvice;
}

} // namespace

// State of one launch, owned by pending_ and destroyed in the queued part of finishLater; its
// temporary file, import process and timer live exactly that long.
struct Gta2Launcher::Pending {
    QString folder;
    QString exePath;
    QString runner;
    QTemporaryFile file;
    QProcess import;
    QTimer deadline;
    QByteArray output;
    bool timedOut = false;
    bool done = false; // the outcome is on its way; late signals change nothing
    QPointer<QObject> asker;
    bool asked = false; // whether `asker` was given, so that its going counts
    Outcome whenDone;
};

Gta2Launcher::Gta2Launcher(RegistryStore& store, Configuration configuration, Gta2LaunchSetup setup, QObject* parent)
    : QObject(parent), store_(store), configuration_(std::move(configuration)), setup_(std::move(setup))
{
}

Gta2Launcher::~Gta2Launcher()
{
    if (pending_) {
        // An import still running is of no use to anyone now.
        pending_->import.disconnect(this);
        pending_->import.kill();
        pending_->import.waitForFinished(1000);
    }
}

// True only for a launch that was given this same non-null asker.
bool Gta2Launcher::isBusyFor(const QObject* asker) const { return pending_ && pending_->asked && pending_->asker == asker; }

bool Gta2Launcher::launch(const QString& gta2Folder, QObject* asker, Outcome whenDone)
{
    // pending_ lives until the queued finish runs, so even a launch that failed at once stays busy
    // until then.
    if (pending_)
        return false;
    pending_ = std::make_unique<Pending>();
    Pending& p = *pending_;
    p.asker = asker;
    // The flag is needed because a null QPointer alone cannot tell "no asker given" from "asker
    // destroyed".
    p.asked = asker != nullptr;
    p.whenDone = std::move(whenDone);
    p.folder = QDir::toNativeSeparators(QDir(gta2Folder).absolutePath());
    p.exePath = QDir::toNativeSeparators(
        QDir(p.folder).filePath(entryNameIgnoringCase(p.folder, QStringLiteral("gta2.exe"))));
    // A runner set in the setup overrides the configuration, and an empty one there means none.
    p.runner = setup_.runner ? *setup_.runner : defaultRunner(configuration_);

    // A missing game still returns true: the failure arrives later through finishLater like every
    // other outcome.
    if (!QFileInfo(p.exePath).isFile()) {
        finishLater(Failure::NoGame,
                    QStringLiteral("Unable to launch GTA2: there is no gta2.exe in %1. Choose the GTA2 folder with "
                                   "Tools → GTA2 folder.")
                        .arg(p.folder));
        return true;
    }
    // Without a runner GTA2 reads the registry the store is.
    if (p.runner.isEmpty()) {
        // Queued even on success so the caller always hears of the outcome after launch returns.
        QTimer::singleShot(0, this, [this] { startGame(); });
        return true;
    }
    QByteArray file;
    QString why;
    if (!exportGta2NetworkKey(store_, file, why)) {
        finishLater(Failure::ImportFailed,
                    QStringLiteral("Unable to launch GTA2: its network settings could not be read from the registry "
                                   "store: %1. Host or join again to write them anew.")
                        .arg(why));
        return true;
    }
    startImport(file);
    return true;
}

void Gta2Launcher::startImport(const QByteArray& file)
{
    Pending& p = *pending_;
    // QTemporaryFile replaces the XXXXXX with a unique part and removes the file when Pending is
    // destroyed.
    p.file.setFileTemplate(QDir::temp().filePath(QStringLiteral("skelmar-gta2-network-XXXXXX.reg")));
    // A failed open, a short write or a failed flush all end the launch before any process starts.
    if (!p.file.open() || p.file.write(file) != file.size() || !p.file.flush()) {
        finishLater(Failure::ImportFailed,
                    QStringLiteral("Unable to launch GTA2: its network settings could not be written to a temporary "
                                   "file (%1). Make room in %2 and try again.")
                        .arg(p.file.errorString(), QDir::toNativeSeparators(QDir::tempPath())));
        return;
    }
    // Closed so that the whole file is on disk when the runner reads it.
    p.file.close();

    p.import.setProgram(p.runner);
    // "/reg:32" asks reg for the 32-bit registry view, where a 32-bit game looks.
    p.import.setArguments({QStringLiteral("reg"), QStringLiteral("import"), wineZPath(p.file.fileName()),
                           QStringLiteral("/reg:32")});
    p.import.setProcessEnvironment(setup_.environment);
    // The merged output collects stdout and stderr together for the failure message; stdin reads
    // from the null device so the runner cannot wait for input.
    p.import.setProcessChannelMode(QProcess::MergedChannels);
    p.import.setStandardInputFile(QProcess::nullDevice());
    connect(&p.import, &QProcess::readyReadStandardOutput, this, [this] {
        Pending& p = *pending_;
        if (p.done)
            return;
        const QByteArray chunk = p.import.readAllStandardOutput();
        // At most 4096 bytes are kept; once full, left(0) adds nothing, but reading on still
        // drains the pipe.
        p.output += chunk.left(kMaxKeptOutput - p.output.size());
    });
    connect(&p.import, &QProcess::finished, this, [this] { importFinished(); });
    connect(&p.import, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        Pending& p = *pending_;
        // Only a failure to start is handled here; crashes and kills reach importFinished through
        // finished.
        if (error != QProcess::FailedToStart || p.done)
            return; // the others end in finished()
        p.deadline.stop();
        finishLater(Failure::ImportFailed, startFailedMessage(p.runner, p.import.errorString()));
    });
    p.deadline.setSingleShot(true);
    connect(&p.deadline, &QTimer::timeout, this, [this] {
        Pending& p = *pending_;
        if (p.done)
            return;
        // The flag is set before the kill so importFinished reports a timeout rather than an
        // abnormal end.
        p.timedOut = true;
        p.import.kill();
    });
    // The deadline starts before the process, so time spent starting it counts.
    p.deadline.start(setup_.importDeadlineMs);
    p.import.start();
}

void Gta2Launcher::importFinished()
{
    Pending& p = *pending_;
    if (p.done)
        return;
    p.deadline.stop();
    p.output += p.import.readAllStandardOutput().left(kMaxKeptOutput - p.output.size());
    const QString command = importCommand(p.runner);
    // The timeout is checked first because the kill also produces an abnormal exit status.
    if (p.timedOut) {
        finishLater(Failure::ImportFailed,
                    QStringLiteral("Unable to launch GTA2: handing its network settings to %1 took more than %2 seconds "
                                   "and was stopped. Check that \"%3\" runs Windows programs (its first start in a new "
                                   "prefix takes long), then try again.")
                        .arg(command)
                        .arg(setup_.importDeadlineMs / 1000.0, 0, 'g', 3)
                        .arg(p.runner));
        return;
    }
    if (p.import.exitStatus() != QProcess::NormalExit || p.import.exitCode() != 0) {
        // A crash or kill reads "ended abnormally"; a normal exit with code 3 reads "ended with
        // exit code 3", followed by the quoted output when there is any.
        const QString ended = p.import.exitStatus() != QProcess::NormalExit
            ? QStringLiteral("ended abnormally")
            : QStringLiteral("ended with exit code %1").arg(p.import.exitCode());
        const QString said = quoted(p.output);
        finishLater(Failure::ImportFailed,
                    QStringLiteral("Unable to launch GTA2: its network settings could not be handed to the program that "
                                   "runs it: %1 %2%3. Check that \"%4\" runs Windows programs (or set runner under "
                                   "[gta2] in skelmar.ini to one that does), then try again.")
                        .arg(command, ended, said.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(said), p.runner));
        return;
    }
    // Called here from a signal handler, so the game starts without another turn of the event
    // loop.
    startGame();
}

void Gta2Launcher::startGame()
{
    Pending& p = *pending_;
#ifdef Q_OS_WIN
    // On Windows without a runner the game starts through startDetached with "-n" and the game
    // folder as working directory.
    if (p.runner.isEmpty()) {
        // CreateProcessW with arguments quoted for the game's own parsing; an empty environment
        // means the program's own, as it does for QProcess.
        std::vector<std::wstring> environment;
        for (const QString& entry : setup_.environment.toStringList())
            environment.push_back(entry.toStdWString());
        const process_win32::StartOutcome outcome =
            process_win32::startDetached(p.exePath.toStdWString(), {L"-n"}, p.folder.toStdWString(), SW_SHOWNORMAL,
                                         environment.empty() ? nullptr : &environment);
        if (!outcome.started) {
            finishLater(Failure::StartFailed, startFailedMessage(p.runner, QString::fromStdString(outcome.problem)));
        } else {
            gameProcessId_ = outcome.processId;
            finishLater(std::nullopt);
        }
        return;
    }
#endif
    // The QProcess only carries settings for startDetached; the game is not tied to it and keeps
    // running after it goes.
    QProcess game;
    if (p.runner.isEmpty()) {
        game.setProgram(p.exePath);
        game.setArguments({QStringLiteral("-n")});
    } else {
        game.setProgram(p.runner);
        game.setArguments({p.exePath, QStringLiteral("-n")});
    }
    game.setWorkingDirectory(p.folder);
    game.setProcessEnvironment(setup_.environment);
    // The game outlives the program; nobody reads what it prints.
    game.setStandardInputFile(QProcess::nullDevice());
    game.setStandardOutputFile(QProcess::nullDevice());
    game.setStandardErrorFile(QProcess::nullDevice());
    qint64 processId = 0;
    // startDetached fills processId, which gameRuns later checks; it stays as it was when no game
    // has started.
    if (!game.startDetached(&processId)) {
        finishLater(Failure::StartFailed, startFailedMessage(p.runner, game.errorString()));
        return;
    }
    gameProcessId_ = processId;
    finishLater(std::nullopt);
}

bool Gta2Launcher::gameRuns() const { return processRuns(gameProcessId_); }

// Ends the launch from the event loop: the caller hears of it after launch() returned, and
// the import process is not deleted inside one of its own signals.
void Gta2Launcher::finishLater(std::optional<Failure> failure, const QString& message)
{
    // Set at once so output, error and timeout handlers ignore anything that arrives before the
    // queued call runs.
    pending_->done = true;
    QTimer::singleShot(0, this, [this, failure, message] {
        // The callback is skipped when an asker was given and has since been destroyed; the
        // signals are emitted either way.
        const bool askerHere = !pending_->asked || pending_->asker;
        const Outcome whenDone = std::move(pending_->whenDone);
        // pending_ is cleared before the callback and signals run, so their handlers may start a
        // new launch right away.
        pending_.reset();
        if (whenDone && askerHere)
            whenDone(failure, message);
        if (failure)
            emit failed(*failure, message);
        else
            emit started();
    });
}
