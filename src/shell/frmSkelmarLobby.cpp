// The lobby as the window shows it: Connect and Disconnect, the nick box, the status line and
// the user list, bound to the core.
#include "frmSkelmar.h"

#include "lobby/LobbyConnector.h"
#include "lobby/LobbyKeeper.h"
#include "lobby/UserListModel.h"
#include "platform/Dialogs.h"
#include "ui/frmUpdate.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>

void frmSkelmar::bindLobby()
{
    UserListModel& users = core_.users();
    lstUsers->setModel(&users);
    lstUsers->setUniformItemSizes(true); // thousands of users: no per-row size checks
    lstUsers->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(&users, &UserListModel::countChanged, lblCount, [this](int count) { lblCount->setText(playerCountText(count)); });

    connect(cmdConnect, &QPushButton::clicked, this, &frmSkelmar::cmdConnect_Click);
    connect(cmdDisconnect, &QPushButton::clicked, this, &frmSkelmar::cmdDisconnect_Click);
    connect(&core_.keeper(), &LobbyKeeper::statusText, lblStatus, &QLabel::setText);
    connect(&core_, &SkelmarCore::connectEnabled, cmdConnect, &QWidget::setEnabled);
    connect(&core_, &SkelmarCore::disconnectEnabled, cmdDisconnect, &QWidget::setEnabled);
    connect(&core_, &SkelmarCore::hostEnabled, cmdHost, &QWidget::setEnabled);
    connect(&core_, &SkelmarCore::chatEnabled, cmdChat, &QWidget::setEnabled);
    connect(&core_, &SkelmarCore::nickLocked, this, &frmSkelmar::setNickLocked);
    connect(&core_.keeper(), &LobbyKeeper::connectionEnded, lblCount, [this] { lblCount->setText(playerCountText(0)); });
    // This release cannot play with the others any more: the notice says where to get another.
    connect(&core_.connector(), &LobbyConnector::updateRequired, this, [this] {
        if (!updateNotice_)
            updateNotice_ = new frmUpdate(core_.services().dialogs, core_.services().configuration, this);
        updateNotice_->show();
        updateNotice_->raise();
    });

    // The nick box mirrors the core's nick and edits it.
    connect(&core_, &SkelmarCore::nickChanged, txtNick, [this](const QString& nick) {
        if (txtNick->text() != nick)
            txtNick->setText(nick);
    });
    connect(txtNick, &QLineEdit::textChanged, &core_, &SkelmarCore::setNick);
}

void frmSkelmar::setNickLocked(bool locked)
{
    // The nick cannot change under a connection: the box turns to the colour of inactive
    // frames while it is locked, and back to the ordinary colour of text boxes after.
    QPalette p = txtNick->palette();
    p.setColor(QPalette::Base, locked ? palette().color(QPalette::Inactive, QPalette::Window)
                                      : QApplication::palette(txtNick).color(QPalette::Base));
    txtNick->setPalette(p);
    txtNick->setEnabled(!locked);
}
