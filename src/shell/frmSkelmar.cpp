/*
 * Builds the main window: its controls, their fonts and design positions, the menus, and the
 * bindings to the core and the play logic. The constructor's order matters. Controls and menus
 * must exist, with their object names, before the core gets its dialog owner and captions and
 * before the bind steps connect to them. Object names match the design table, so design::apply can
 * place controls by name. Dialogs opened from the window are held through guarded pointers and
 * deleted with it.
 */
#include "frmSkelmar.h"

#include "AppIcon.h"
#include "ClickableLabel.h"
#include "DesignLayout.h"
#include "gta2/Gta2Installation.h"
#include "ui/HelpViewer.h"
#include "ui/frmAbout.h"
#include "ui/frmSettings.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace {
// The arguments come first and the parent last, matching the usual Qt constructor shape. The
// parent owns the widget.
template <typename W, typename... Args>
W* make(QWidget* parent, const char* name, Args&&... args)
{
    auto* w = new W(std::forward<Args>(args)..., parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text)
{
    auto* l = make<QLabel>(parent, name, text);
    // Plain text keeps a caption from ever being read as rich text.
    l->setTextFormat(Qt::PlainText);
    return l;
}

QFont fixedPitchFont()
{
    // Fixedsys where the desktop has it, else the desktop's own fixed-pitch font.
    QFont f(QStringLiteral("Fixedsys"));
    f.setStyleHint(QFont::TypeWriter);
    // QFontInfo reports the font actually matched. If that font is not fixed pitch, the system's
    // fixed font is used instead, and either font ends up at 9 points.
    if (!QFontInfo(f).fixedPitch())
        f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPointSize(9);
    return f;
}

QFont dialogFont()
{
    QFont f(QStringLiteral("Tahoma"));
    // The matched family is compared case-insensitively. Any substitute falls back to the
    // application's font.
    if (QFontInfo(f).family().compare(QLatin1String("Tahoma"), Qt::CaseInsensitive) != 0)
        f = QGuiApplication::font();
    // The controls were sized for Tahoma at 8 points.
    f.setPointSize(8);
    return f;
}

} // namespace

frmSkelmar::frmSkelmar(SkelmarCore& core, QWidget* parent) : QMainWindow(parent), core_(core)
{
    setObjectName(QStringLiteral("frmSkelmar"));
    setWindowIcon(appIcon());
    // The exit status is read from the core when the window ends the process, not when this lambda
    // is made.
    endProcess = [this] { QCoreApplication::exit(core_.exitStatus()); };
    buildControls();
    buildMenus();
    // The window is handed to the core only after controls and menus exist, since the captions
    // passed next come from them.
    core_.setDialogOwner(this);
    // The captions are taken from the built menu path and button, so the core's messages quote
    // what the user sees.
    core_.setControlCaptions(gta2FolderMenuPath(), cmdConnect->text());
    bindLobby();
    bindGameList();
    bindChatInput();
    bindGta2();
    bindDesktop();
    bindPlay();
}

frmSkelmar::~frmSkelmar()
{
    // The core drops the window as dialog owner before any child is deleted.
    core_.setDialogOwner(nullptr);
    // The windows opened from this one are windows of their own; they go with it.
    delete settingsDialog_.data();
    delete about_.data();
    delete help_.data();
}

