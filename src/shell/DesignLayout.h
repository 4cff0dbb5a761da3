#pragma once
#include <QRect>
#include <QString>

class QWidget;

// The main window's controls where the window was designed, in twips (1/1440 inch).
struct TwipRect {
    int left, top, width, height;
};

namespace design {
constexpr int ClientWidth = 11580;
constexpr int ClientHeight = 7110;

// The design rectangle of a control by its name; false for a name without one.
bool rectOf(const QString& controlName, TwipRect& out);

// Twips to pixels at the given dots per inch, rounded.
int twipsToPixels(int twips, qreal dpi);
QRect toPixels(const TwipRect& r, qreal dpi);

// Places every named child of `client` at its design position.
void apply(QWidget* client, qreal dpi);
} // namespace design
