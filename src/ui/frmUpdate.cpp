/*
 * A notice dialog with a one-line prompt and the community domain shown as an underlined label in
 * the link colour. A left-button release inside that label opens the community address in the
 * browser. If no browser takes the address, the dialog reports it through Dialogs. The dialog
 * deletes itself when closed. Its fixed size is never narrower than its title needs in a title
 * bar.
 */
#include "frmUpdate.h"

#include "platform/Dialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QStyle>
#include <QLabel>
#include <QMouseEvent>
#include <QUrl>
#include <QVBoxLayout>

frmUpdate::frmUpdate(Dialogs& dialogs, Configuration configuration, QWidget* owner)
    : QDialog(owner), dialogs_(dialogs), configuration_(std::move(configuration))
{
    setObjectName(QStringLiteral("frmUpdate"));
    // Closing frees the dialog, so whoever opened it must not keep its pointer after it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("This version of Skelmar is obsolete"));
    if (owner)
        setWindowIcon(owner->windowIcon());

    lblText = new QLabel(QStringLiteral("Download an updated version from:"), this);
    lblText->setObjectName(QStringLiteral("lblText"));
    lblText->setTextFormat(Qt::PlainText);

    // The upper-cased domain is only what is shown; the address actually opened is communityUrl().
    lblHyperlink = new QLabel(configuration_.communityDomain().toUpper(), this);
    lblHyperlink->setObjectName(QStringLiteral("lblHyperlink"));
    lblHyperlink->setTextFormat(Qt::PlainText);
    lblHyperlink->setCursor(Qt::PointingHandCursor);
    QFont link = lblHyperlink->font();
    link.setUnderline(true);
    lblHyperlink->setFont(link);
    QPalette blue = lblHyperlink->palette();
    // The dialog's link colour becomes the label's text colour, so the label looks like a
    // hyperlink in the current palette.
    blue.setColor(QPalette::WindowText, palette().color(QPalette::Link));
    lblHyperlink->setPalette(blue);
    // A QLabel does not react to clicks by itself; this filter receives the label's mouse events
    // and turns a release into a click.
    lblHyperlink->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblText);
    layout->addWidget(lblHyperlink);
    // The window's size comes from its contents, which are narrower than its title: without a
    // floor the title bar would cut the title short.
    layout->addStrut(titleBarWidth());
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

frmUpdate::~frmUpdate() = default;

int frmUpdate::titleBarWidth() const
{
    // The title in the title bar's font, plus room for the window's icon and its buttons.
    const QFontMetrics title(QApplication::font("QMdiSubWindowTitleBar"));
    const int icon = style()->pixelMetric(QStyle::PM_TitleBarHeight);
    // Four slots, each the larger of the style's title bar height and the text height plus 8. For
    // example, a title bar of 20 and text 16 high give 4 * 24 = 96 pixels beyond the title text.
    return title.horizontalAdvance(windowTitle()) + 4 * qMax(icon, title.height() + 8);
}

bool frmUpdate::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lblHyperlink && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Only a release still inside the label counts, so pressing, dragging off and releasing
        // does nothing, as with a button.
        if (mouse->button() == Qt::LeftButton && lblHyperlink->rect().contains(mouse->position().toPoint())) {
            lblHyperlink_Click();
            // Returning true consumes the release, so the label never sees it.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmUpdate::lblHyperlink_Click()
{
    // openUrl returns false when no handler accepts the address, and only then is the message
    // shown.
    if (!QDesktopServices::openUrl(QUrl(configuration_.communityUrl())))
        dialogs_.message(this,
                                   QStringLiteral("No browser installed!\n\nOpen %1 in a web browser to download "
                                                  "the new version.")
                                       .arg(configuration_.communityUrl()),
                                   QStringLiteral("Skelmar"));
}
