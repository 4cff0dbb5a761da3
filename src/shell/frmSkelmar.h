#pragma once
#include "gta2/Gta2Install.h"
#include "lobby/ChatLog.h"
#include "lobby/LineReader.h"
#include "lobby/LobbyLine.h"
#include "lobby/OrderedLineQueue.h"
#include "Services.h"
#include "common/ErrorReport.h"
#include "settings/cRegistry.h"

#include <QMainWindow>
#include <QPointer>
#include <QTcpSocket>
#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class GameListModel;
class UserListModel;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class ClickableLabel;
class Settings;
class TrayAlerts;
class frmSettings;

// The main window. It is the program: it owns every control, both sockets, the timers and the
// connection, game and installation state; the other modules are operations it calls.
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

    // Writes GTA2's settings, unloads every window and ends the process.
    void shutdown();
    // True once shutdown has run; the caller of the start-up must not enter the event loop.
    bool hasEnded() const { return ended_; }
    // What ending the process means; tests replace it to stay alive.
    std::function<void()> endProcess;

    const QString& chatText() const { return chat_.text(); }
    Settings& settings() const { return settings_; }
    const Services& services() const { return services_; }

    // Lobby connection and the bootstrap request (frmSkelmarLobby.cpp, frmSkelmarBootstrap.cpp).
    void cmdConnect_Click();
    void cmdDisconnect_Click();
    void startBootstrap();

    // Received lines and the chat input (frmSkelmarReader.cpp, frmSkelmarDispatch.cpp,
    // frmSkelmarChatInput.cpp).
    void processCommand();
    void cmdChat_Click();
    void lstUsers_DblClick();

    // The game list (frmSkelmarGames.cpp): five views of one model's columns; the model ages
    // its games on its own timer (timerClearOldGames).
    void timerClearOldGames_Timer();
    GameListModel& gameList() const { return *games_; }
    UserListModel& userList() const { return *users_; }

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

    // Controls, named as in the design.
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
    QLabel* Label7;
    QListView* lstGames;
    QListView* lstVersion;
    QListView* lstCountry;
    QListView* lstPing;
    QListView* lstTime;
    QLabel* Label1;
    QLabel* Label6;
    QLabel* Label5;
    QLabel* Label4;
    QPushButton* cmdHost;
    QPushButton* cmdJoin;
    QComboBox* cboCountry;
    QCheckBox* chkDisable;
    QLineEdit* txtGTA2folder;
    ClickableLabel* lblFolder;
    QLabel* Label9;
    QLabel* lblGTA2ver;
    QLabel* Image1;
    ClickableLabel* Image2;
    QLabel* Picture1;
    QLabel* Picture2;
    QTcpSocket* sockIRC;

    QAction* mnuFileExit;
    QAction* mnuSettingsGTA2EXE;
    QAction* mnuSettingsSettings;
    QAction* mnuHelpSkelmar;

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
    QString joinAddress;
    QString ownNick;
    QString channelName;
    QString channelKey;
    QString lobbyHost;
    QString lobbyPort;
    bool lobbyConnected = false;
    bool hosting = false;
    quintptr keyboardHook = 0;
    bool loginShown = false;
    QString bootstrapUrl;
    QString bootstrapHost;
    QString bootstrapPath;
    QString bootstrapReply;
    QString bootstrapBody;
    bool bootstrapDone = false;
    QString lineBuffer;
    QString pingText;
    QString parseLine;
    qint16 parsePos = 0;
    QString parseWord;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void buildMenus();
    void buildTimers();
    void runStartupSteps(const QString& commandLine);
    QString findGta2Folder();
    QString nickFromPlayerName();
    void showStoreNotices();
    void runCloseRequestSteps();
    void showChatLine(const QString& line);

    void txtGTA2folder_Change();
    void Image2_Click();
    void mnuSettingsSettings_Click();
    void mnuHelpSkelmar_Click();
    void timerStatus_Timer();

    // <lobby-connection: private declarations of the connection and bootstrap code go here>
    // Lobby connection (frmSkelmarLobby.cpp).
    void wireLobbyConnection(); // run once by the constructor
    void sockIRC_Connect();
    void sockIRC_Error(QAbstractSocket::SocketError error);
    void timTimeout_Timer();
    int lobbyStatusCode() const;
    void closeLobbySocket();
    void clearLobbyLists();
    void setNickLocked(bool locked);

    // The bootstrap request (frmSkelmarBootstrap.cpp).
    void wireBootstrap();
    void bootstrapReplied(const QByteArray& body);
    void bootstrapFailed(const struct BootstrapFailure& failure);
    void startLobbyConnection(quint16 port);

    class BootstrapRequest* bootstrapRequest_ = nullptr;
    // 8 (Closing) or 9 (Error) once sockIRC reported a close by the server or a failure: the
    // socket itself is back to unconnected by then, and the status timer must still see it.
    int lobbyTrouble_ = 0;

    // <lobby-dispatch: private declarations of the reader, dispatcher and chat input go here>

    // The game list (frmSkelmarGames.cpp).
    void wireGameList(); // run once by the constructor
    static bool announcementNeedsHostFacts(const LobbyLine& line);

    // Tray alerts and layout (frmSkelmarTray.cpp, frmSkelmarLayout.cpp).
    void wireDesktop(); // run once by the constructor
    qreal layoutDpi() const;
    void setLayoutLimits();
    void fitChatArea();
    void sendToTray();
    class SystemNotificationArea* trayArea_ = nullptr;
    TrayAlerts* trayAlerts_ = nullptr;

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Received data (frmSkelmarReader.cpp).
    void wireLobbyIntake(); // run once by the constructor
    void sockIRC_DataArrival();
    void forgetReceivedLines();

    // Dispatching (frmSkelmarDispatch.cpp).
    void admitLine(const QString& line);
    std::optional<HostQuestion> hostQuestionFor(const LobbyLine& line, const QString& rawLine) const;
    void fetchHostFacts(OrderedLineQueue::Ticket ticket, const QString& host, bool ping);
    void settleLine(OrderedLineQueue::Ticket ticket, const HostFacts& facts);
    void handleReadyLines();
    void handleLine(const QString& line, const HostFacts& facts);
    void actOnCommand(const LobbyLine& line, const QString& rawLine, const HostFacts& facts);
    void reportProcessingError(const AppError& error);
    void kickReceived(const LobbyLine& line);
    void privmsgReceived(const LobbyLine& line);
    void joinReceived(const LobbyLine& line, const HostFacts& facts);
    void quitReceived(const LobbyLine& line);
    void nickReceived(const LobbyLine& line);
    void partReceived(const LobbyLine& line);
    void namesReceived(const LobbyLine& line);
    void greetingEnded();
    void gameNoticeReceived(const LobbyLine& line, const HostFacts& facts);
    void joinAttentionSignal(const QString& nick);
    void whoReplyReceived(const QString& rawLine, const HostFacts& facts);

    // Chat input (frmSkelmarChatInput.cpp).
    void wireChatInput();
    void txtNick_KeyPress(int& KeyAscii);

    LineReader lobbyReader_;
    OrderedLineQueue lobbyLines_;
    GameListModel* games_ = nullptr;
    UserListModel* users_ = nullptr;
    quint64 lobbyCloses_ = 0; // counts closes of sockIRC, so a loop can see one happen under it
    bool readingLobby_ = false;
    bool handlingLines_ = false;
    // The receiver of everything the lobby intake listens to. Members die before the child
    // widgets and sockets do, so this goes first and nothing reaches the members above while
    // the window is taken down (a socket closing on deletion, a list clearing itself).
    QObject lobbyIntakeContext_;

    Settings& settings_;
    Services services_;
    // The update notice while it is open (it discards itself when closed).
    QPointer<class frmUpdate> updateNotice_;
    // The settings dialog while it is open (it discards itself when closed).
    QPointer<frmSettings> settingsDialog_;
    ChatLog chat_;
    int displayDepth_ = 0;
    bool closeStepsDone_ = false;
    bool shuttingDown_ = false;
    bool ended_ = false;
};
