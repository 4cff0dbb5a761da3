// Start-up: what the window adds to the core's start (the country list, the icon, the title).
#include "frmSkelmar.h"

#include "settings/CountryTable.h"

#include <QComboBox>
#include <QLabel>

void frmSkelmar::Form_Load(const QString& commandLine)
{
    for (const QString& name : countryNames())
        cboCountry->addItem(name);
    picTrayIcon->setPixmap(windowIcon().pixmap(32));
    setWindowTitle(core_.title());
    core_.start(commandLine);
    if (!ended_ && !core_.joiningFromCommandLine())
        show();
}
