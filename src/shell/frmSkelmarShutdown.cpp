// Leaving the program: the close box, File > Exit, a termination signal and the end of a
// command-line join all arrive here, and each leaves GTA2's settings written and the lobby told.
#include "frmSkelmar.h"

#include "ui/frmSettings.h"

#include <QApplication>
#include <QCloseEvent>

void frmSkelmar::closeEvent(QCloseEvent* event)
{
    // A close asked for by the user is taken over: the window goes through shutdown like
    // every other way out. A close from shutdown's own unloading goes ahead.
    const bool fromUser = !shuttingDown_;
    if (fromUser)
        event->ignore();
    core_.closeRequested();
    if (fromUser)
        shutdown();
    else
        event->accept();
}

void frmSkelmar::closeOnRequest()
{
    core_.closeRequested();
    shutdown();
}

void frmSkelmar::shutdown()
{
    if (shuttingDown_)
        return;
    shuttingDown_ = true;
    core_.writeAtEnd();
    delete settingsDialog_.data();
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w != this && w->isVisible())
            w->close();
    }
    close();
    ended_ = true;
    if (endProcess)
        endProcess();
}
