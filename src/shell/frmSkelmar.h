#pragma once
#include "Services.h"
#include "common/ErrorReport.h"
#include "gta2/Gta2Install.h"
#include "lobby/ChatLog.h"
#include "settings/cRegistry.h"
#include "ui/UrlOpener.h"

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <optional>

class ClickableLabel;
class GameListFeed;
class InstanceChannel;
class GameListModel;
class LobbyConnector;
class LobbyKeeper;
class LobbySession;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class Settings;
class SystemNotificationArea;
class TrayAlerts;
class UserListModel;
class frmSettings;
class frmUpdate;
struct Announcement;
struct HostFacts;

// The main window: the controls, and the handlers that bind them to the lobby session, the
// connector, the game and user lists, the tray alerts and the settings. Decisions are taken
// there; a handler here passes on what the user did and shows what comes back.
class frmSkelmar : public QMainWindow {
    Q_OBJECT
public:
    // The settings and the services are not owned and must outlive the window.
    frmSkelmar(Settings& settings, const Services& services, QWidget* parent = nullptr);
    ~frmSkelmar() override;

    // The start-up sequence after the single-instance check: builds the lists, decides the
    // router flag, finds GTA2 and the nick, detects the release and handles a command line.
    void Form_Load(const QString& commandLine);

    // Appends one line to the chat view: the program's one place for messages.
    void displaychat(const QString& Msg);
    // Sends one line to the lobby server (CR LF added).
    void send(const QString& Msg);
    // An error trap's report: shown in the chat view and sent to the developers' nick.
    void reportError(const QString& text);
    // Only the lobby half of a report (for traps that show their own text differently).
    void sendReport(const QString& text);
    // The program's error trap around an event handler: runs `handler`; an AppError it raises
    // ends it and is reported as `whatFailed` followed by the error (see ErrorWording), in the
    // chat view and, unless `reach` says otherwise, to the lobby's report nick. Returns false
    // when the handler failed.
    bool trapped(const QString& whatFailed, const std::function<void()>& handler,
                 ErrorWording wording = ErrorWording::Description, ErrorReach reach = ErrorReach::ChatAndLobby);

    void writeGta2NetworkSettings();
    void detectGta2VersionReported();
    void browseForGta2Folder();
    // "Tools > GTA2 folder", as the menu shows it.
    QString gta2FolderMenuPath() const;

    // Writes GTA2's settings, unloads every window and ends the process.
    void shutdown();
    // An end asked for from outside the window (a termination signal): the same steps as the
    // close box, whether or not the window is shown.
    void closeOnRequest();
    // True once shutdown has run; the caller of the start-up must not enter the event loop.
    bool hasEnded() const { return ended_; }
    // What ending the process means; tests replace it to stay alive.
    std::function<void()> endProcess;
    // The process's exit status when it ends: not 0 when a join from the command line failed.
    int exitStatus = 0;

    const QString& chatText() const { return chat_.text(); }
    Settings& settings() const { return settings_; }
    const Services& services() const { return services_; }

    // The lobby (frmSkelmarLobby.cpp): Connect asks the connector, which opens the session.
    void cmdConnect_Click();
    void cmdDisconnect_Click();
    LobbySession& session() const { return *session_; }
    LobbyConnector& connector() const { return *connector_; }
    LobbyKeeper& keeper() const { return *keeper_; }

    // The chat input (frmSkelmarChatInput.cpp).
    void cmdChat_Click();
    void lstUsers_DblClick();

    // The game list (frmSkelmarGames.cpp): five views of one model's columns; the model ages
    // its games on its own timer (timerClearOldGames).
    void timerClearOldGames_Timer();
    GameListModel& gameList() const { return *games_; }
    UserListModel& userList() const { return *users_; }

    // Later starts in the same home (frmSkelmarInstance.cpp): they bring the window to the
    // front, or join the address they were given as the command line would.
    void listenToLaterStarts(InstanceChannel& channel);
    // Back from the notification area or the taskbar, raised and active.
    void bringToFront();
    void joinForLaterStart(const QString& address);

    // Hosting, joining and the key blocker (WindowPlay.cpp).
    class WindowPlay& play() const { return *play_; }

    // The notification area and the attention signals (frmSkelmarTray.cpp): the window tells
    // the tray alerts when it is minimized and restored, and does what they ask (hide behind
    // the icon, come back maximized or to the taskbar, ask the taskbar for attention).
    TrayAlerts& trayAlerts() const { return *trayAlerts_; }
    // The icon's double-click: the window comes back maximized.
    void Picture1_DblClick();
    // The alerts of a received game announcement and of a user joining the channel.
    void alertForAnnouncement(const QString& hostNick, std::optional<int> countryIndex, const QString& pingText);
    void alertForJoin(const QString& nick, const QString& pingText);

    // The window's size changed (frmSkelmarLayout.cpp): keeps the chat at its end, fits the
    // chat area to the window and sends a minimized window to the notification area.
    void Form_Resize();

