#include "AppIcon.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>

namespace {
// A picture of `size` device-independent pixels drawn with every pixel of a screen that has
// `ratio` pixels for each of them, so it stays sharp there.
QPixmap sharpPixmap(const QSize& size, qreal ratio)
{
    QPixmap pm(QSize(qMax(1, qRound(size.width() * ratio)), qMax(1, qRound(size.height() * ratio))));
    pm.setDevicePixelRatio(ratio);
    return pm;
}

QPixmap drawIcon(int size, const QColor& back, const QColor& fore, qreal ratio = 1.0)
{
    QPixmap pm = sharpPixmap(QSize(size, size), ratio);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(back);
    p.setPen(QPen(fore, qMax(1, size / 16)));
    p.drawRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), size / 5.0, size / 5.0);
    QFont f;
    f.setBold(true);
    f.setPixelSize(size * 11 / 16);
    p.setFont(f);
    p.setPen(fore);
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QStringLiteral("S"));
    return pm;
}
} // namespace

QPixmap appIconPixmap(int size) { return drawIcon(size, QColor(0xd0, 0x20, 0x20), Qt::white); }

QPixmap appIconAlternatePixmap(int size, qreal ratio)
{
    return drawIcon(size, QColor(0x30, 0x30, 0x30), QColor(0xff, 0xd0, 0x00), ratio);
}

QIcon appIcon()
{
    QIcon icon;
    // Up to four times the largest size a desktop shows, for screens of two pixels per point.
    for (int s : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(appIconPixmap(s));
    return icon;
}

QPixmap bannerPixmap(const QSize& size, qreal ratio)
{
    // The banner keeps its own colours whatever the desktop's theme: its text is drawn on its
    // own dark ground.
    const QSize logical = size.isEmpty() ? QSize(1, 1) : size;
    QPixmap pm = sharpPixmap(logical, ratio);
    const QRect r(QPoint(0, 0), logical);
    QPainter p(&pm);
    p.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient g(0, 0, r.width(), 0);
    g.setColorAt(0, QColor(0x10, 0x10, 0x10));
    g.setColorAt(1, QColor(0x80, 0x10, 0x10));
    p.fillRect(r, g);
    QFont f;
    f.setBold(true);
    f.setPixelSize(qMax(8, r.height() * 5 / 10));
    p.setFont(f);
    p.setPen(QColor(0xff, 0xd0, 0x00));
    p.drawText(r.adjusted(r.height() / 3, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Skelmar"));
    f.setBold(false);
    f.setPixelSize(qMax(6, r.height() / 5));
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(r.adjusted(0, 0, -r.height() / 3, 0), Qt::AlignVCenter | Qt::AlignRight,
               QStringLiteral("the GTA2 network game lobby"));
    return pm;
}
