#pragma once
#include "gta2/Gta2Install.h"
#include "lobby/ChatLog.h"
#include "lobby/LineReader.h"
#include "lobby/LobbyLine.h"
#include "lobby/OrderedLineQueue.h"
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
class frmSettings;

// The main window. It is the program: it owns every control, both sockets, the timers and the
// connection, game and installation state; the other modules are operations it calls.
class frmSkelmar : public QMainWindow {
    Q_OBJECT
public:
    // The settings are not owned and must outlive the window.
    explicit frmSkelmar(Settings& settings, QWidget* parent = nullptr);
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

    // <desktop-public: the tray icon, alerts and window layout (frmSkelmarTray.cpp, frmSkelmarLayout.cpp)>
    // The notification-area icon (frmSkelmarTray.cpp). The record's tooltip goes with every
    // add and modify.
    void addTrayIcon();
    void setTrayIconNormal();
    void setTrayIconAlternate();
    void removeTrayIcon();
    // The icon's left double-click: the window comes back maximized and the icon goes.
    void Picture1_DblClick();
    void timerSystray_Timer();
    // One blink: the alternate picture, and 50 ms later the normal one again.
    void timerFlashIcon_Timer();
    // While the window is minimized: the GTA2 voice at relativePath (below the GTA2 folder) if
    // wanted, blinking, and the text as the icon's tooltip. Does nothing otherwise.
    void trayAlert(bool soundWanted, const QString& relativePath, const QString& text);
    // The attention signals for a received game announcement (the watched countries, a close
    // host) and for a user joining the channel (a close joiner). countryIndex is empty when the
    // announcement's country code is no valid country. They read the settings dialog's
    // controls: a settings load that fails raises AppError for the caller's trap.
    void alertForAnnouncement(const QString& hostNick, std::optional<int> countryIndex, const QString& pingText);
    void alertForJoin(const QString& nick, const QString& pingText);
    class TrayIcon* trayIcon() const { return tray_; }
    // Whether the desktop has a notification area (asked at each minimize); tests replace it.
    // Without one the window minimizes to the taskbar and is never hidden.
    std::function<bool()> trayHostAvailable;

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
    bool inTray = false;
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

    // <desktop-private: private declarations of the tray icon, alerts and layout go here>
    // Tray icon, alerts and layout (frmSkelmarTray.cpp, frmSkelmarLayout.cpp).
    void wireDesktop(); // run once by the constructor
    void runBlinkStep(const std::function<void()>& step);
    struct AlertSettings alertSettings() const;
    qreal layoutDpi() const;
    void setLayoutLimits();
    void fitChatArea();
    void sendToTray();
    class TrayIcon* tray_ = nullptr;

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
    // The settings dialog while it is open (it discards itself when closed).
    QPointer<frmSettings> settingsDialog_;
    ChatLog chat_;
    int displayDepth_ = 0;
    bool closeStepsDone_ = false;
    bool shuttingDown_ = false;
    bool ended_ = false;
};
