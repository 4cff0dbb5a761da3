#pragma once
#include <QIcon>
#include <QPixmap>

// The program's icon and its dimmed twin (shown for a moment while the tray icon blinks),
// drawn at run time so that no binary image has to ship with the sources.
QIcon appIcon();
QPixmap appIconPixmap(int size);
// `ratio` is the screen's pixels per device-independent pixel: the picture has that many
// more pixels and stays `size` large on screen.
QPixmap appIconAlternatePixmap(int size, qreal ratio = 1.0);
// The banner across the top of the main window.
QPixmap bannerPixmap(const QSize& size, qreal ratio = 1.0);
