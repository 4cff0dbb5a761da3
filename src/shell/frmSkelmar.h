#pragma once
#include "gta2/Gta2Install.h"
#include "lobby/ChatLog.h"
#include "settings/cRegistry.h"

#include <QMainWindow>
#include <QTcpSocket>
#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class ClickableLabel;

// The main window. It is the program: it owns every control, both sockets, the timers and the
// connection, game and installation state; the other modules are operations it calls.
class frmSkelmar : public QMainWindow {
    Q_OBJECT
public:
    explicit frmSkelmar(QWidget* parent = nullptr);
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

    // Controls, named as in the design.
    QPlainTextEdit* txtChat;
    QLineEdit* txtChatMsg;
    QPushButton* cmdChat;
    QListWidget* lstUsers;
    QLabel* lblCount;
    QLineEdit* txtNick;
    QLabel* lblNick;
    QPushButton* cmdConnect;
    QPushButton* cmdDisconnect;
    QLabel* lblStatus;
    QLabel* Label7;
    QListWidget* lstGames;
    QListWidget* lstVersion;
    QListWidget* lstCountry;
    QListWidget* lstPing;
    QListWidget* lstTime;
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
    QTcpSocket* wscHttp;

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

    // <lobby-dispatch: private declarations of the reader, dispatcher and chat input go here>

    ChatLog chat_;
    int displayDepth_ = 0;
    bool closeStepsDone_ = false;
    bool shuttingDown_ = false;
    bool ended_ = false;
};
