#pragma once
#include "NotificationArea.h"
#include "TrayIconRecord.h"

#include <QObject>

// The program's icon in the notification area, driven like the platform's own icon calls: add,
// modify and delete, each with the icon's record as it stands, so the tooltip shown is always
// the record's. An add while the icon is up is refused (only the record's picture goes back to
// normal), a modify or delete while it is down does nothing. Where the desktop has no
// notification area the icon simply never appears.
class TrayIcon : public QObject {
    Q_OBJECT
public:
    // The area is not owned and must outlive the icon.
    explicit TrayIcon(NotificationArea& area, QObject* parent = nullptr);
    ~TrayIcon() override;

    TrayIconRecord& record() { return record_; }
    const TrayIconRecord& record() const { return record_; }

    void add();
    void showNormalPicture();
    void showAlternatePicture();
    void remove();

    bool isUp() const { return up_; }
    // What the area was last given.
    TrayPicture shownPicture() const { return shown_; }
    const QString& shownToolTip() const { return shownTip_; }

signals:
    // The icon went up (an add that was not refused).
    void added();
    // The user double-clicked the icon.
    void doubleClicked();

private:
    void modify(TrayPicture picture);
    void hand(TrayPicture picture);

    NotificationArea& area_;
    TrayIconRecord record_;
    bool up_ = false;
    TrayPicture shown_ = TrayPicture::Normal;
    QString shownTip_;
};
