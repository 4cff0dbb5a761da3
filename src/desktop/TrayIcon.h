#pragma once
#include "TrayIconRecord.h"

#include <QIcon>
#include <QObject>

class QSystemTrayIcon;

// The program's icon in the desktop's notification area, driven like the platform's own icon
// calls: add, modify and delete, each with the program-wide record (trayIconRecord()) as it
// stands, so the tooltip shown is always the record's. An add while the icon is up is refused
// (only the record's picture goes back to normal), a modify or delete while it is down does
// nothing. Where the desktop has no notification area the icon simply never appears.
class TrayIcon : public QObject {
    Q_OBJECT
public:
    explicit TrayIcon(QObject* parent = nullptr);
    ~TrayIcon() override;

    void setPictures(const QIcon& normal, const QIcon& alternate);

    void add();
    void showNormalPicture();
    void showAlternatePicture();
    void remove();

    bool isUp() const { return up_; }
    // What the platform was last given.
    TrayPicture shownPicture() const { return shown_; }
    QString shownToolTip() const;
    QSystemTrayIcon* platformIcon() const { return icon_; }

    // Whether the desktop has a notification area to put the icon in.
    static bool desktopHasTray();

signals:
    // The icon went up (an add that was not refused).
    void added();
    // The user double-clicked the icon with the left button; other clicks mean nothing.
    void doubleClicked();

private:
    void modify(TrayPicture picture);
    void hand(TrayPicture picture);

    QSystemTrayIcon* icon_;
    QIcon normal_;
    QIcon alternate_;
    bool up_ = false;
    TrayPicture shown_ = TrayPicture::Normal;
};

// The tooltip as handed to the platform. Tooltips are read as rich text when they look like
// it, and the text holds nicks from the lobby: such a text is escaped so it shows as written.
QString plainTextToolTip(const QString& text);
