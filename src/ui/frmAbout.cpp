/*
 * Builds the About dialog: a version caption, a freeware line with a donation link, a community
 * link, credits and a close button, all in a fixed-size layout. The two links are labels styled to
 * look like links. An event filter turns a left click released over a link, or Space, Return or
 * Enter while it has focus, into openLink with the matching address from the configuration.
 * openLink uses the injected Dialogs to report a missing address, or a desktop that could not open
 * it, and passes valid addresses to the injected UrlOpener.
 */
#include "frmAbout.h"

#include "BuildInfo.h"
#include "UrlOpener.h"
#include "platform/Dialogs.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>


namespace {
QLabel* plainLabel(const QString& name, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    // Some of these texts come from skelmar.ini: they show as written, never as markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Blue and underlined like a link in a browser, with the hand pointer; reachable with Tab too.
QLabel* linkLabel(const QString& name, const QString& text, QWidget* parent)
{
    QLabel* label = plainLabel(name, text, parent);
    label->setCursor(Qt::PointingHandCursor);
    // StrongFocus lets Tab and clicks focus the label, so the key presses the filter watches can
    // reach it.
    label->setFocusPolicy(Qt::StrongFocus);
    QFont font = label->font();
    font.setUnderline(true);
    label->setFont(font);
    QPalette blue = label->palette();
    // The text takes the parent's link colour, so it follows the theme.
    blue.setColor(QPalette::WindowText, parent->palette().color(QPalette::Link));
    label->setPalette(blue);
    return label;
}

QFrame* line(const QString& name, QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setFrameShape(QFrame::HLine);
    frame->setFrameShadow(QFrame::Sunken);
    return frame;
}
} // namespace

QString frmAbout::caption(int major, int minor, int revision)
{
    // Example: caption(1, 2, 3) gives a title beginning "v1.2.3", followed by the fixed suffix.
    return QStringLiteral("Skelmar v%1.%2.%3 - 19/02/2005").arg(major).arg(minor).arg(revision);
}

frmAbout::frmAbout(QWidget* owner, Dialogs& dialogs, UrlOpener& urls, Configuration configuration)
    : QDialog(owner), dialogs_(dialogs), configuration_(std::move(configuration)), urls_(urls)
{
    setObjectName(QStringLiteral("frmAbout"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(owner ? owner->windowIcon() : QApplication::windowIcon());
    setWindowTitle(caption(SKELMAR_VERSION_MAJOR, SKELMAR_VERSION_MINOR, SKELMAR_VERSION_PATCH));

    // The donation link finishes the sentence of the label before it.
    Label2 = plainLabel(QStringLiteral("Label2"), QStringLiteral("Skelmar is freeware.  "), this);
    lblDonate = linkLabel(QStringLiteral("lblDonate"), QStringLiteral("make a donation"), this);
    // The link shows the community domain in capitals; the address it opens comes from
    // communityUrl, not from this text.
    lblHyperlink = linkLabel(QStringLiteral("lblHyperlink"), configuration_.communityDomain().toUpper(), this);
    Line1 = line(QStringLiteral("Line1"), this);
    Label1 = plainLabel(QStringLiteral("Label1"), QStringLiteral("Banner picture by the Skelmar developers"), this);
    Label8 = plainLabel(QStringLiteral("Label8"), QStringLiteral("Program written by Brannoc"), this);
    Line2 = line(QStringLiteral("Line2"), this);
    cmdOK = new QPushButton(QStringLiteral("&Whatever"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    // As the default button, it handles Enter in the dialog, except when a focused link takes the
    // key first.
    cmdOK->setDefault(true);

    for (QLabel* link : {lblDonate, lblHyperlink})
        link->installEventFilter(this);
    connect(cmdOK, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);

    auto* freeware = new QHBoxLayout;
    freeware->setSpacing(0);
    freeware->addWidget(Label2);
    freeware->addWidget(lblDonate);
    freeware->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(freeware);
    layout->addWidget(lblHyperlink);
    layout->addWidget(Line1);
    layout->addWidget(Label1);
    layout->addWidget(Label8);
    layout->addWidget(Line2);
    layout->addLayout(buttons);
    // The dialog is sized exactly to its contents and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

frmAbout::~frmAbout() = default;

bool frmAbout::eventFilter(QObject* watched, QEvent* event)
{
    auto* label = qobject_cast<QLabel*>(watched);
    // Events for any other watched object pass straight on.
    if (label != lblDonate && label != lblHyperlink)
        return QDialog::eventFilter(watched, event);
    bool activated = false;
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // A click counts only when the left button is released inside the label, so pressing and
        // then dragging off cancels it.
        activated = mouse->button() == Qt::LeftButton && label->rect().contains(mouse->position().toPoint());
    } else if (event->type() == QEvent::KeyPress) {
        // Space, Return and Enter activate a focused link like a button.
        const int key = static_cast<QKeyEvent*>(event)->key();
        activated = key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
    }
    if (!activated)
        return QDialog::eventFilter(watched, event);
    if (label == lblDonate)
        lblDonate_Click();
    else
        lblHyperlink_Click();
    // Returning true consumes the event, so Enter does not also trigger the default button.
    return true;
}

void frmAbout::lblHyperlink_Click() { openLink(configuration_.communityUrl(), QStringLiteral("community_url")); }

void frmAbout::lblDonate_Click() { openLink(configuration_.donateUrl(), QStringLiteral("donate_url")); }

void frmAbout::cmdOK_Click() { close(); }

void frmAbout::openLink(const QString& address, const QString& setting)
{
    // fromUserInput also accepts an address without a scheme, adding http in front.
    const QUrl url = QUrl::fromUserInput(address.trimmed());
    // A blank or unparsable address names the ini setting to fill in, instead of trying to open
    // it.
    if (address.trimmed().isEmpty() || !url.isValid()) {
        dialogs_.message(this,
                                   QStringLiteral("This link has no web address. Set [links] %1 in skelmar.ini.")
                                       .arg(setting),
                                   QStringLiteral("Skelmar"));
        return;
    }
    // open returns false when the desktop could not open the address; the user is then shown the
    // address to open by hand.
    if (!urls_.open(url))
        dialogs_.message(this,
                                   QStringLiteral("No browser installed!\n\nOpen %1 in a web browser.")
                                       .arg(url.toString()),
                                   QStringLiteral("Skelmar"));
}
