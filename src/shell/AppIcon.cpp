#include "AppIcon.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>

namespace {
QPixmap drawIcon(int size, const QColor& back, const QColor& fore)
{
    QPixmap pm(size, size);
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

QPixmap appIconAlternatePixmap(int size) { return drawIcon(size, QColor(0x30, 0x30, 0x30), QColor(0xff, 0xd0, 0x00)); }

QIcon appIcon()
{
    QIcon icon;
    for (int s : {16, 24, 32, 48, 64})
        icon.addPixmap(appIconPixmap(s));
    return icon;
}

QPixmap bannerPixmap(const QSize& size)
{
    QPixmap pm(size.isEmpty() ? QSize(1, 1) : size);
    QPainter p(&pm);
    QLinearGradient g(0, 0, pm.width(), 0);
    g.setColorAt(0, QColor(0x10, 0x10, 0x10));
    g.setColorAt(1, QColor(0x80, 0x10, 0x10));
    p.fillRect(pm.rect(), g);
    QFont f;
    f.setBold(true);
    f.setPixelSize(qMax(8, pm.height() * 5 / 10));
    p.setFont(f);
    p.setPen(QColor(0xff, 0xd0, 0x00));
    p.drawText(pm.rect().adjusted(pm.height() / 3, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Skelmar"));
    f.setBold(false);
    f.setPixelSize(qMax(6, pm.height() / 5));
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(pm.rect().adjusted(0, 0, -pm.height() / 3, 0), Qt::AlignVCenter | Qt::AlignRight,
               QStringLiteral("the GTA2 network game lobby"));
    return pm;
}
