// The notification area and the attention signals, as the window meets them, and the chat
// view, which shows the core's chat as it grows.
#include "frmSkelmar.h"

#include "ChatViewWriter.h"
#include "desktop/TrayAlerts.h"

#include <QApplication>
#include <QPlainTextEdit>

void frmSkelmar::bindDesktop()
{
    TrayAlerts& alerts = core_.alerts();
    connect(&alerts, &TrayAlerts::restoreRequested, this, &frmSkelmar::Picture1_DblClick);
    connect(&alerts, &TrayAlerts::trayLost, this, &QWidget::showMinimized);
    connect(&alerts, &TrayAlerts::attentionWanted, this, [this] { QApplication::alert(this); });
    connect(&core_, &SkelmarCore::chatLineAdded, this, [this] {
        if (!chatView_)
            chatView_ = new ChatViewWriter(*txtChat, core_.chat(), this);
        chatView_->lineAdded();
    });
    // A command-line join that has done its work ends the program.
    connect(&core_, &SkelmarCore::endRequested, this, &frmSkelmar::shutdown);
    setLayoutLimits();
}

void frmSkelmar::Picture1_DblClick()
{
    showMaximized();
    raise();
    activateWindow();
}
