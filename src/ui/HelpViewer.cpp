/*
 * A read-only window for the help text, with a find bar below it that stays hidden until needed.
 * showText fills the window and brings it to the front. The Find shortcut opens the bar. The next
 * and previous shortcuts, the two buttons and Return in the find box all go to findNext, which
 * searches from the text cursor and wraps round once. Typing restarts the search at the current
 * match's start, and Escape or Close hides the bar and gives focus back to the text.
 */
#include "HelpViewer.h"

#include <QApplication>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTextCursor>
#include <QVBoxLayout>

void HelpViewer::showText(const QString& title, const QString& text)
{
    setWindowTitle(title);
    setText(text);
    show();
    raise();
    activateWindow();
}

HelpViewer::HelpViewer(QWidget* owner) : QWidget(owner, Qt::Window)
{
    setObjectName(QStringLiteral("HelpViewer"));
    // Closing the window deletes it along with its children.
    setAttribute(Qt::WA_DeleteOnClose);
    // Without an owner, the window takes the application's icon.
    setWindowIcon(owner ? owner->windowIcon() : QApplication::windowIcon());

    txtHelp = new QPlainTextEdit(this);
    txtHelp->setObjectName(QStringLiteral("txtHelp"));
    txtHelp->setReadOnly(true);
    // Read-only still lets the keyboard move a cursor, which is where a search goes on from.
    txtHelp->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // The help text lines things up with blanks.
    txtHelp->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

    fraFind = new QWidget(this);
    fraFind->setObjectName(QStringLiteral("fraFind"));
    auto* findLabel = new QLabel(QStringLiteral("F&ind:"), fraFind);
    txtFind = new QLineEdit(fraFind);
    txtFind->setObjectName(QStringLiteral("txtFind"));
    findLabel->setBuddy(txtFind);
    cmdFindNext = new QPushButton(QStringLiteral("&Next"), fraFind);
    cmdFindNext->setObjectName(QStringLiteral("cmdFindNext"));
    cmdFindPrevious = new QPushButton(QStringLiteral("&Previous"), fraFind);
    cmdFindPrevious->setObjectName(QStringLiteral("cmdFindPrevious"));
    cmdFindClose = new QPushButton(QStringLiteral("&Close"), fraFind);
    cmdFindClose->setObjectName(QStringLiteral("cmdFindClose"));
    lblFindStatus = new QLabel(fraFind);
    lblFindStatus->setObjectName(QStringLiteral("lblFindStatus"));
    // It repeats the words typed, which must show as typed.
    lblFindStatus->setTextFormat(Qt::PlainText);
    auto* findRow = new QHBoxLayout(fraFind);
    findRow->setContentsMargins(0, 0, 0, 0);
    findRow->addWidget(findLabel);
    findRow->addWidget(txtFind, 1);
    findRow->addWidget(cmdFindNext);
    findRow->addWidget(cmdFindPrevious);
    findRow->addWidget(lblFindStatus, 1);
    findRow->addWidget(cmdFindClose);
    // The bar stays hidden until a find shortcut opens it.
    fraFind->hide();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(txtHelp, 1);
    layout->addWidget(fraFind);
    resize(760, 560);

    connect(new QShortcut(QKeySequence::Find, this), &QShortcut::activated, this, &HelpViewer::openFindBar);
    // While the bar is hidden, the find-next key only opens it, so the words can be typed before
    // any search runs.
    connect(new QShortcut(QKeySequence::FindNext, this), &QShortcut::activated, this, [this] {
        if (fraFind->isHidden())
            openFindBar();
        else
            findNext();
    });
    // Like find-next above, but once the bar is open it searches backwards.
    connect(new QShortcut(QKeySequence::FindPrevious, this), &QShortcut::activated, this, [this] {
        if (fraFind->isHidden())
            openFindBar();
        else
            findNext(QTextDocument::FindBackward);
    });
    connect(cmdFindNext, &QPushButton::clicked, this, [this] { findNext(); });
    connect(cmdFindPrevious, &QPushButton::clicked, this, [this] { findNext(QTextDocument::FindBackward); });
    connect(cmdFindClose, &QPushButton::clicked, this, &HelpViewer::closeFindBar);
    connect(txtFind, &QLineEdit::textEdited, this, &HelpViewer::txtFind_Edited);
    // The filter below catches Return, Shift+Return and Escape in the find box before the line
    // edit handles them.
    txtFind->installEventFilter(this);
}

HelpViewer::~HelpViewer() = default;

void HelpViewer::setText(const QString& text)
{
    // New text resets the search: the cursor goes back to the top and an old status message is
    // cleared.
    txtHelp->setPlainText(text);
    txtHelp->moveCursor(QTextCursor::Start);
    lblFindStatus->clear();
}

void HelpViewer::openFindBar()
{
    fraFind->show();
    txtFind->setFocus(Qt::ShortcutFocusReason);
    // Selecting the old words lets the first keystroke replace them.
    txtFind->selectAll();
}

void HelpViewer::closeFindBar()
{
    fraFind->hide();
    lblFindStatus->clear();
    // Focus returns to the text, where the selection marks the last match.
    txtHelp->setFocus();
}

bool HelpViewer::findNext(QTextDocument::FindFlags direction)
{
    const QString words = txtFind->text();
    lblFindStatus->clear();
    // Empty words find nothing and leave the cursor where it was.
    if (words.isEmpty())
        return false;
    // find searches from the current cursor and selects the match, so repeated calls step from one
    // match to the next.
    if (txtHelp->find(words, direction))
        return true;
    // Round the end once: from the top going down, from the bottom going up.
    const QTextCursor before = txtHelp->textCursor();
    const bool backward = direction.testFlag(QTextDocument::FindBackward);
    // Example: searching down from the last match near the bottom finds nothing, so the cursor
    // jumps to the start; a match in the first line is then selected and the label says the search
    // continued from the top.
    txtHelp->moveCursor(backward ? QTextCursor::End : QTextCursor::Start);
    if (txtHelp->find(words, direction)) {
        lblFindStatus->setText(backward ? QStringLiteral("Continued from the end") : QStringLiteral("Continued from the top"));
        return true;
    }
    // A failed wrap restores the cursor and selection from before the search, so the view stays on
    // the last match.
    txtHelp->setTextCursor(before);
    // The label is plain text, so words such as <b> show exactly as typed.
    lblFindStatus->setText(QStringLiteral("\"%1\" was not found").arg(words));
    return false;
}

void HelpViewer::txtFind_Edited()
{
    // Typing narrows the current match: the search starts again where the match starts.
    QTextCursor cursor = txtHelp->textCursor();
    // Collapsing to the selection's start lets the longer words match in place first: with "he"
    // selected in "help", typing "l" selects "hel" there rather than jumping to the next one.
    cursor.setPosition(cursor.selectionStart());
    txtHelp->setTextCursor(cursor);
    if (txtFind->text().isEmpty())
        lblFindStatus->clear();
    else
        findNext();
}

bool HelpViewer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtFind && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Return searches down and Shift+Return searches up. Returning true keeps the key from the
        // line edit.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            findNext(key->modifiers().testFlag(Qt::ShiftModifier) ? QTextDocument::FindBackward
                                                                   : QTextDocument::FindFlags{});
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            closeFindBar();
            return true;
        }
    }
    // Every other key and every other watched object goes through unchanged.
    return QWidget::eventFilter(watched, event);
}
