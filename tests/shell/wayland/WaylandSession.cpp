/*
 * Builds a private display stack for tests: an Xvfb server that serves as weston's X11 backend,
 * then weston with Xwayland on a socket in a fresh runtime folder. start() runs these steps in
 * order and stops at the first failure, leaving the reason in why_. enter() then points this
 * process's XDG_RUNTIME_DIR, WAYLAND_DISPLAY and DISPLAY at the session. Children are started with
 * fork and execvpe with their output discarded, and their readiness is found by polling against
 * deadlines. The destructor stops weston before Xvfb and removes the runtime folder; current()
 * returns whatever setCurrent stored.
 */
#include "WaylandSession.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <X11/Xlib.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
// Each startup step gets 30 s. A process gets 10 s to end after SIGTERM. Conditions are rechecked
// every 20 ms.
constexpr auto kStartDeadline = std::chrono::seconds(30);
constexpr auto kStopDeadline = std::chrono::seconds(10);
constexpr auto kPollStep = std::chrono::milliseconds(20);

// Null until setCurrent is called. current() only returns it and never starts a session.
WaylandSession* g_current = nullptr;

// This process's environment with some variables set (a value) or removed (none).
std::vector<std::string> environmentWith(const std::map<std::string, std::optional<std::string>>& changes)
{
    std::vector<std::string> out;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        // An entry is dropped when its name, the text before the first '=', is among the changes,
        // whether the change sets or removes it. For example, {DISPLAY: ":5"} replaces an
        // inherited DISPLAY=:0 with DISPLAY=:5 appended at the end, while a change with no value
        // just removes the variable.
        if (!changes.count(entry.substr(0, entry.find('='))))
            out.push_back(entry);
    }
    for (const auto& [name, value] : changes) {
        if (value)
            out.push_back(name + "=" + *value);
    }
    return out;
}

