// The controls and their arrangement; what they do is in frmSettings.cpp.
#include "frmSettings.h"

#include "platform/PortMapper.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// What is true of the key blocker where the program runs: on Windows a keyboard hook (which
// Windows 98 lacks), elsewhere key grabs on the X server that GTA2 under Wine draws on.
QString keyBlockerCaption()
{
#ifdef Q_OS_WIN
    return QStringLiteral("Disable annoying game interrupting keys while GTA2 is running ( doesn't work on Windows 98 )");
#else
    return QStringLiteral("Disable annoying game interrupting keys while GTA2 is running in Wine ( needs an X11 desktop )");
#endif
}

// Plain text keeps any angle brackets in the text from being read as rich text, and the object
// name lets findChild look the label up.
QLabel* plainLabel(const QString& text, const QString& name, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(name);
    return label;
}

// Names the widget and returns the same pointer with its own type, so creating, naming and storing
// into a typed member is one expression.
template <typename W>
W* named(W* widget, const QString& name)
{
    widget->setObjectName(name);
    return widget;
}

// All three country lists come from here, so they look and behave alike. AdjustToContents sizes
// each list to its longest entry, and the popup shows at most 20 rows before it scrolls.
QComboBox* countryList(const QString& name, QWidget* parent)
{
    // Not editable: the user can only pick one of the listed countries.
    auto* list = named(new QComboBox(parent), name);
    list->setEditable(false);
    list->setMaxVisibleItems(20);
    list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return list;
}

// An empty title, as the proxy group uses, draws the frame with no heading.
QGroupBox* group(const QString& title, const QString& name, QWidget* parent)
{
    return named(new QGroupBox(title, parent), name);
}

} // namespace

namespace {
// A port mapper is requested only to see whether the platform offers one; a null result hides the
// Hosting group.
bool routerPortsAvailable() { return createSystemPortMapper() != nullptr; }
} // namespace