void frmSkelmar::buildControls()
{
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    setCentralWidget(client);

    txtChat = make<QPlainTextEdit>(client, "txtChat");
    txtChat->setReadOnly(true);
    // The always-on scroll bar keeps the wrap width from changing as the text grows past one
    // screen.
    txtChat->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtChat->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    txtChatMsg = make<QLineEdit>(client, "txtChatMsg");
    // The chat input takes at most 200 characters and the nick at most 9; the button starts
    // disabled.
    txtChatMsg->setMaxLength(200);
    cmdChat = make<QPushButton>(client, "cmdChat", QStringLiteral("&Send"));
    cmdChat->setEnabled(false);
    lstUsers = make<QListView>(client, "lstUsers");
    lblCount = makeLabel(client, "lblCount", QStringLiteral("0 players"));
    txtNick = make<QLineEdit>(client, "txtNick");
    txtNick->setMaxLength(9);
    lblNick = makeLabel(client, "lblNick", QStringLiteral("Nick:"));
    cmdConnect = make<QPushButton>(client, "cmdConnect", QStringLiteral("&Connect to Skelmar server"));
    cmdDisconnect = make<QPushButton>(client, "cmdDisconnect", QStringLiteral("&Disconnect"));
    cmdDisconnect->setEnabled(false);
    lblStatus = makeLabel(client, "lblStatus", QStringLiteral("Disconnected"));
    // The object name follows the design table entry "Label7", not the member name, so apply finds
    // it.
    lblNetworkStatusCaption = makeLabel(client, "Label7", QStringLiteral("Network status"));

    lstGames = make<QListView>(client, "lstGames");
    lstVersion = make<QListView>(client, "lstVersion");
    lstCountry = make<QListView>(client, "lstCountry");
    lstPing = make<QListView>(client, "lstPing");
    // lstTime and, further down, cmdJoin and cboCountry have no design entry, so apply leaves them
    // where they are; they are also hidden.
    lstTime = make<QListView>(client, "lstTime");
    // Only the game column takes clicks; the others show their row's release, ping and
    // country. They stay enabled so their text is drawn in the normal text colour, not the
    // disabled grey, but a click neither selects a row nor takes the focus.
    for (QListView* l : {lstVersion, lstCountry, lstPing, lstTime}) {
        l->setSelectionMode(QAbstractItemView::NoSelection);
        l->setFocusPolicy(Qt::NoFocus);
    }
    lstTime->hide();

    lblGamesCaption = makeLabel(client, "Label1", QStringLiteral("Games"));
    lblVersionCaption = makeLabel(client, "Label6", QStringLiteral("Ver."));
    lblVersionCaption->setToolTip(QStringLiteral("version of GTA2"));
    lblPingCaption = makeLabel(client, "Label5", QStringLiteral("Ping"));
    lblPingCaption->setToolTip(
        QStringLiteral("Round-trip time to the host in milliseconds, measured from this computer (- : no answer)"));
    lblCountryCaption = makeLabel(client, "Label4", QStringLiteral("Country"));

    cmdHost = make<QPushButton>(client, "cmdHost", QStringLiteral("&Host"));
    cmdHost->setEnabled(false);
    cmdJoin = make<QPushButton>(client, "cmdJoin", QStringLiteral("J&oin"));
    cmdJoin->hide();
    cboCountry = make<QComboBox>(client, "cboCountry");
    cboCountry->setMaxVisibleItems(20);
    cboCountry->hide();
    chkDisable = make<QCheckBox>(client, "chkDisable",
                                 QStringLiteral("Disable ALT-TAB,  left Windows key, right Windows key and F8"));
    txtGTA2folder = make<QLineEdit>(client, "txtGTA2folder");
    lblFolder = make<ClickableLabel>(client, "lblFolder", QStringLiteral("GTA2 folder:"));
    lblFolder->setTextFormat(Qt::PlainText);
    lblFolder->setCursor(Qt::PointingHandCursor);
    lblGta2VersionCaption = makeLabel(client, "Label9", QStringLiteral("GTA2 version:"));
    lblGTA2ver = makeLabel(client, "lblGTA2ver", QString());

    imgBanner = make<QLabel>(client, "Image1");
    imgBanner->setScaledContents(true);
    Image2 = make<ClickableLabel>(client, "Image2");
    Image2->setToolTip(QStringLiteral("GTA2 Manager ( change GTA2 settings )"));
    Image2->setCursor(Qt::PointingHandCursor);
    Image2->setScaledContents(true);
    // The hidden tray pictures still get design rectangles from the table.
    picTrayIcon = make<QLabel>(client, "Picture1");
    picTrayIcon->hide();
    picTrayIconAlternate = make<QLabel>(client, "Picture2");
    picTrayIconAlternate->hide();

    // Fonts are set before design::apply and the sizeHint calls, so the hints measure the final
    // fonts.
    const QFont fixed = fixedPitchFont();
    for (QWidget* w : std::initializer_list<QWidget*>{lstGames, lstVersion, lstPing, lstCountry, lstUsers, txtChat,
                                                      txtChatMsg, txtNick})
        w->setFont(fixed);
    const QFont tahoma = dialogFont();
    for (QWidget* w : std::initializer_list<QWidget*>{lstTime, lblCount, lblNick, lblStatus, lblNetworkStatusCaption,
                                                      lblGamesCaption, lblVersionCaption, lblPingCaption,
                                                      lblCountryCaption, lblFolder, lblGta2VersionCaption, lblGTA2ver, cmdChat,
                                                      cmdConnect, cmdDisconnect, cmdHost, cmdJoin, txtGTA2folder,
                                                      chkDisable})
        w->setFont(tahoma);

    // Before the window is shown it may have no screen; 96 dpi is then assumed.
    const qreal dpi = screen() ? screen()->logicalDotsPerInch() : 96.0;
    design::apply(client, dpi);
    // The check box has free room to its right: let its caption show whole when the desktop's
    // stand-in for Tahoma runs wider.
    chkDisable->resize(qMax(chkDisable->width(), chkDisable->sizeHint().width()), chkDisable->height());
    // The label grows to its hint but stops at the nick box. At 96 dpi, lblNick starts at 120
    // twips (8 px) and txtNick at 720 twips (48 px), so the cap is 40 px.
    lblNick->resize(qMin(qMax(lblNick->width(), lblNick->sizeHint().width()), txtNick->x() - lblNick->x()),
                    lblNick->height());
    // At 96 dpi this is 11580 × 96 / 1440 = 772 by 7110 × 96 / 1440 = 474 pixels.
    client->setMinimumSize(design::twipsToPixels(design::ClientWidth, dpi), design::twipsToPixels(design::ClientHeight, dpi));
    // The pictures are drawn after apply, because they are sized from the labels' design sizes.
    drawPictures();
    // The hidden alternate tray picture is drawn at 32 pixels with a ratio of 1.
    picTrayIconAlternate->setPixmap(appIconAlternatePixmap(32));

    connect(Image2, &ClickableLabel::clicked, this, &frmSkelmar::Image2_Click);
}