// The pointers point into strings, so that vector must outlive the result and must not grow. The
// closing nullptr ends the list as exec requires.
std::vector<char*> pointersTo(std::vector<std::string>& strings)
{
    std::vector<char*> out;
    for (std::string& s : strings)
        out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// Starts the program with that environment, its output thrown away; `inheritedFd` stays open
// in it. -1 with `why` set when it could not be started: exec's error comes back through a
// pipe that closes on a successful exec.
pid_t spawn(std::vector<std::string> argv, std::vector<std::string> env, int inheritedFd, QString& why)
{
    int status[2];
    // The pipe is close-on-exec: a successful exec closes the child's write end without writing,
    // and a failed one sends errno through it.
    if (pipe2(status, O_CLOEXEC) != 0) {
        why = QStringLiteral("no pipe: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return -1;
    }
    // If /dev/null cannot be opened, the child keeps this process's standard streams.
    const int devNull = open("/dev/null", O_RDWR | O_CLOEXEC);
    std::vector<char*> args = pointersTo(argv);
    std::vector<char*> envp = pointersTo(env);
    const pid_t pid = fork();
    if (pid == 0) {
        close(status[0]);
        if (devNull >= 0) {
            dup2(devNull, STDIN_FILENO);
            dup2(devNull, STDOUT_FILENO);
            dup2(devNull, STDERR_FILENO);
        }
        // Clearing FD_CLOEXEC keeps this one descriptor open across exec, which Xvfb's -displayfd
        // needs.
        if (inheritedFd >= 0)
            fcntl(inheritedFd, F_SETFD, 0);
        execvpe(args[0], args.data(), envp.data());
        // errno is saved before write can change it. _exit leaves the child without running this
        // process's exit handlers.
        const int error = errno;
        (void)!write(status[1], &error, sizeof error);
        _exit(127);
    }
    // The parent must close its write end; otherwise read below would never see end-of-file after
    // a successful exec.
    close(status[1]);
    if (devNull >= 0)
        close(devNull);
    if (pid < 0) {
        close(status[0]);
        why = QStringLiteral("could not fork: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return -1;
    }
    int error = 0;
    const ssize_t got = read(status[0], &error, sizeof error);
    close(status[0]);
    // A full int means exec failed, so the child is reaped and -1 returned. Zero bytes means the
    // pipe closed on a successful exec.
    if (got == ssize_t(sizeof error)) {
        waitpid(pid, nullptr, 0);
        why = QStringLiteral("%1 could not be started (%2); scripts/deps installs it")
                  .arg(QString::fromStdString(argv[0]), QString::fromLocal8Bit(std::strerror(error)));
        return -1;
    }
    return pid;
}

// With WNOHANG, waitpid returns the pid only once the child has ended, and it reaps the child at
// the same time. While the child runs it returns 0.
bool hasEnded(pid_t pid)
{
    int status = 0;
    return waitpid(pid, &status, WNOHANG) == pid;
}

template <typename Predicate>
bool pollUntil(Predicate ready, Clock::duration deadline)
{
    const auto end = Clock::now() + deadline;
    // ready is tested before the first sleep, so a condition that already holds costs no wait. The
    // result is false once the deadline passes.
    while (!ready()) {
        if (Clock::now() >= end)
            return false;
        std::this_thread::sleep_for(kPollStep);
    }
    return true;
}

// Opens a connection and closes it again at once. Success shows that the server accepts clients.
bool acceptsClients(const QByteArray& display)
{
    Display* d = XOpenDisplay(display.constData());
    if (d)
        XCloseDisplay(d);
    return d != nullptr;
}

} // namespace

WaylandSession::~WaylandSession()
{
    // Weston takes its Xwayland along when it ends.
    stop(westonPid_);
    stop(xvfbPid_);
    if (!runtimeDir_.isEmpty())
        QDir(QString::fromLocal8Bit(runtimeDir_)).removeRecursively();
}

WaylandSession* WaylandSession::current() { return g_current; }

void WaylandSession::setCurrent(WaylandSession* session) { g_current = session; }

bool WaylandSession::start()
{
    QByteArray dir = QDir::tempPath().toLocal8Bit() + "/skelmar-wayland-XXXXXX";
    // mkdtemp replaces the XXXXXX in place, so dir then holds the actual folder name.
    if (!mkdtemp(dir.data())) {
        why_ = QStringLiteral("no runtime folder could be made in %1").arg(QDir::tempPath());
        return false;
    }
    runtimeDir_ = dir;
    chmod(runtimeDir_.constData(), 0700); // Wayland clients refuse a runtime folder others can read
    // The process id keeps the socket names of concurrent test processes apart.
    socketName_ = "skelmar-test-" + QByteArray::number(getpid());
    westonLog_ = QString::fromLocal8Bit(runtimeDir_) + QStringLiteral("/weston.log");
    // The order matters: weston needs Xvfb's display, and the Xwayland name only appears in
    // weston's log.
    return startXvfb() && startWeston() && waitForXwayland();
}

bool WaylandSession::startXvfb()
{
    // -displayfd: the server picks a free number and writes it to our end of the pipe.
    int numberPipe[2];
    if (pipe2(numberPipe, O_CLOEXEC) != 0) {
        why_ = QStringLiteral("no pipe for Xvfb's display number");
        return false;
    }
    // -noreset keeps Xvfb from resetting when its last client leaves, such as the short
    // connections made by acceptsClients.
    xvfbPid_ = spawn({"Xvfb", "-displayfd", std::to_string(numberPipe[1]), "-screen", "0", "1024x768x24", "-nolisten",
                      "tcp", "-noreset"},
                     environmentWith({}), numberPipe[1], why_);
    // The parent's copy of the write end is closed so that the read sees end-of-file if Xvfb exits
    // without writing.
    close(numberPipe[1]);
    QByteArray number;
    if (xvfbPid_ > 0) {
        pollfd readable{numberPipe[0], POLLIN, 0};
        const auto end = Clock::now() + kStartDeadline;
        while (!number.endsWith('\n') && Clock::now() < end) {
            const int waitMs = int(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
            // The poll timeout is at least 1 ms, so a remaining wait that rounds to 0 is not
            // treated as a non-blocking check. A timeout or an error ends the loop.
            if (poll(&readable, 1, std::max(waitMs, 1)) <= 0)
                break;
            char buffer[16];
            const ssize_t got = read(numberPipe[0], buffer, sizeof buffer);
            if (got <= 0)
                break;
            number.append(buffer, got);
        }
    }
    close(numberPipe[0]);
    if (xvfbPid_ <= 0)
        return false;
    number = number.trimmed();
    if (number.isEmpty()) {
        why_ = QStringLiteral("Xvfb (the seat's keyboard for weston) named no display");
        return false;
    }
    // For example, "5\n" is trimmed to "5" and becomes ":5".
    xvfb_ = ":" + number;
    if (!pollUntil([&] { return acceptsClients(xvfb_); }, kStartDeadline)) {
        why_ = QStringLiteral("Xvfb on %1 took no clients").arg(QString::fromLatin1(xvfb_));
        return false;
    }
    return true;
}

bool WaylandSession::startWeston()
{
    const std::string dir = runtimeDir_.toStdString();
    // DISPLAY sends weston's X11 backend to Xvfb, and XDG_RUNTIME_DIR puts its socket in the fresh
    // folder. Any WAYLAND_DISPLAY or WAYLAND_SOCKET inherited from an outer session is removed.
    westonPid_ = spawn({"weston", "--backend=x11-backend.so", "--use-pixman", "--xwayland", "--no-config",
                        "--idle-time=0", "--width=1024", "--height=768", "--socket=" + socketName_.toStdString(),
                        "--log=" + westonLog_.toStdString()},
                       environmentWith({{"DISPLAY", xvfb_.toStdString()},
                                        {"XDG_RUNTIME_DIR", dir},
                                        {"WAYLAND_DISPLAY", std::nullopt},
                                        {"WAYLAND_SOCKET", std::nullopt}}),
                       -1, why_);
    if (westonPid_ <= 0)
        return false;
    // "xserver listening on display :N": weston has made Xwayland's sockets (Xwayland itself
    // starts with the first client).
    static const QRegularExpression listening(QStringLiteral("xserver listening on display (:\\d+)"));
    QString log;
    bool ended = false;
    // Each step rereads up to 1 MiB of the log. Readiness needs both the listening line and the
    // socket file, and an ended weston also stops the wait early.
    const bool ready = pollUntil(
        [&] {
            QFile file(westonLog_);
            if (file.open(QIODevice::ReadOnly))
                log = QString::fromLocal8Bit(file.read(1 << 20));
            ended = hasEnded(westonPid_);
            // hasEnded has already reaped the process, so the pid is cleared and stop() later
            // skips it.
            if (ended)
                westonPid_ = -1;
            return ended || (listening.match(log).hasMatch() && QFile::exists(QString::fromLocal8Bit(runtimeDir_) + u'/' + QString::fromLatin1(socketName_)));
        },
        kStartDeadline);
    if (!ready || ended) {
        why_ = QStringLiteral("weston %1 (scripts/deps installs weston and xwayland); its log:\n%2")
                   .arg(ended ? QStringLiteral("ended at once") : QStringLiteral("did not offer Xwayland in time"), log);
        return false;
    }
    // The captured text includes the colon, for example ":1", so it serves directly as a DISPLAY
    // value.
    xwayland_ = listening.match(log).captured(1).toLatin1();
    return true;
}

bool WaylandSession::waitForXwayland()
{
    if (pollUntil([&] { return acceptsClients(xwayland_); }, kStartDeadline))
        return true;
    why_ = QStringLiteral("Xwayland on %1 took no clients").arg(QString::fromLatin1(xwayland_));
    return false;
}

// Changes only this process's environment. Qt picks its platform when the application object is
// made, so this call has to come before that. Removing QT_QPA_PLATFORM keeps a forced platform
// from overriding the session.
void WaylandSession::enter() const
{
    qputenv("XDG_RUNTIME_DIR", runtimeDir_);
    qputenv("WAYLAND_DISPLAY", socketName_);
    qputenv("DISPLAY", xwayland_);
    qunsetenv("QT_QPA_PLATFORM");
}

void WaylandSession::stop(pid_t& pid)
{
    if (pid <= 0)
        return;
    // SIGTERM comes first. If the process has not ended by the deadline, SIGKILL follows, together
    // with a blocking waitpid that reaps it.
    kill(pid, SIGTERM);
    if (!pollUntil([&] { return hasEnded(pid); }, kStopDeadline)) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    // Setting the pid to -1 makes a second stop() on the same pid do nothing.
    pid = -1;
}