// Fills every control member that the constructor connects right after this call, so it must run
// before any connect. Each control is parented to its group frame, and the frames are stacked in
// one column.
void frmSettings::buildLayout()
{
    setWindowTitle(QStringLiteral("Skelmar settings"));

    auto* fraCountry = group(QStringLiteral("Where in the world are you?"), QStringLiteral("fraCountry"), this);
    cboCountry = countryList(QStringLiteral("cboCountry"), fraCountry);
    auto* countryLayout = new QVBoxLayout(fraCountry);
    countryLayout->addWidget(cboCountry);

    // fraEvents is stored in a member while the other frames stay local, since only it is reached
    // again through the dialog.
    fraEvents = group(QStringLiteral("Events"), QStringLiteral("fraEvents"), this);
    cboLocation1 = countryList(QStringLiteral("cboLocation1"), fraEvents);
    cboLocation2 = countryList(QStringLiteral("cboLocation2"), fraEvents);
    chkSound1 = named(new SettingCheckBox(QStringLiteral("Sound"), fraEvents), QStringLiteral("chkSound1"));
    chkSound1->setToolTip(QStringLiteral("Sound is only played when Skelmar is minimized"));
    chkSound2 = named(new SettingCheckBox(QStringLiteral("Sound"), fraEvents), QStringLiteral("chkSound2"));
    chkSound3 = named(new SettingCheckBox(QStringLiteral("Sound"), fraEvents), QStringLiteral("chkSound3"));
    chkFlash1 = named(new SettingCheckBox(QStringLiteral("Flash icon"), fraEvents), QStringLiteral("chkFlash1"));
    chkFlash2 = named(new SettingCheckBox(QStringLiteral("Flash icon"), fraEvents), QStringLiteral("chkFlash2"));
    chkFlash3 = named(new SettingCheckBox(QStringLiteral("Flash icon"), fraEvents), QStringLiteral("chkFlash3"));
    txtPing = named(new QLineEdit(fraEvents), QStringLiteral("txtPing"));
    // At most three characters fit the ping field.
    txtPing->setMaxLength(3);
    // The width is four digit advances plus 12 pixels for the frame, one digit more than the field
    // holds, so three digits fit at the user's font size.
    txtPing->setFixedWidth(txtPing->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 12);

    auto* pingField = new QHBoxLayout;
    pingField->addWidget(txtPing);
    pingField->addWidget(plainLabel(QStringLiteral("ms"), QStringLiteral("lblMs"), fraEvents));
    pingField->addStretch();

    // One row per event: row 0 and row 1 hold the location lists, and row 2 holds the ping field.
    // Columns 2 and 3 hold that row's Sound and Flash boxes, matching the numbering 1 to 3.
    auto* events = new QGridLayout(fraEvents);
    events->addWidget(plainLabel(QStringLiteral("Player located in"), QStringLiteral("lblLocation1"), fraEvents), 0, 0);
    events->addWidget(cboLocation1, 0, 1);
    events->addWidget(chkSound1, 0, 2);
    events->addWidget(chkFlash1, 0, 3);
    events->addWidget(plainLabel(QStringLiteral("Player located in"), QStringLiteral("lblLocation2"), fraEvents), 1, 0);
    events->addWidget(cboLocation2, 1, 1);
    events->addWidget(chkSound2, 1, 2);
    events->addWidget(chkFlash2, 1, 3);
    events->addWidget(plainLabel(QStringLiteral("Ping < or equal to"), QStringLiteral("lblPing"), fraEvents), 2, 0);
    events->addLayout(pingField, 2, 1);
    events->addWidget(chkSound3, 2, 2);
    events->addWidget(chkFlash3, 2, 3);
    chkDesktopNotifications = named(new QCheckBox(QStringLiteral("Also show alerts as desktop notifications"), fraEvents),
                                    QStringLiteral("chkDesktopNotifications"));
    chkDesktopNotifications->setToolTip(
        QStringLiteral("Alerts also appear as messages of the desktop; a click on one brings Skelmar back"));
#ifdef Q_OS_WIN
    // Built without a notification service: the notification area is where alerts go.
    chkDesktopNotifications->hide();
#endif
    // Row 3 spans all four columns, so the long caption does not widen the label column.
    events->addWidget(chkDesktopNotifications, 3, 0, 1, 4);
    // Only column 1 grows, giving spare width to the lists and ping field while the Sound and
    // Flash columns keep their natural size.
    events->setColumnStretch(1, 1);

    auto* fraProxy = group(QString(), QStringLiteral("fraProxy"), this);
    chkUseProxy = named(new SettingCheckBox(QStringLiteral("Use proxy"), fraProxy), QStringLiteral("chkUseProxy"));
    txtProxyServer = named(new QLineEdit(fraProxy), QStringLiteral("txtProxyServer"));
    txtProxyPort = named(new QLineEdit(fraProxy), QStringLiteral("txtProxyPort"));
    // Five characters, with room for six digit advances, as with the ping field.
    txtProxyPort->setMaxLength(5);
    txtProxyPort->setFixedWidth(txtProxyPort->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 12);
    auto* proxy = new QGridLayout(fraProxy);
    // Use proxy spans both columns above the server and port rows.
    proxy->addWidget(chkUseProxy, 0, 0, 1, 2);
    proxy->addWidget(plainLabel(QStringLiteral("proxy server"), QStringLiteral("lblProxyServer"), fraProxy), 1, 0);
    proxy->addWidget(txtProxyServer, 1, 1);
    proxy->addWidget(plainLabel(QStringLiteral("proxy port"), QStringLiteral("lblProxyPort"), fraProxy), 2, 0);
    // Left alignment keeps the fixed-width port box at the start of the stretching column instead
    // of centring it.
    proxy->addWidget(txtProxyPort, 2, 1, Qt::AlignLeft);
    proxy->setColumnStretch(1, 1);

    // The group's title comes from keyBlockerCaption, so it states what holds on the platform this
    // was built for.
    auto* fraKeys = group(keyBlockerCaption(), QStringLiteral("fraKeys"), this);
    // The ampersand makes Alt+D toggle the box.
    chkDisable = named(
        new SettingCheckBox(QStringLiteral("&Disable ALT-TAB,  left Windows key, right Windows key and F8"), fraKeys),
        QStringLiteral("chkDisable"));
    auto* keys = new QVBoxLayout(fraKeys);
    keys->addWidget(chkDisable);

    auto* fraHosting = group(QStringLiteral("Hosting"), QStringLiteral("fraHosting"), this);
    chkOpenRouterPorts = named(new QCheckBox(QStringLiteral("Open GTA2's ports on my router while I host (UPnP)"),
                                             fraHosting),
                               QStringLiteral("chkOpenRouterPorts"));
    auto* hosting = new QVBoxLayout(fraHosting);
    hosting->addWidget(chkOpenRouterPorts);
    // A build without UPnP has nothing to offer here.
    fraHosting->setVisible(routerPortsAvailable());

    auto* fraLobby = group(QStringLiteral("Lobby"), QStringLiteral("fraLobby"), this);
    chkReconnect = named(new QCheckBox(QStringLiteral("Reconnect by itself when the connection is lost"), fraLobby),
                         QStringLiteral("chkReconnect"));
    auto* lobby = new QVBoxLayout(fraLobby);
    lobby->addWidget(chkReconnect);

    auto* fraDisplay = group(QStringLiteral("Display"), QStringLiteral("fraDisplay"), this);
    chkTime = named(new SettingCheckBox(QStringLiteral("Timestamp messages"), fraDisplay), QStringLiteral("chkTime"));
    auto* display = new QVBoxLayout(fraDisplay);
    display->addWidget(chkTime);

    cmdOK = named(new QPushButton(QStringLiteral("&OK"), this), QStringLiteral("cmdOK"));
    // Enter presses OK, which saves; Escape goes to reject and ends like Cancel.
    cmdOK->setDefault(true);
    cmdCancel = named(new QPushButton(QStringLiteral("&Cancel"), this), QStringLiteral("cmdCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);

    // Lobby comes before the key blocker and Hosting groups on the page, although it is built
    // after them.
    auto* page = new QVBoxLayout(this);
    page->addWidget(fraCountry);
    page->addWidget(fraEvents);
    page->addWidget(fraProxy);
    page->addWidget(fraLobby);
    page->addWidget(fraKeys);
    page->addWidget(fraHosting);
    page->addWidget(fraDisplay);
    page->addLayout(buttons);
    // The dialog takes exactly its layout's size hint, so the user cannot resize it. It shrinks
    // accordingly when the Hosting group or the notifications box is hidden.
    page->setSizeConstraint(QLayout::SetFixedSize);
}
