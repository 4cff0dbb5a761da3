#pragma once
#include "CoreServices.h"
#include "common/ErrorReport.h"
#include "lobby/ChatLog.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class GameListFeed;
class GameListModel;
class Gta2Installation;
class HostingController;
class JoiningController;
class KeyBlocker;
class LobbyConnector;
class LobbyKeeper;
class LobbySession;
class QTimer;
class QWidget;
class RouterPorts;
class Settings;
class TrayAlerts;
class UserListModel;

// The program without its window: the lobby (session, connector, keeper), the game and user
// lists, hosting and joining, the router's ports, the tray alerts, the key blocker and GTA2's
// installation, with the services main() gives it. It takes every decision; a window binds its
// controls to it and passes on what the user did. Timers carry the names the design gives
// them, so they can be found by objectName among the core's children.
class SkelmarCore : public QObject {
    Q_OBJECT
public:
    // The settings and the services are not owned and must outlive the core.
    SkelmarCore(Settings& settings, const CoreServices& services, QObject* parent = nullptr);
    ~SkelmarCore() override;

    Settings& settings() const { return settings_; }
    const CoreServices& services() const { return services_; }
    LobbySession& session() const { return *session_; }
    LobbyConnector& connector() const { return *connector_; }
    LobbyKeeper& keeper() const { return *keeper_; }
    GameListModel& games() const { return *games_; }
    UserListModel& users() const { return *users_; }
    TrayAlerts& alerts() const { return *alerts_; }
    KeyBlocker& keyBlocker() const { return *keyBlocker_; }
    HostingController& hosting() const { return *hosting_; }
    JoiningController& joining() const { return *joining_; }
    Gta2Installation& gta2() const { return *gta2_; }
    // One of the design's timers, by its name (nullptr: none of that name).
    QTimer* timer(const QString& name) const;

    // Where dialogs the core opens belong (the main window; nullptr: none).
    void setDialogOwner(QWidget* owner);
    // How the window names the controls the core's advice points at: the menu path of the
    // GTA2 folder item ("Tools > GTA2 folder") and the Connect button's caption.
    void setControlCaptions(const QString& folderMenuPath, const QString& connectCaption);

    // Start-up: the addresses of this computer, GTA2's folder, release and the nick, what the
    // store had to say, and a join from the command line or the first start's advice.
    void start(const QString& commandLine);
    // The program's title ("Skelmar v1.21"), as the window and the tray's tooltip show it.
    QString title() const;
    // True while the program only runs to join the address it was started with.
    bool joiningFromCommandLine() const { return joiningFromCommandLine_; }
    // The process's exit status when it ends: not 0 when a join from the command line failed.
    int exitStatus() const { return exitStatus_; }

    // The nick to log in with: what the nick box shows and edits. While connected it is the
    // one the lobby knows.
    const QString& nick() const { return nick_; }
    void setNick(const QString& nick);
    // No address of this computer can be reached from the internet: the games hosted here are
    // marked as behind a router.
    bool behindRouter() const { return behindRouter_; }
    void setBehindRouter(bool behind) { behindRouter_ = behind; }

    // The chat view's lines, and the program's one place to add one (time-stamped when the
    // settings say so).
    const ChatLog& chat() const { return chat_; }
    ChatLog& chat() { return chat_; }
    void say(const QString& text);
    // Sends one line to the lobby server.
    void send(const QString& line);
    // An error trap's report: said in the chat view and sent to the developers' nick.
    void reportError(const QString& text);
    void sendReport(const QString& text);
    // Runs `step`; an AppError it raises ends it and is reported as `whatFailed` followed by
    // the error, in the chat view and, unless `reach` says otherwise, to the lobby's report
    // nick. False when the step failed.
    bool trapped(const QString& whatFailed, const std::function<void()>& step,
                 ErrorWording wording = ErrorWording::Description, ErrorReach reach = ErrorReach::ChatAndLobby);

    // What the user does.
    void connectToLobby();
    void disconnectFromLobby();
    // A logged-in user can chat and host.
    bool canChat() const;
    // The chat input's text: sent (true) or, blanks only, kept (false).
    bool sendChatInput(const QString& text);
    void host();
    // A double-click on row `row` of the game list.
    void joinListedGame(int row);
    // The join of an address (already checked) while the lobby stays open.
    void joinAddress(const QString& address);
    void setKeysBlocked(bool blocked);
    void openGta2Manager();

    // The user asked to close (close box, File > Exit, a termination signal): once per run the
    // tray icon goes, a hosted game is called off in the lobby, the router's ports close and
    // the keys are let go.
    void closeRequested();
    // The last steps of every end: GTA2's network values for the last named host.
    void writeAtEnd();

signals:
    // A line was added to chat().
    void chatLineAdded();
    void nickChanged(const QString& nick);
    // The nick box takes edits only while no connection holds the nick.
    void nickLocked(bool locked);
    void connectEnabled(bool enabled);
    void disconnectEnabled(bool enabled);
    void hostEnabled(bool enabled);
    void chatEnabled(bool enabled);
    void folderControlsEnabled(bool enabled);
    // The program has done what it was started for (a join from the command line): it ends.
    void endRequested();

private:
    void wireLobby();
    void wirePlay();
    void wireAlerts();
    void lobbyOpened();
    void connectionEnded(bool retrying);
    void trappedLobbyEvent(const std::function<void()>& handler);
    void joinFromCommandLine(const QString& commandLine);
    void runStartupSteps(const QString& commandLine);
    QString nickFromStoredPlayerName();

    QString connectCaption_;
    Settings& settings_;
    CoreServices services_;
    QWidget* dialogOwner_ = nullptr;
    ChatLog chat_;
    int sayDepth_ = 0;
    QString nick_;
    bool behindRouter_ = true;
    bool joiningFromCommandLine_ = false;
    bool closeStepsDone_ = false;
    int exitStatus_ = 0;
    // The chat input's "/MSG " addressee: the word functions' shared position and word.
    qint16 parsePos_ = 0;
    QString parseWord_;

    LobbySession* session_ = nullptr;
    LobbyConnector* connector_ = nullptr;
    LobbyKeeper* keeper_ = nullptr;
    GameListModel* games_ = nullptr;
    GameListFeed* gameFeed_ = nullptr;
    UserListModel* users_ = nullptr;
    TrayAlerts* alerts_ = nullptr;
    Gta2Installation* gta2_ = nullptr;
    std::unique_ptr<class KeyGrab> ownKeyGrab_;
    std::unique_ptr<Gta2Launcher> launcher_;
    std::unique_ptr<KeyBlocker> keyBlocker_;
    std::unique_ptr<RouterPorts> routerPorts_;
    std::unique_ptr<HostingController> hosting_;
    std::unique_ptr<JoiningController> joining_;
};
