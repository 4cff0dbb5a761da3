/*
 * Tests the settings dialog's OK path and its live editing. While the dialog is open, each control
 * writes straight into the shared Settings, and changes fire Settings::changed. OK writes every
 * value as text to the store in one fixed order, then closes and deletes the dialog and unloads
 * the settings, so the next opening reads back what was stored. Cancel, Escape or closing writes
 * nothing and brings back the stored values. A failed write shows one critical box and keeps the
 * dialog open so OK can be pressed again.
 */
#include "SettingsDialogFixture.h"
#include "support/IniFileWriter.h"

#include <QScopeGuard>
#include <QTemporaryDir>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <functional>

namespace {

using SettingsSave = SettingsDialogTest;

// Nation 244 is stored first so the dialog loads with a known country before the controls are
// changed.
TEST_F(SettingsSave, OkStoresEveryValueAsTextInItsOrder)
{
    storeNation(QStringLiteral("244"));
    frmSettings* f = openDialog();
    f->show();
    f->cboCountry->setCurrentIndex(79);
    f->cboLocation2->setCurrentIndex(12);
    f->chkUseProxy->setValue(1);
    f->txtProxyServer->setText(QStringLiteral("proxy.example"));
    f->txtProxyPort->setText(QStringLiteral("3128"));
    f->txtPing->setText(QStringLiteral("99"));
    f->chkFlash1->setValue(1);
    f->chkSound3->setValue(1);
    f->chkTime->setValue(0);

    f->cmdOK->click();

    // The store's write log gives the order of the writes, not just their final values. The
    // timestamp setting is written last.
    EXPECT_EQ(store->writeLog(),
              (QStringList{"Country", "ProxyEnable", "ProxyServer", "ProxyPort", "Location1", "Location2", "Ping", "Flash1",
                           "Flash2", "Flash3", "Sound1", "Sound2", "Sound3", "DisableKeys", "timestamp"}));
    // Location1 is stored as 79 only because it follows the country. Controls left untouched keep
    // the values they were loaded with. The timestamp value comes from chkTime, which was set to
    // 0.
    const std::pair<const char*, const char*> expected[] = {
        {"Country", "79"},   {"ProxyEnable", "1"}, {"ProxyServer", "proxy.example"}, {"ProxyPort", "3128"},
        {"Location1", "79"}, {"Location2", "12"},  {"Ping", "99"},                   {"Flash1", "1"},
        {"Flash2", "0"},     {"Flash3", "1"},      {"Sound1", "0"},                  {"Sound2", "0"},
        {"Sound3", "1"},     {"DisableKeys", "1"}, {"timestamp", "0"},
    };
    for (const auto& [name, text] : expected) {
        const QString n = QString::fromLatin1(name);
        EXPECT_EQ(storedSetting(n), std::optional<QString>(QString::fromLatin1(text))) << name;
        // Numbers and check states are stored with the plain string type as well, never as a
        // numeric registry type.
        EXPECT_EQ(store->get(hkey::LocalMachine, SettingsKey, n)->type, regtype::Sz) << name;
    }
    // After OK the country code is the hex of the stored index: 79 is 0x4F.
    EXPECT_EQ(settings->countryCode(), QStringLiteral("4F"));
    EXPECT_TRUE(dialogs.boxes.isEmpty());

    // Closed and discarded: the next opening shows the settings loaded from what was stored.
    EXPECT_FALSE(f->isVisible());
    // OK unloads the settings, so the next read loads them again from the store rather than from
    // the values that were edited.
    EXPECT_FALSE(settings->isLoaded());
    flushDeletes();
    // The QPointer has gone null, so the dialog deleted itself once the deferred delete events
    // were delivered.
    EXPECT_FALSE(dialog);
    frmSettings* again = openDialog();
    EXPECT_EQ(again->cboCountry->currentIndex(), 79);
    EXPECT_EQ(again->cboLocation2->currentIndex(), 12);
    EXPECT_EQ(again->txtProxyServer->text(), QStringLiteral("proxy.example"));
    EXPECT_EQ(again->txtPing->text(), QStringLiteral("99"));
    EXPECT_EQ(again->chkTime->value(), 0);
    EXPECT_EQ(again->chkSound3->value(), 1);
}

// Nation 999 matches no list entry, so the country box opens with no selection, index -1.
TEST_F(SettingsSave, NoCountryIsStoredAsMinusOne)
{
    storeNation(QStringLiteral("999"));
    frmSettings* f = openDialog();
    ASSERT_EQ(f->cboCountry->currentIndex(), -1);
    f->cmdOK->click();
    EXPECT_EQ(storedSetting(QStringLiteral("Country")), std::optional<QString>(QStringLiteral("-1")));
    EXPECT_EQ(storedSetting(QStringLiteral("Location1")), std::optional<QString>(QStringLiteral("-1")));
    // The freshly saved -1 shows as 16-bit hex, FFFF, until the settings load again.
    EXPECT_EQ(settings->countryCode(), QStringLiteral("FFFF"));

    // The next load of that value gives its 32-bit form.
    settings->ensureLoaded();
    EXPECT_EQ(settings->countryCode(), QStringLiteral("FFFFFFFF"));
}

// With fresh settings, both proxy fields are written as empty strings: they are present in the
// store, not missing, as nullopt would show.
TEST_F(SettingsSave, EmptyProxyPortIsStoredEmpty)
{
    openDialog()->cmdOK->click();
    EXPECT_EQ(storedSetting(QStringLiteral("ProxyPort")), std::optional<QString>(QString()));
    EXPECT_EQ(storedSetting(QStringLiteral("ProxyServer")), std::optional<QString>(QString()));
}

// A stored 2 loads as a partly checked box, and OK writes 2 back instead of turning it into 0 or
// 1.
TEST_F(SettingsSave, GreyedBoxKeepsItsNumber)
{
    storeSetting(QStringLiteral("Sound2"), QStringLiteral("2"));
    frmSettings* f = openDialog();
    EXPECT_EQ(f->chkSound2->checkState(), Qt::PartiallyChecked);
    f->cmdOK->click();
    EXPECT_EQ(storedSetting(QStringLiteral("Sound2")), std::optional<QString>(QStringLiteral("2")));
}

// Readers see the box as it is being edited; leaving without OK brings back what is stored.
TEST_F(SettingsSave, LeavingWithoutOkStoresNothing)
{
    // Each way of leaving runs on a new dialog within the same fixture, and SCOPED_TRACE names the
    // failing way.
    const std::pair<const char*, std::function<void(frmSettings*)>> ways[] = {
        {"Cancel", [](frmSettings* f) { f->cmdCancel->click(); }},
        {"Escape", [](frmSettings* f) { QTest::keyClick(f, Qt::Key_Escape); }},
        {"close", [](frmSettings* f) { f->close(); }},
    };
    for (const auto& [way, leave] : ways) {
        SCOPED_TRACE(way);
        frmSettings* f = openDialog();
        f->show();
        ASSERT_EQ(f->chkTime->value(), 1);
        ASSERT_TRUE(settings->timeStamps());
        // The click turns the time box from 1 to 0, and Settings sees it at once.
        f->chkTime->click();
        EXPECT_FALSE(settings->timeStamps()) << "the live value is the edited one";

        leave(f);
        EXPECT_FALSE(f->isVisible());
        flushDeletes();
        EXPECT_FALSE(dialog) << "the dialog discards itself";
        // An empty write log shows that none of the three ways touched the store.
        EXPECT_TRUE(store->writeLog().isEmpty());
        EXPECT_TRUE(settings->timeStamps()) << "the stored value is back";
    }
}

// While the dialog is open, every control is the live setting; the alerts and the connection
// read them from the settings.
TEST_F(SettingsSave, EveryControlIsTheLiveSetting)
{
    using Check = Settings::Check;
    storeNation(QStringLiteral("244"));
    frmSettings* f = openDialog();
    // The spy counts every change notice sent while the controls are being edited.
    QSignalSpy changed(settings.get(), &Settings::changed);

    f->cboCountry->setCurrentIndex(79);
    EXPECT_EQ(settings->countryIndex(), 79);
    EXPECT_EQ(settings->location1Index(), 79) << "the first location follows the country";
    f->cboLocation2->setCurrentIndex(12);
    EXPECT_EQ(settings->location2Index(), 12);
    f->txtPing->setText(QStringLiteral("99"));
    EXPECT_EQ(settings->pingText(), QStringLiteral("99"));
    f->txtPing->setText(QStringLiteral("x"));
    // Text that is not a number does not pass through; the setting falls back to 150 instead.
    EXPECT_EQ(settings->pingText(), QStringLiteral("150")) << "the box's default, not the letter";
    f->txtProxyServer->setText(QStringLiteral("proxy.example"));
    f->txtProxyPort->setText(QStringLiteral("3128"));
    EXPECT_EQ(settings->proxyServer(), QStringLiteral("proxy.example"));
    EXPECT_EQ(settings->proxyPortText(), QStringLiteral("3128"));
    // Each box is paired with the setting it edits, so one loop covers all nine boxes.
    const std::pair<SettingCheckBox*, Check> boxes[] = {
        {f->chkFlash1, Check::Flash1}, {f->chkFlash2, Check::Flash2},     {f->chkFlash3, Check::Flash3},
        {f->chkSound1, Check::Sound1}, {f->chkSound2, Check::Sound2},     {f->chkSound3, Check::Sound3},
        {f->chkUseProxy, Check::UseProxy}, {f->chkDisable, Check::DisableKeys}, {f->chkTime, Check::TimeStamps},
    };
    for (const auto& [box, which] : boxes) {
        const int before = settings->check(which);
        box->click();
        // The click must change the setting, and the setting must then equal the box's own value,
        // whichever way the click went.
        EXPECT_NE(settings->check(which), before) << box->objectName().toStdString();
        EXPECT_EQ(settings->check(which), box->value()) << box->objectName().toStdString();
    }
    // The test asks for at least this many notices, not exactly this many, so extra notices from
    // linked values do not fail it.
    EXPECT_GE(changed.count(), 9 + 7);
    EXPECT_TRUE(store->writeLog().isEmpty()) << "nothing is stored before OK";
}

// Only the write of Ping is made to fail, so the writes that come before it in the order still
// succeed.
TEST_F(SettingsSave, FailedWriteKeepsTheDialogAndSaysWhy)
{
    storeNation(QStringLiteral("244"));
    store->failWritesOf(QStringLiteral("Ping"));
    frmSettings* f = openDialog();
    f->show();
    f->txtPing->setText(QStringLiteral("99"));
    f->cmdOK->click();

    // Exactly one critical box is shown, naming the setting and its value and telling the user to
    // press OK again.
    ASSERT_EQ(dialogs.boxes.size(), 1);
    const RecordingDialogs::Box& box = dialogs.boxes.first();
    EXPECT_EQ(box.title, QStringLiteral("Skelmar"));
    EXPECT_EQ(box.icon, Dialogs::Icon::Critical);
    EXPECT_TRUE(box.text.contains(QStringLiteral("could not be saved"))) << box.text.toStdString();
    EXPECT_TRUE(box.text.contains(QStringLiteral("'Ping' to value: '99'"))) << box.text.toStdString();
    EXPECT_TRUE(box.text.contains(QStringLiteral("press OK again"))) << box.text.toStdString();

    // Nothing the user entered is lost, and what was written before the failure stays.
    flushDeletes();
    // The dialog is still alive after the deferred deletes, so a failed OK neither closes nor
    // deletes it.
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->txtPing->text(), QStringLiteral("99"));
    EXPECT_EQ(settings->pingText(), QStringLiteral("99")) << "the edit is still the live value";
    // Location2 comes before Ping in the write order, so it was stored before the failure.
    EXPECT_EQ(storedSetting(QStringLiteral("Location2")), std::optional<QString>(QStringLiteral("-1")));
    // The write that failed leaves nothing stored.
    EXPECT_FALSE(storedSetting(QStringLiteral("Ping")));
    // The country code still comes from the country loaded for nation 244, which was never
    // changed.
    EXPECT_EQ(settings->countryCode(), QStringLiteral("E1"));
}

