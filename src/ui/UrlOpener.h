#pragma once
#include <QUrl>

// Opens a web address in the desktop's browser. Windows with links go through this, so tests
// see which address would open and can play a desktop without a browser.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // False when the desktop could not open it (no browser set up).
    virtual bool open(const QUrl& url) = 0;
};

// The desktop's own browser.
class DesktopUrlOpener final : public UrlOpener {
public:
    bool open(const QUrl& url) override;
};
