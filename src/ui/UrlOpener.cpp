/*
 * Gives the opener that windows use: the one set with install if there is one, otherwise a single
 * static opener backed by QDesktopServices.
 */
#include "UrlOpener.h"

#include <QDesktopServices>

namespace {
class DesktopUrlOpener : public UrlOpener {
public:
    bool open(const QUrl& url) override { return QDesktopServices::openUrl(url); }
};

DesktopUrlOpener& desktopOpener()
{
    static DesktopUrlOpener o;
    return o;
}

UrlOpener* installed = nullptr;
} // namespace

UrlOpener& UrlOpener::current() { return installed ? *installed : desktopOpener(); }

void UrlOpener::install(UrlOpener* o) { installed = o; }
