#include "TrayIcon.h"

#include <QSystemTrayIcon>
#include <QTextDocument>

QString plainTextToolTip(const QString& text)
{
#ifdef Q_OS_WIN
    // The system's own tooltip is plain text already.
    return text;
#else
    if (!Qt::mightBeRichText(text))
        return text;
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
#endif
}

TrayIcon::TrayIcon(QObject* parent) : QObject(parent), icon_(new QSystemTrayIcon(this))
{
    icon_->setObjectName(QStringLiteral("trayIcon"));
    connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::DoubleClick)
            emit doubleClicked();
    });
}

TrayIcon::~TrayIcon() = default;

bool TrayIcon::desktopHasTray() { return QSystemTrayIcon::isSystemTrayAvailable(); }

void TrayIcon::setPictures(const QIcon& normal, const QIcon& alternate)
{
    normal_ = normal;
    alternate_ = alternate;
}

QString TrayIcon::shownToolTip() const { return icon_->toolTip(); }

void TrayIcon::add()
{
    trayIconRecord().icon = TrayPicture::Normal;
    if (up_)
        return;
    hand(TrayPicture::Normal);
    icon_->show();
    up_ = true;
    emit added();
}

void TrayIcon::showNormalPicture() { modify(TrayPicture::Normal); }

void TrayIcon::showAlternatePicture() { modify(TrayPicture::Alternate); }

void TrayIcon::modify(TrayPicture picture)
{
    trayIconRecord().icon = picture;
    if (up_)
        hand(picture);
}

void TrayIcon::remove()
{
    if (!up_)
        return;
    icon_->hide();
    up_ = false;
}

void TrayIcon::hand(TrayPicture picture)
{
    icon_->setIcon(picture == TrayPicture::Alternate ? alternate_ : normal_);
    icon_->setToolTip(plainTextToolTip(trayIconRecord().tip()));
    shown_ = picture;
}
