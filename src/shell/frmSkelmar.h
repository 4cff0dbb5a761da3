#pragma once
#include "common/ErrorReport.h"
#include "core/SkelmarCore.h"
#include "ui/UrlOpener.h"

#include <QMainWindow>
#include <QPointer>
#include <functional>

class ClickableLabel;
class HelpViewer;
class InstanceChannel;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPlainTextEdit;
class QPushButton;
class frmAbout;
class frmSettings;
class frmUpdate;

// The main window: the controls, bound to the core. The core decides; a handler here passes
// on what the user did, and the controls show what the core and its parts say.
class frmSkelmar : public QMainWindow {
    Q_OBJECT
public:
    // The core is not owned and must outlive the window.
    explicit frmSkelmar(SkelmarCore& core, QWidget* parent = nullptr);
    ~frmSkelmar() override;

    SkelmarCore& core() const { return core_; }

    // The start-up after the single-instance check: the lists, the title and the core's own
    // start (GTA2, the nick, a command line); shown unless a command-line join runs.
    void Form_Load(const QString& commandLine);

    // The chat view's text, and the core's ways to add to it (kept here for the window's own
    // handlers).
    const QString& chatText() const { return core_.chat().text(); }
    void displaychat(const QString& Msg) { core_.say(Msg); }
    void send(const QString& Msg) { core_.send(Msg); }
    void reportError(const QString& text) { core_.reportError(text); }
    bool trapped(const QString& whatFailed, const std::function<void()>& handler,
                 ErrorWording wording = ErrorWording::Description, ErrorReach reach = ErrorReach::ChatAndLobby)
    {
        return core_.trapped(whatFailed, handler, wording, reach);
    }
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

    void cmdConnect_Click() { core_.connectToLobby(); }
    void cmdDisconnect_Click() { core_.disconnectFromLobby(); }
    void cmdChat_Click();
    void lstUsers_DblClick();
    void cmdHost_Click() { core_.host(); }
    void lstGames_DblClick();
    void chkDisable_Click();

    // Later starts in the same home (frmSkelmarInstance.cpp): they bring the window to the
    // front, or join the address they were given as the command line would.
    void listenToLaterStarts(InstanceChannel& channel);
    // Back from the notification area or the taskbar, raised and active.
    void bringToFront();
    void joinForLaterStart(const QString& address);

    // The icon's double-click: the window comes back maximized.
    void Picture1_DblClick();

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

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildControls();
    void buildMenus();
    void drawPictures(); // the banner and the GTA2 Manager picture, sharp on this screen
    void bindLobby();
    void bindGameList();
    void bindChatInput();
    void bindGta2();
    void bindPlay();
    void bindDesktop();
    void setNickLocked(bool locked);
    void txtNick_KeyPress(int& KeyAscii);

    void Image2_Click() { core_.openGta2Manager(); }
    void mnuSettingsSettings_Click();
    void mnuHelpSkelmar_Click();
    void mnuHelpAbout_Click();

    // Tray alerts and layout (frmSkelmarTray.cpp, frmSkelmarLayout.cpp).
    qreal layoutDpi() const;
    void setLayoutLimits();
    void fitChatArea();
    void sendToTray();

    SkelmarCore& core_;
    // The windows opened from this one while they are open (they discard themselves when
    // closed).
    QPointer<frmUpdate> updateNotice_;
    QPointer<frmSettings> settingsDialog_;
    QPointer<frmAbout> about_;
    QPointer<HelpViewer> help_;
    DesktopUrlOpener urlOpener_;
    class ChatViewWriter* chatView_ = nullptr; // made with the first line
    bool shuttingDown_ = false;
    bool ended_ = false;
};
