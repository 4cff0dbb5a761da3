#pragma once
#include <QIcon>
#include <QPixmap>

// The program's icon and its dimmed twin (shown for a moment while the tray icon blinks),
// drawn at run time so that no binary image has to ship with the sources.
QIcon appIcon();
QPixmap appIconPixmap(int size);
QPixmap appIconAlternatePixmap(int size);
// The banner across the top of the main window.
QPixmap bannerPixmap(const QSize& size);
