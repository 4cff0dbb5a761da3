#pragma once
#include "TrayIconRecord.h"

#include <QObject>
#include <QString>

// The desktop's notification area as the program's icon needs it: put the icon up (or change
// it) with one of its two pictures and a tooltip, take it down, and hear the user's double
// click on it. The desktop's own backend lives with the windows; tests give a recording one.
class NotificationArea : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Whether the desktop has a notification area at all (asked anew each time).
    virtual bool available() const = 0;
    // Shows the icon with the picture and the tooltip (plain text, shown as written).
    virtual void show(TrayPicture picture, const QString& toolTip) = 0;
    virtual void hide() = 0;

signals:
    // The user double-clicked the icon with the left button; other clicks mean nothing.
    void doubleClicked();
};
