// Playing from the window: the Host button, a double-click on a listed game and the key
// blocker's box, bound to the core's hosting, joining and blocker.
#include "frmSkelmar.h"

#include "desktop/KeyBlocker.h"
#include "play/JoiningController.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>

void frmSkelmar::bindPlay()
{
    connect(cmdHost, &QPushButton::clicked, this, &frmSkelmar::cmdHost_Click);
    connect(lstGames, &QListView::doubleClicked, this, &frmSkelmar::lstGames_DblClick);
    JoiningController& joining = core_.joining();
    connect(&joining, &JoiningController::gameListEnabled, lstGames, &QWidget::setEnabled);
    connect(&joining, &JoiningController::launched, txtChatMsg, [this] { txtChatMsg->setFocus(); });

    // The box follows the blocker whoever ticked it; a click by the user goes to the blocker.
    KeyBlocker& keys = core_.keyBlocker();
    connect(chkDisable, &QCheckBox::clicked, this, &frmSkelmar::chkDisable_Click);
    connect(&keys, &KeyBlocker::wantedChanged, chkDisable, &QCheckBox::setChecked);
    connect(&keys, &KeyBlocker::problemChanged, chkDisable, &QWidget::setToolTip);
    // Where nothing can be blocked (Wayland without Xwayland), the box says why instead of
    // offering a tick that does nothing.
    const QString unavailable = keys.unavailable();
    if (!unavailable.isEmpty()) {
        chkDisable->setEnabled(false);
        chkDisable->setToolTip(unavailable);
    }
}

void frmSkelmar::lstGames_DblClick()
{
    const QModelIndex current = lstGames->currentIndex();
    if (current.isValid())
        core_.joinListedGame(current.row());
}

void frmSkelmar::chkDisable_Click() { core_.setKeysBlocked(chkDisable->isChecked()); }
