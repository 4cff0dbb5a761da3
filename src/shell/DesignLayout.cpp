/*
 * Holds the main window's design rectangles as a table of object name and twip rectangle, and
 * turns them into pixels for the screen at hand. rectOf and apply both walk the same table: rectOf
 * looks up one name, and apply moves each matching direct child of the client widget. Widgets must
 * already carry these object names when apply runs.
 */
#include "DesignLayout.h"

#include <QWidget>
#include <cmath>
#include <utility>

namespace design {

namespace {
// Keys are widget object names, not member names. A name that no child carries is skipped by
// apply, and rectOf returns the first entry with a matching name.
const std::pair<const char*, TwipRect> kRects[] = {
    {"Image1", {120, 0, 9510, 1110}},
    {"cmdConnect", {2400, 1200, 2895, 495}},
    {"cmdHost", {5520, 1200, 855, 495}},
    {"Label7", {6600, 1200, 1695, 255}},
    {"lblStatus", {6840, 1440, 1455, 255}},
    {"cmdDisconnect", {8280, 1200, 1215, 495}},
    {"Image2", {9720, 1200, 480, 480}},
    {"lblNick", {120, 1320, 375, 375}},
    {"txtNick", {720, 1320, 1215, 285}},
    {"Label9", {120, 1800, 1455, 255}},
    {"lblGTA2ver", {1560, 1800, 735, 255}},
    {"lblFolder", {2400, 1800, 1215, 255}},
    {"txtGTA2folder", {3720, 1800, 7695, 285}},
    {"chkDisable", {4080, 2040, 4815, 375}},
    {"Label1", {120, 2160, 735, 255}},
    {"Label6", {1800, 2160, 375, 255}},
    {"Label5", {2400, 2160, 495, 255}},
    {"Label4", {3000, 2160, 855, 255}},
    {"lblCount", {9720, 2160, 1575, 255}},
    {"lstGames", {120, 2520, 1695, 1380}},
    {"lstVersion", {1800, 2520, 615, 1380}},
    {"lstPing", {2400, 2520, 615, 1380}},
    {"lstCountry", {3000, 2520, 6615, 1380}},
    {"lstUsers", {9720, 2520, 1215, 3180}},
    {"txtChat", {120, 4080, 9495, 1575}},
    {"txtChatMsg", {120, 5760, 9495, 375}},
    {"cmdChat", {9720, 5760, 855, 375}},
    // Hidden controls: they need a place, not a visible one.
    {"Picture1", {0, 0, 540, 540}},
    {"Picture2", {0, 0, 540, 540}},
};
} // namespace

bool rectOf(const QString& controlName, TwipRect& out)
{
    for (const auto& [name, rect] : kRects) {
        if (controlName == QLatin1String(name)) {
            out = rect;
            return true;
        }
    }
    // On a miss `out` keeps whatever the caller had in it.
    return false;
}

// At 96 dpi, 2895 twips gives 2895 × 96 / 1440 = 193 pixels. lround sends halves away from zero.
int twipsToPixels(int twips, qreal dpi) { return int(std::lround(twips * dpi / 1440.0)); }

QRect toPixels(const TwipRect& r, qreal dpi)
{
    // Each of the four numbers is rounded on its own, so a right edge can land one pixel away from
    // the rounded sum of left and width.
    return QRect(twipsToPixels(r.left, dpi), twipsToPixels(r.top, dpi), twipsToPixels(r.width, dpi),
                 twipsToPixels(r.height, dpi));
}

void apply(QWidget* client, qreal dpi)
{
    for (const auto& [name, rect] : kRects) {
        // Only direct children are searched, so a grandchild with a listed name stays where it is.
        if (auto* w = client->findChild<QWidget*>(QLatin1String(name), Qt::FindDirectChildrenOnly))
            w->setGeometry(toPixels(rect, dpi));
    }
}

} // namespace design