// A read-only store makes the first write fail, so nothing at all reaches the log.
TEST_F(SettingsSave, OkAfterTheCauseIsGoneSavesEverything)
{
    store->setReadOnly(true);
    frmSettings* f = openDialog();
    f->txtPing->setText(QStringLiteral("99"));
    f->cmdOK->click();
    ASSERT_EQ(dialogs.boxes.size(), 1);
    EXPECT_TRUE(store->writeLog().isEmpty());
    // After the failure the settings stay loaded, so the edited values stay the live ones.
    EXPECT_TRUE(settings->isLoaded());

    // With the store writable again, the same dialog's OK saves everything and adds no second box.
    store->setReadOnly(false);
    f->cmdOK->click();
    EXPECT_EQ(dialogs.boxes.size(), 1);
    EXPECT_FALSE(settings->isLoaded());
    EXPECT_EQ(storedSetting(QStringLiteral("Ping")), std::optional<QString>(QStringLiteral("99")));
}

} // namespace

namespace {
// The router ports box starts checked, turning it off changes the setting at once, OK stores 0,
// and a new dialog reads it back unchecked.
TEST_F(SettingsSave, TheRouterPortsBoxIsStoredWhenChanged)
{
    frmSettings* f = openDialog();
    f->show();
    EXPECT_TRUE(f->chkOpenRouterPorts->isChecked()) << "on by default";
    f->chkOpenRouterPorts->setChecked(false);
    EXPECT_FALSE(settings->openRouterPorts()) << "the box is the live setting";
    f->cmdOK->click();
    EXPECT_EQ(storedSetting(QStringLiteral("OpenRouterPorts")), std::optional<QString>(QStringLiteral("0")));
    flushDeletes();
    EXPECT_FALSE(openDialog()->chkOpenRouterPorts->isChecked());
}

TEST_F(SettingsSave, TheReconnectBoxIsStoredAndSkelmarIniCanTurnItOff)
{
    // The fixture's iniHome is the Configuration home the dialog reads skelmar.ini from.
    ASSERT_TRUE(iniHome.isValid());
    frmSettings* f = openDialog();
    f->show();
    EXPECT_TRUE(f->chkReconnect->isChecked()) << "on by default";
    EXPECT_TRUE(f->chkReconnect->isEnabled());
    f->chkReconnect->setChecked(false);
    EXPECT_FALSE(settings->reconnect()) << "the box is the live setting";
    f->cmdOK->click();
    EXPECT_EQ(storedSetting(QStringLiteral("Reconnect")), std::optional<QString>(QStringLiteral("0")));
    flushDeletes();
    // A second dialog opens unchecked, showing that the stored 0 was read back; it is turned on
    // again and saved before the ini file is written.
    f = openDialog();
    EXPECT_FALSE(f->chkReconnect->isChecked());
    f->chkReconnect->setChecked(true);
    f->cmdOK->click();
    flushDeletes();

    // The file turns it off for this home: the box says so instead of offering a choice.
    ASSERT_TRUE(writeIniFile(iniHome.filePath(QStringLiteral("skelmar.ini")), "[lobby]\nreconnect = no\n"));
    // Once the ini file turns reconnect off, the box opens unchecked and disabled even though the
    // stored choice is on.
    f = openDialog();
    EXPECT_FALSE(f->chkReconnect->isChecked());
    EXPECT_FALSE(f->chkReconnect->isEnabled());
    EXPECT_EQ(f->chkReconnect->toolTip(), QStringLiteral("Turned off in skelmar.ini ([lobby] reconnect = no)"));
    // The stored choice stays on; the ini file only overrides what the box shows.
    EXPECT_TRUE(settings->reconnect()) << "what the user chose is kept for when the file allows it again";
}
} // namespace

