#pragma once
#include "common/Configuration.h"

#include <QDialog>

class Dialogs;
class QFrame;
class UrlOpener;
class QLabel;
class QPushButton;

// Name, version and build date (in the title), the credits and the two web links. Opened
// modeless; closing discards it (its opener keeps one at a time).
class frmAbout : public QDialog {
    Q_OBJECT
public:
    // owner (the main window): the window goes with it and carries its icon. Messages go
    // through `dialogs`, links through `urls` (neither owned; both outlive it).
    frmAbout(QWidget* owner, Dialogs& dialogs, UrlOpener& urls, Configuration configuration);
    ~frmAbout() override;

    // "Skelmar v1.21.0 - 19/02/2005": the full version and the release's date. The date is the
    // one this line of releases has always shown, not the day of the build (--version says that).
    static QString caption(int major, int minor, int revision);

    QLabel* Label2;
    QLabel* lblDonate;
    QLabel* lblHyperlink;
    QLabel* Label1;
    QLabel* Label8;
    QFrame* Line1;
    QFrame* Line2;
    QPushButton* cmdOK;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void lblHyperlink_Click();
    void lblDonate_Click();
    void cmdOK_Click();
    // Opens a configured address; says so when it is not set or no browser takes it.
    void openLink(const QString& address, const QString& setting);

    Dialogs& dialogs_;
    Configuration configuration_;
    UrlOpener& urls_;
};
