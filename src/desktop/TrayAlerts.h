#pragma once
#include "AlertRules.h"
#include "TrayIcon.h"
#include "WaveOutput.h"

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

class DesktopNotifications;
class NotificationArea;
class QTimer;
class Settings;
class WavePlayer;

// The attention signals of a minimized program. Minimized, the window lives as an icon in the
// notification area (when the desktop has one); for the events the user chose in the settings
// the icon blinks, one of GTA2's voices plays and the tooltip says what happened. A double
// click on the icon asks for the window back. Nothing signals while the window is up.
//
// The window tells it when it is minimized and restored; the lobby's events come in through
// one call per alert rule. It owns the icon, the blink (timerFlashIcon), the re-adding of an
// icon the tray host lost (timerSystray) and the player of the voices.
class TrayAlerts : public QObject {
    Q_OBJECT
public:
    // How long the alternate picture stays up in each blink.
    static constexpr int BlinkMs = 50;

    // The settings and the area are not owned and must outlive the alerts. `sound` plays the
    // voices (makeSystemWaveOutput gives the desktop's own).
    TrayAlerts(Settings& settings, NotificationArea& area, std::unique_ptr<WaveOutput> sound, QObject* parent = nullptr);
    ~TrayAlerts() override;

    // Where the voices are: the GTA2 folder as it is when an alert plays.
    void setGta2FolderSource(std::function<QString()> folder);
    // The icon's tooltip until the first alert (the window's caption).
    void setToolTip(const QString& text);
    // Whether the desktop has a notification area; tests replace it.
    std::function<bool()> trayHostAvailable;
    // The desktop's notification service, where it has one (not owned; nullptr: none). Every
    // alert also goes there when the settings say so, with the tooltip's text; a click on the
    // message brings the window back like a double click on the icon.
    void setDesktopNotifications(DesktopNotifications* notifications);
    // The summary line of those messages.
    static inline const QString NotificationSummary = QStringLiteral("Skelmar");

    // The window became minimized. Unless the icon already stands for it, the icon goes up
    // when the desktop has a notification area; returns true when the window is to hide
    // itself behind the icon (without one it stays on the taskbar, where alerts still reach
    // the user).
    bool windowMinimized();
    // The window is back. Coming back from the taskbar ends the blinking, as a double click on
    // the icon would.
    void windowRestored();
    bool isMinimized() const { return minimized_; }
    bool inTray() const { return inTray_; }

    // Rules 1-3: a received game announcement (a watched country, a close host). countryIndex
    // is empty when the announcement's country is no valid one. The settings may load here: a
    // stored value they cannot use raises AppError to the caller.
    void announcementAlert(const QString& hostNick, std::optional<int> countryIndex, std::optional<int> pingMs);
    // Rule 4: a user joining the channel within the ping threshold, not the user.
    void joinAlert(const QString& nick, const QString& ownNick, std::optional<int> pingMs);
    // The steps every alert shares, while the window is minimized: the voice at relativePath
    // below the GTA2 folder if wanted, the blinking, and the tooltip.
    void trayAlert(bool soundWanted, const QString& relativePath, const QString& text);

    // The program ends: the icon goes.
    void removeIcon();

    // One blink: the alternate picture, and BlinkMs later the normal one again.
    void timerFlashIcon_Timer();
    // Puts the icon back every 30 seconds while the window is in the tray; brings the window
    // back to the taskbar when the notification area has gone.
    void timerSystray_Timer();

    TrayIcon& icon() { return icon_; }
    WavePlayer& player() { return *player_; }
    QTimer* timerSystray() const { return timerSystray_; }
    QTimer* timerFlashIcon() const { return timerFlashIcon_; }

signals:
    // The user double-clicked the icon: the window is to come back, maximized.
    void restoreRequested();
    // The notification area went away while the window was hidden behind the icon: the window
    // is to come back to the taskbar, minimized.
    void trayLost();
    // An alert while the window is minimized on the taskbar: its taskbar entry is to ask for
    // attention.
    void attentionWanted();
    // Alerts were to go to the desktop's notification service and could not: the text says
    // why and what the user can do (once per run).
    void notificationsUnavailable(const QString& message);

private:
    void iconDoubleClicked();
    bool notificationsWanted() const;
    AlertSettings alertSettings() const;

    Settings& settings_;
    TrayIcon icon_;
    std::unique_ptr<WavePlayer> player_;
    QTimer* timerSystray_;
    QTimer* timerFlashIcon_;
    std::function<QString()> gta2Folder_;
    DesktopNotifications* notifications_ = nullptr;
    bool minimized_ = false;
    bool inTray_ = false;
};
