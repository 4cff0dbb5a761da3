/*
 * Drives the settings dialog through its buttons and keys against a recording store and checks
 * what reaches the store. OK writes every value as Sz text in a fixed order, then closes the
 * dialog and discards it. flushDeletes() lets the next frmSettings::instance() build a fresh
 * dialog loaded from the store. Leaving without OK writes nothing. A failed write keeps the dialog
 * open with the user's input, shows one message box, and lets a later OK retry the whole save.
 */
#include "SettingsTestFixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>

namespace {

using SettingsSave = SettingsTest;

TEST_F(SettingsSave, OkStoresEveryValueAsTextInItsOrder)
{
    storeNation(QStringLiteral("244"));
    frmSettings* f = frmSettings::instance();
    f->show();
    // Index 79 is checked below as "79" in the store and as "4F" in countryCode(), which is 79 in
    // hex.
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

    // The whole order of writes is compared, not only the final contents of the store.
    EXPECT_EQ(store->writeLog(),
              (QStringList{"Country", "ProxyEnable", "ProxyServer", "ProxyPort", "Location1", "Location2", "Ping", "Flash1",
                           "Flash2", "Flash3", "Sound1", "Sound2", "Sound3", "DisableKeys", "timestamp"}));
    // Boxes the test never touched are stored with the values the dialog loaded, each as decimal
    // text.
    const std::pair<const char*, const char*> expected[] = {
        {"Country", "79"},   {"ProxyEnable", "1"}, {"ProxyServer", "proxy.example"}, {"ProxyPort", "3128"},
        {"Location1", "79"}, {"Location2", "12"},  {"Ping", "99"},                   {"Flash1", "1"},
        {"Flash2", "0"},     {"Flash3", "1"},      {"Sound1", "0"},                  {"Sound2", "0"},
        {"Sound3", "1"},     {"DisableKeys", "1"}, {"timestamp", "0"},
    };
    for (const auto& [name, text] : expected) {
        const QString n = QString::fromLatin1(name);
        EXPECT_EQ(storedSetting(n), std::optional<QString>(QString::fromLatin1(text))) << name;
        EXPECT_EQ(store->get(hkey::LocalMachine, SettingsKey, n)->type, regtype::Sz) << name;
    }
    EXPECT_EQ(countryCode(), QStringLiteral("4F"));
    EXPECT_TRUE(dialogs.boxes.isEmpty());

    // Closed and discarded: the next touch is a fresh instance loaded from what was stored.
    EXPECT_FALSE(f->isVisible());
    EXPECT_FALSE(frmSettings::isLoaded());
    // Runs the pending deleteLater() of the closed dialog, so instance() must build a new one from
    // the store.
    flushDeletes();
    frmSettings* again = frmSettings::instance();
    EXPECT_EQ(again->cboCountry->currentIndex(), 79);
    EXPECT_EQ(again->cboLocation2->currentIndex(), 12);
    EXPECT_EQ(again->txtProxyServer->text(), QStringLiteral("proxy.example"));
    EXPECT_EQ(again->txtPing->text(), QStringLiteral("99"));
    EXPECT_EQ(again->chkTime->value(), 0);
    EXPECT_EQ(again->chkSound3->value(), 1);
}

TEST_F(SettingsSave, NoCountryIsStoredAsMinusOne)
{
    // A nation with no entry in the list leaves the combo at -1, and that -1 is stored as text.
    storeNation(QStringLiteral("999"));
    frmSettings* f = frmSettings::instance();
    ASSERT_EQ(f->cboCountry->currentIndex(), -1);
    f->cmdOK->click();
    EXPECT_EQ(storedSetting(QStringLiteral("Country")), std::optional<QString>(QStringLiteral("-1")));
    EXPECT_EQ(storedSetting(QStringLiteral("Location1")), std::optional<QString>(QStringLiteral("-1")));
    EXPECT_EQ(countryCode(), QStringLiteral("FFFF"));

    flushDeletes();
    frmSettings::instance();
    // The code is "FFFF" right after OK but "FFFFFFFF" once a fresh dialog has loaded -1 back from
    // the store.
    EXPECT_EQ(countryCode(), QStringLiteral("FFFFFFFF"));
}

TEST_F(SettingsSave, EmptyProxyPortIsStoredEmpty)
{
    frmSettings::instance()->cmdOK->click();
    EXPECT_EQ(storedSetting(QStringLiteral("ProxyPort")), std::optional<QString>(QString()));
    EXPECT_EQ(storedSetting(QStringLiteral("ProxyServer")), std::optional<QString>(QString()));
}

TEST_F(SettingsSave, GreyedBoxKeepsItsNumber)
{
    // A stored 2 survives an OK that does not touch the box.
    storeSetting(QStringLiteral("Sound2"), QStringLiteral("2"));
    frmSettings::instance()->cmdOK->click();
    EXPECT_EQ(storedSetting(QStringLiteral("Sound2")), std::optional<QString>(QStringLiteral("2")));
}

// Readers see the box as it is being edited; leaving without OK brings back what is stored.
TEST_F(SettingsSave, LeavingWithoutOkStoresNothing)
{
    const std::pair<const char*, std::function<void(frmSettings*)>> ways[] = {
        {"Cancel", [](frmSettings* f) { f->cmdCancel->click(); }},
        {"Escape", [](frmSettings* f) { QTest::keyClick(f, Qt::Key_Escape); }},
        {"close", [](frmSettings* f) { f->close(); }},
    };
    for (const auto& [way, leave] : ways) {
        SCOPED_TRACE(way);
        frmSettings* f = frmSettings::instance();
        f->show();
        ASSERT_EQ(f->chkTime->value(), 1);
        f->chkTime->click();
        // instance() returns the open dialog, so readers see the edit before it is saved.
        EXPECT_EQ(frmSettings::instance()->chkTime->value(), 0) << "the live value is the edited one";

        leave(f);
        EXPECT_FALSE(f->isVisible());
        EXPECT_FALSE(frmSettings::isLoaded());
        flushDeletes();
        EXPECT_TRUE(store->writeLog().isEmpty());
        EXPECT_EQ(frmSettings::instance()->chkTime->value(), 1);
        // Drops the reloaded dialog so the next way starts from a fresh instance.
        frmSettings::unload();
    }
}

TEST_F(SettingsSave, FailedWriteKeepsTheDialogAndSaysWhy)
{
    storeNation(QStringLiteral("244"));
    // Only writes of Ping fail; the writes queued before it go through.
    store->failWritesOf(QStringLiteral("Ping"));
    frmSettings* f = frmSettings::instance();
    f->show();
    f->txtPing->setText(QStringLiteral("99"));
    f->cmdOK->click();

    ASSERT_EQ(dialogs.boxes.size(), 1);
    const RecordingDialogs::Box& box = dialogs.boxes.first();
    EXPECT_EQ(box.title, QStringLiteral("Skelmar"));
    EXPECT_TRUE(box.text.contains(QStringLiteral("could not be saved"))) << box.text.toStdString();
    EXPECT_TRUE(box.text.contains(QStringLiteral("'Ping' to value: '99'"))) << box.text.toStdString();
    EXPECT_TRUE(box.text.contains(QStringLiteral("press OK again"))) << box.text.toStdString();

    // Nothing the user entered is lost, and what was written before the failure stays.
    EXPECT_TRUE(frmSettings::isLoaded());
    EXPECT_EQ(frmSettings::instance(), f);
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->txtPing->text(), QStringLiteral("99"));
    // Location2 comes before Ping in the write order, so it is already stored when Ping fails.
    EXPECT_EQ(storedSetting(QStringLiteral("Location2")), std::optional<QString>(QStringLiteral("-1")));
    EXPECT_FALSE(storedSetting(QStringLiteral("Ping")));
    EXPECT_EQ(countryCode(), QStringLiteral("E1"));
}

TEST_F(SettingsSave, OkAfterTheCauseIsGoneSavesEverything)
{
    // Every write fails at first, so nothing is logged and only one box appears.
    store->setReadOnly(true);
    frmSettings* f = frmSettings::instance();
    f->txtPing->setText(QStringLiteral("99"));
    f->cmdOK->click();
    ASSERT_EQ(dialogs.boxes.size(), 1);
    EXPECT_TRUE(store->writeLog().isEmpty());
    EXPECT_TRUE(frmSettings::isLoaded());

    store->setReadOnly(false);
    f->cmdOK->click();
    // The retry succeeds without a second box and closes the dialog.
    EXPECT_EQ(dialogs.boxes.size(), 1);
    EXPECT_FALSE(frmSettings::isLoaded());
    EXPECT_EQ(storedSetting(QStringLiteral("Ping")), std::optional<QString>(QStringLiteral("99")));
}

} // namespace