    // Controls. Member names are the design's, but for the captions and pictures whose design
    // names said nothing; every objectName is the design name.
    QPlainTextEdit* txtChat;
    QLineEdit* txtChatMsg;
    QPushButton* cmdChat;
    QListView* lstUsers;
    QLabel* lblCount;
    QLineEdit* txtNick;
    QLabel* lblNick;
    QPushButton* cmdConnect;
    QPushButton* cmdDisconnect;
    QLabel* lblStatus;
    QLabel* lblNetworkStatusCaption; // Label7
    QListView* lstGames;
    QListView* lstVersion;
    QListView* lstCountry;
    QListView* lstPing;
    QListView* lstTime;
    QLabel* lblGamesCaption;   // Label1
    QLabel* lblVersionCaption; // Label6
    QLabel* lblPingCaption;    // Label5
    QLabel* lblCountryCaption; // Label4
    QPushButton* cmdHost;
    QPushButton* cmdJoin;
    QComboBox* cboCountry;
    QCheckBox* chkDisable;
    QLineEdit* txtGTA2folder;
    ClickableLabel* lblFolder;
    QLabel* lblGta2VersionCaption; // Label9
    QLabel* lblGTA2ver;
    QLabel* imgBanner; // Image1
    ClickableLabel* Image2;
    QLabel* picTrayIcon;          // Picture1
    QLabel* picTrayIconAlternate; // Picture2

    QAction* mnuFileExit;
    QAction* mnuSettingsGTA2EXE;
    QAction* mnuSettingsSettings;
    QAction* mnuHelpSkelmar;
    QAction* mnuHelpAbout;

    // The lobby's timers are the session's, the ageing the game list's, the icon's the tray
    // alerts', the hosting and joining ones their controllers'.
    QTimer* timerStatus;
    QTimer* timTimeout;
    QTimer* timerClearOldGames;
    QTimer* TimerHost;
    QTimer* timerFindHostWindow;
    QTimer* timerCloseHostedGame;
    QTimer* timerCheckLaunched;
    QTimer* timerSystray;
    QTimer* timerFlashIcon;

    // Window state.
    cRegistry registry;
    Gta2Install gta2;
    bool noExternalIp = true;
    // The address of the last host the lobby named (an announcement, a join); GTA2's network
    // settings are written for it.
    QString joinAddress;
    bool hosting = false;
    // The chat input's "/MSG " addressee: the word functions' shared position and word.
    qint16 parsePos = 0;
    QString parseWord;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildControls();
    void buildMenus();
    void drawPictures(); // the banner and the GTA2 Manager picture, sharp on this screen
    void wirePlay(); // run once by the constructor, after the lobby
    void runStartupSteps(const QString& commandLine);
    void joinFromCommandLine(const QString& commandLine);
    QString findGta2Folder();
    QString nickFromPlayerName();
    void showStoreNotices();
    void runCloseRequestSteps();
    void showChatLine(const QString& line);

    void txtGTA2folder_Change();
    void Image2_Click();
    void mnuSettingsSettings_Click();
    void mnuHelpSkelmar_Click();
    void mnuHelpAbout_Click();

    // The lobby (frmSkelmarLobby.cpp).
    void wireLobby(); // run once by the constructor
    void lobbyOpened();
    void connectTimedOut();
    void lobbyDisconnected();
    void connectionEnded(bool retrying);
    void userJoined(const QString& nick, const HostFacts& facts);
    void setNickLocked(bool locked);
    // Handlers of what the lobby server sent report a failure as the session reports a reply
    // it could not process.
    void trappedLobbyEvent(const std::function<void()>& handler);

    // The game list (frmSkelmarGames.cpp).
    void wireGameList(); // run once by the constructor
    void gameListed(const QString& nick, const Announcement& game, const HostFacts& facts);

    // The chat input (frmSkelmarChatInput.cpp).
    void wireChatInput();
    void txtNick_KeyPress(int& KeyAscii);

    // Tray alerts and layout (frmSkelmarTray.cpp, frmSkelmarLayout.cpp).
    void wireDesktop(); // run once by the constructor
    qreal layoutDpi() const;
    void setLayoutLimits();
    void fitChatArea();
    void sendToTray();

    Settings& settings_;
    Services services_;
    LobbySession* session_ = nullptr;
    class WindowPlay* play_ = nullptr;
    LobbyConnector* connector_ = nullptr;
    LobbyKeeper* keeper_ = nullptr;
    GameListModel* games_ = nullptr;
    GameListFeed* gameFeed_ = nullptr;
    UserListModel* users_ = nullptr;
    SystemNotificationArea* trayArea_ = nullptr;
    TrayAlerts* trayAlerts_ = nullptr;
    // The update notice and the settings dialog while they are open (they discard themselves
    // when closed).
    QPointer<frmUpdate> updateNotice_;
    QPointer<frmSettings> settingsDialog_;
    DesktopUrlOpener urlOpener_;
    ChatLog chat_;
    class ChatViewWriter* chatView_ = nullptr; // made with the first line
    int displayDepth_ = 0;
    bool closeStepsDone_ = false;
    bool shuttingDown_ = false;
    bool ended_ = false;
    bool joiningFromCommandLine_ = false;
};