namespace {
// Until chosen, the desktop-message box follows the desktop: on without a notification area,
// off with one; OK without touching it stores no choice, a change is stored and then holds
// whatever the desktop.
TEST_F(SettingsSave, TheDesktopNotificationsBoxFollowsTheTrayUntilChosen)
{
    // Each pass checks that the unchosen box follows the given tray answer, and that OK without
    // touching it stores no DesktopNotifications value.
    for (const bool tray : {false, true}) {
        SCOPED_TRACE(tray ? "with a notification area" : "without one");
        frmSettings* f = openDialog();
        // The tray check is replaced and Form_Load runs again so that the box is filled from the
        // new answer.
        f->notificationAreaAvailable = [tray] { return tray; };
        f->Form_Load();
        EXPECT_EQ(f->chkDesktopNotifications->isChecked(), !tray);
        f->cmdOK->click();
        flushDeletes();
        // nullopt means the value is missing, which is different from a stored "0".
        EXPECT_EQ(storedSetting(QStringLiteral("DesktopNotifications")), std::nullopt);
    }

    // Unchecking the box while it defaults to on, with no notification area, counts as a choice.
    frmSettings* f = openDialog();
    f->notificationAreaAvailable = [] { return false; };
    f->Form_Load();
    f->chkDesktopNotifications->setChecked(false);
    EXPECT_FALSE(settings->desktopNotifications(false)) << "the box is the live setting";
    f->cmdOK->click();
    flushDeletes();
    EXPECT_EQ(storedSetting(QStringLiteral("DesktopNotifications")), std::optional<QString>(QStringLiteral("0")));
    // Once a choice is stored, it holds whichever tray answer is passed in, true or false.
    EXPECT_FALSE(settings->desktopNotifications(false));
    EXPECT_FALSE(settings->desktopNotifications(true));
}
} // namespace
