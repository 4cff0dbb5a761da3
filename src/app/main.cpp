// Skelmar: the lobby for GTA2 network games.
#include "BuildInfo.h"
#include "common/Configuration.h"
#include "common/SkelmarHome.h"
#include "discovery/ThreadedNameLookup.h"
#include "ping/PingService.h"
#include "instance/InstanceChannel.h"
#include "platform/DesktopNotifications.h"
#include "platform/ForeignWindows.h"
#include "platform/ProgramRunner.h"
#include "settings/Settings.h"
#include "platform/KeyGrab.h"
#include "shell/AppIcon.h"
#include "platform/TerminationSignals.h"
#include "shell/frmSkelmar.h"
#include "core/SkelmarCore.h"
#include "settings/RegistryStore.h"
#include "ui/SystemNotificationArea.h"
#include "ui/DesktopDialogs.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLockFile>
#include <cstdio>

namespace {
const char* const kUsage =
    "Usage: skelmar [ADDRESS]\n"
    "\n"
    "Skelmar is the lobby for GTA2 network games: chat with other players, see the games they\n"
    "host and join one with a double-click.\n"
    "\n"
    "  ADDRESS      join the game hosted at this address (an IPv4 address such as\n"
    "               192.168.0.10, or a host name): write GTA2's network settings for it,\n"
    "               start GTA2 and exit, without showing the lobby\n"
    "  --help       show this text and exit\n"
    "  --version    show the version and exit\n"
    "\n"
    "Everything per user (settings, the registry file, skelmar.ini) lives in $SKELMAR_HOME,\n"
    "by default the per-user configuration folder.\n";

// The whole command line after the program name, as one text.
QString commandLineText(int argc, char** argv)
{
    QStringList words;
    for (int i = 1; i < argc; ++i)
        words << QString::fromLocal8Bit(argv[i]);
    return words.join(u' ');
}

// The second start: the running copy comes to the front (and joins the address, if one was
// given). Status 0 once it has taken the request.
int handOverToRunningCopy(const QString& channelName, const QString& commandLine, const QString& home)
{
    InstanceRequest request;
    if (!commandLine.trimmed().isEmpty())
        request = InstanceRequest{InstanceRequest::Kind::Join, commandLine};
    const QString failure = InstanceChannel::send(channelName, request);
    if (failure.isEmpty())
        return 0;
    std::fprintf(stderr,
                 "Skelmar is already running for the home %s, but it could not be asked to come to the front: %s\n"
                 "Switch to its window, or end it and start Skelmar again.\n",
                 qPrintable(QDir::toNativeSeparators(home)), qPrintable(failure));
    return 1;
}

// The program's icon as the desktop's notification messages carry it.
NotificationPicture notificationPicture()
{
    const QImage image = appIconPixmap(64).toImage().convertToFormat(QImage::Format_RGBA8888);
    NotificationPicture picture{image.width(), image.height(), {}};
    for (int y = 0; y < image.height(); ++y)
        picture.rgba.append(reinterpret_cast<const char*>(image.constScanLine(y)), image.width() * 4);
    return picture;
}
} // namespace

int main(int argc, char** argv)
{
    // An address never begins with "-", so these can't be mistaken for one.
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--version") {
            std::printf("Skelmar %s (built %s)\n", SKELMAR_VERSION_TEXT, SKELMAR_BUILD_DATE);
            return 0;
        }
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Skelmar"));
    QApplication::setApplicationVersion(QStringLiteral(SKELMAR_VERSION_TEXT));
    QApplication::setQuitOnLastWindowClosed(false);
    // A Wayland compositor takes the window's icon and name from the menu entry this names.
    QGuiApplication::setDesktopFileName(QStringLiteral("skelmar"));

    // One copy per home: the lock decides which start is the first. A later start hands its
    // wish (come to the front, or join an address) to the first one and ends.
    const QString home = skelmarHome();
    const QString commandLine = commandLineText(argc, argv);
    QLockFile instanceLock(home + QStringLiteral("/skelmar.lock"));
    instanceLock.setStaleLockTime(0);
    const QString channelName = InstanceChannel::serverNameForHome(home);
    if (!instanceLock.tryLock(0)) {
        if (instanceLock.error() == QLockFile::LockFailedError)
            return handOverToRunningCopy(channelName, commandLine, home);
        // Not another copy: the home itself is the trouble.
        std::fprintf(stderr,
                     "Skelmar cannot make its lock file in %s (%s).\nCheck that the folder exists and that you may "
                     "write to it, or set SKELMAR_HOME to another folder.\n",
                     qPrintable(QDir::toNativeSeparators(home)),
                     instanceLock.error() == QLockFile::PermissionError ? "permission denied" : "unknown error");
        return 1;
    }
    InstanceChannel laterStarts(channelName);
    QString channelProblem;
    const bool listening = laterStarts.listen(&channelProblem);

    // The program's ways out to the system, wired once here.
    ThreadedNameLookup lookup;
    SystemPingService pings;
    DesktopDialogs dialogs;
    const std::unique_ptr<ForeignWindows> windows = makeNativeForeignWindows();
    const Configuration configuration = Configuration::ofHome(home);
    DetachedProgramRunner runner(configuration);
    const std::unique_ptr<KeyGrab> keyGrab = createNativeKeyGrab();
    const std::unique_ptr<DesktopNotifications> notifications =
        createSystemDesktopNotifications(QApplication::applicationName(), notificationPicture());
    SystemNotificationArea tray(appIcon(), QIcon(appIconAlternatePixmap(32)));
    const std::unique_ptr<RegistryStore> registry = createSystemRegistryStore(home);
    RegistryStore& store = *registry;
    CoreServices services{lookup,       pings, dialogs, *windows, runner, store, configuration, tray, keyGrab.get(),
                          std::nullopt, notifications.get(), {}};

    Settings settings(store);
    SkelmarCore core(settings, services);
    frmSkelmar window(core);
    // When pings cannot work at all, the chat view says why (once), instead of every ping
    // quietly showing "-".
    pings.setNoticeSink([&core](const QString& text) { core.say(text); });
    window.listenToLaterStarts(laterStarts);
    // A logout, a service manager or Ctrl+C ends the program like its close box does.
    TerminationSignals endRequests;
    if (!endRequests.problem().isEmpty())
        std::fprintf(stderr, "Skelmar will end without telling the lobby if it is sent a termination signal: %s\n",
                     qPrintable(endRequests.problem()));
    QObject::connect(&endRequests, &TerminationSignals::endRequested, &window, [&window] { window.closeOnRequest(); });
    if (!listening)
        window.displaychat(QStringLiteral("Another start of Skelmar in this home cannot reach this one (%1); it will "
                                          "end without bringing this window to the front.")
                               .arg(channelProblem));
    window.Form_Load(commandLine);
    if (window.hasEnded())
        return core.exitStatus();
    return app.exec();
}
