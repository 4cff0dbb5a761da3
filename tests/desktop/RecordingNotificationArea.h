#pragma once
#include "desktop/NotificationArea.h"

#include <QStringList>

// A notification area that keeps what it is asked to show; the test says whether the desktop
// has one and plays the user's double click.
class RecordingNotificationArea : public NotificationArea {
public:
    bool available() const override { return hasTray; }
    void show(TrayPicture picture, const QString& toolTip) override
    {
        visible = true;
        shownPicture = picture;
        shownToolTip = toolTip;
        ++shows;
    }
    void hide() override { visible = false; }
    void doubleClick() { emit doubleClicked(); }

    bool hasTray = true;
    bool visible = false;
    TrayPicture shownPicture = TrayPicture::Normal;
    QString shownToolTip;
    int shows = 0;
};
