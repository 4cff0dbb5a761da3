#pragma once
#include "common/Configuration.h"

#include <QDialog>

class Dialogs;
class QLabel;

// The notice shown instead of connecting when the bootstrap server says this release is out
// of date. Closing it discards it.
class frmUpdate : public QDialog {
    Q_OBJECT
public:
    // The notice goes with its owner (the main window) and carries its icon; the dialogs are
    // not owned and must outlive the notice.
    frmUpdate(Dialogs& dialogs, Configuration configuration, QWidget* owner = nullptr);
    ~frmUpdate() override;

    QLabel* lblText;
    QLabel* lblHyperlink;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void lblHyperlink_Click();
    // The width the window's title needs in a title bar.
    int titleBarWidth() const;

    Dialogs& dialogs_;
    Configuration configuration_;
};
