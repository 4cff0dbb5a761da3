// The chat input: the Send button (and Enter), the double click on the user list, and the
// key filter of the nick box.
#include "frmSkelmar.h"

#include "lobby/ChatInput.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>

namespace {
// Lets a window handler see another object's events before that object does; returning true
// swallows the event.
class EventHook : public QObject {
public:
    EventHook(QObject* watched, std::function<bool(QEvent*)> onEvent)
        : QObject(watched), onEvent_(std::move(onEvent))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override { return onEvent_(event); }

private:
    std::function<bool(QEvent*)> onEvent_;
};

// Keys that move the focus or edit without typing a character are not the filter's business,
// though some platforms give them a control character as their text.
bool typesCharacters(const QKeyEvent& key)
{
    switch (key.key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete:
        return false;
    default:
        return !key.text().isEmpty();
    }
}
} // namespace

void frmSkelmar::bindChatInput()
{
    connect(cmdChat, &QPushButton::clicked, this, &frmSkelmar::cmdChat_Click);
    // Enter does what the Send button does, and only when the button could be pressed.
    connect(txtChatMsg, &QLineEdit::returnPressed, this, [this] {
        if (core_.canChat())
            cmdChat_Click();
    });
    // A double click anywhere in the list counts, also where no user stands: the message is
    // then prepared with an empty name. It runs once the list has taken the click, so the row
    // clicked is the one chosen.
    new EventHook(lstUsers->viewport(), [this](QEvent* event) {
        if (event->type() == QEvent::MouseButtonDblClick)
            QMetaObject::invokeMethod(this, &frmSkelmar::lstUsers_DblClick, Qt::QueuedConnection);
        return false;
    });
    new EventHook(txtNick, [this](QEvent* event) {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!typesCharacters(*key))
            return false;
        for (const QChar c : key->text()) {
            int code = c.unicode();
            trapped(QStringLiteral("Nick error: "), [&] { txtNick_KeyPress(code); });
            if (code == 0)
                return true;
        }
        return false;
    });
}

void frmSkelmar::cmdChat_Click()
{
    if (!core_.sendChatInput(txtChatMsg->text()))
        return; // blanks only: nothing is sent and the input stays
    txtChatMsg->clear();
    txtChatMsg->setFocus();
}

void frmSkelmar::lstUsers_DblClick()
{
    const QModelIndexList selected = lstUsers->selectionModel()->selectedIndexes();
    const QString nick = selected.isEmpty() ? QString() : selected.first().data().toString();
    txtChatMsg->setText(QStringLiteral("/msg ") + nick + QLatin1Char(' '));
    txtChatMsg->setFocus();
    txtChatMsg->end(false);
}

void frmSkelmar::txtNick_KeyPress(int& KeyAscii)
{
    if (!nickKeyAccepted(char16_t(KeyAscii)))
        KeyAscii = 0;
}