void frmSkelmar::drawPictures()
{
    // Drawn for the screen's pixels, not scaled up from the design size.
    const qreal ratio = devicePixelRatioF();
    imgBanner->setPixmap(bannerPixmap(imgBanner->size(), ratio));
    // Never smaller than 16 pixels. Image2's design width of 480 twips gives 32 pixels at 96 dpi.
    Image2->setPixmap(appIconAlternatePixmap(qMax(16, Image2->width()), ratio));
}

void frmSkelmar::buildMenus()
{
    QMenu* mnuFile = menuBar()->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuFileExit = mnuFile->addAction(QStringLiteral("E&xit"), this, &frmSkelmar::shutdown);
    mnuFileExit->setObjectName(QStringLiteral("mnuFileExit"));

    QMenu* mnuSettings = menuBar()->addMenu(QStringLiteral("&Tools"));
    mnuSettings->setObjectName(QStringLiteral("mnuSettings"));
    // The folder action calls the core's installation directly, not a window slot.
    mnuSettingsGTA2EXE = mnuSettings->addAction(QStringLiteral("&GTA2 folder"), &core_.gta2(), &Gta2Installation::chooseFolder);
    mnuSettingsGTA2EXE->setObjectName(QStringLiteral("mnuSettingsGTA2EXE"));
    mnuSettingsSettings = mnuSettings->addAction(QStringLiteral("&Settings"), this, &frmSkelmar::mnuSettingsSettings_Click);
    mnuSettingsSettings->setObjectName(QStringLiteral("mnuSettingsSettings"));

    QMenu* mnuHelp = menuBar()->addMenu(QStringLiteral("&Help"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    mnuHelpSkelmar = mnuHelp->addAction(QStringLiteral("Skelmar.&txt"), this, &frmSkelmar::mnuHelpSkelmar_Click);
    mnuHelpSkelmar->setObjectName(QStringLiteral("mnuHelpSkelmar"));
    // With a window context, F1 opens the help anywhere in this window but not in the dialogs
    // opened from it.
    mnuHelpSkelmar->setShortcut(QKeySequence(Qt::Key_F1));
    mnuHelpSkelmar->setShortcutContext(Qt::WindowShortcut);
    mnuHelpAbout = mnuHelp->addAction(QStringLiteral("&About"), this, &frmSkelmar::mnuHelpAbout_Click);
    mnuHelpAbout->setObjectName(QStringLiteral("mnuHelpAbout"));
}
