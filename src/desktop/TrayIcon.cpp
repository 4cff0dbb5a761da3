/*
 * Keeps the icon's record and mirrors it into the notification area. Add, modify and remove reach
 * the area only according to up_, and hand is the single place that passes a picture and the
 * record's current tooltip to the area, keeping both as what was last shown.
 */
#include "TrayIcon.h"

TrayIcon::TrayIcon(NotificationArea& area, QObject* parent) : QObject(parent), area_(area)
{
    connect(&area_, &NotificationArea::doubleClicked, this, &TrayIcon::doubleClicked);
}

TrayIcon::~TrayIcon() = default;

void TrayIcon::add()
{
    // The record's picture goes back to Normal even when the add is refused, but the area is not
    // told until a later modify.
    record_.icon = TrayPicture::Normal;
    if (up_)
        return;
    hand(TrayPicture::Normal);
    up_ = true;
    emit added();
}

void TrayIcon::showNormalPicture() { modify(TrayPicture::Normal); }

void TrayIcon::showAlternatePicture() { modify(TrayPicture::Alternate); }

void TrayIcon::modify(TrayPicture picture)
{
    record_.icon = picture;
    if (up_)
        hand(picture);
}

void TrayIcon::remove()
{
    if (!up_)
        return;
    area_.hide();
    up_ = false;
}

void TrayIcon::hand(TrayPicture picture)
{
    shown_ = picture;
    shownTip_ = record_.tip();
    area_.show(picture, shownTip_);
}
