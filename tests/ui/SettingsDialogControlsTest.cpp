/*
 * Checks the settings dialog's controls: the names and captions other code finds them by, the
 * values shown from stored settings, and the country lists. It also checks the input rules of the
 * ping and proxy-port boxes, the link from country to first location, and the three-state check
 * boxes. The SettingsDialogTest fixture supplies openDialog, storeSetting, storeNation,
 * flushDeletes, the settings store and its write log, and the dialog pointer.
 */
#include "SettingsDialogFixture.h"
#include "settings/CountryTable.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

using SettingsControls = SettingsDialogTest;

// Other windows find the controls by name and the user reads these exact words.
TEST_F(SettingsControls, ControlsCarryTheirNamesAndCaptions)
{
    frmSettings* f = openDialog();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Skelmar settings"));

    // Each entry pairs an object name with its exact caption. The & before a mnemonic letter is
    // part of text(), so it is compared literally.
    const std::pair<const char*, const char*> buttons[] = {
        {"chkSound1", "Sound"},
        {"chkSound2", "Sound"},
        {"chkSound3", "Sound"},
        {"chkFlash1", "Flash icon"},
        {"chkFlash2", "Flash icon"},
        {"chkFlash3", "Flash icon"},
        {"chkUseProxy", "Use proxy"},
        {"chkDisable", "&Disable ALT-TAB,  left Windows key, right Windows key and F8"},
        {"chkTime", "Timestamp messages"},
        {"chkOpenRouterPorts", "Open GTA2's ports on my router while I host (UPnP)"},
        {"chkReconnect", "Reconnect by itself when the connection is lost"},
        {"cmdOK", "&OK"},
        {"cmdCancel", "&Cancel"},
    };
    // Looked up by name, so a renamed control fails with that name in the message.
    for (const auto& [name, caption] : buttons) {
        const auto* button = f->findChild<QAbstractButton*>(QString::fromLatin1(name));
        ASSERT_TRUE(button) << name;
        EXPECT_EQ(button->text(), QString::fromLatin1(caption)) << name;
    }
    EXPECT_EQ(f->chkSound1->toolTip(), QStringLiteral("Sound is only played when Skelmar is minimized"));

    QStringList groupTitles;
    // The titles are sorted, so the order in which findChildren returns the boxes does not matter;
    // the empty title is a box with no caption.
    for (const QGroupBox* box : f->findChildren<QGroupBox*>())
        groupTitles.append(box->title());
    groupTitles.sort();
#ifdef Q_OS_WIN
    const QString keysTitle = "Disable annoying game interrupting keys while GTA2 is running ( doesn't work on Windows 98 )";
#else
    // Off Windows the blocker grabs the keys on the X server, so the frame says where it works.
    const QString keysTitle = "Disable annoying game interrupting keys while GTA2 is running in Wine ( needs an X11 desktop )";
#endif
    EXPECT_EQ(groupTitles, (QStringList{"", keysTitle, "Display", "Events", "Hosting", "Lobby", "Where in the world are you?"}));
    // The box is found by name and must be the same object the member points to.
    EXPECT_EQ(f->findChild<QGroupBox*>(QStringLiteral("fraEvents")), f->fraEvents);

    QStringList labels;
    for (const QLabel* label : f->fraEvents->findChildren<QLabel*>()) {
        labels.append(label->text());
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
    }
    labels.sort();
    // "Player located in" appears twice, once beside each location list.
    EXPECT_EQ(labels, (QStringList{"Ping < or equal to", "Player located in", "Player located in", "ms"}));

    for (const char* name : {"cboCountry", "cboLocation1", "cboLocation2"}) {
        const auto* list = f->findChild<QComboBox*>(QString::fromLatin1(name));
        ASSERT_TRUE(list) << name;
        // The lists are not editable, so only entries from the table can be chosen.
        EXPECT_FALSE(list->isEditable()) << name;
    }
    for (const char* name : {"txtPing", "txtProxyServer", "txtProxyPort"})
        EXPECT_TRUE(f->findChild<QLineEdit*>(QString::fromLatin1(name))) << name;
    EXPECT_EQ(f->txtPing->maxLength(), 3);
    EXPECT_EQ(f->txtProxyPort->maxLength(), 5);
}

TEST_F(SettingsControls, TheDialogShowsTheSettings)
{
    // The stored nation code picks the country shown by name and moves the first location, while
    // the second location stays unset.
    storeNation(QStringLiteral("244"));
    storeSetting(QStringLiteral("Sound2"), QStringLiteral("2"));
    storeSetting(QStringLiteral("ProxyPort"), QStringLiteral("3128"));
    storeSetting(QStringLiteral("ProxyEnable"), QStringLiteral("1"));
    frmSettings* f = openDialog();

    // Filling the dialog must not show it.
    EXPECT_FALSE(f->isVisible()) << "filling it does not show it";
    EXPECT_EQ(f->cboCountry->currentText(), QStringLiteral("United States"));
    EXPECT_EQ(f->cboLocation1->currentIndex(), 225);
    EXPECT_EQ(f->cboLocation2->currentIndex(), -1);
    // No ping was stored here, so the box shows 150.
    EXPECT_EQ(f->txtPing->text(), QStringLiteral("150"));
    EXPECT_EQ(f->txtProxyPort->text(), QStringLiteral("3128"));
    EXPECT_EQ(f->chkUseProxy->value(), 1);
    // A stored 2 shows as partially checked.
    EXPECT_EQ(f->chkSound2->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(f->chkFlash3->value(), 1);
    EXPECT_EQ(f->chkDisable->value(), 1);
    EXPECT_EQ(f->chkTime->value(), 1);
    EXPECT_EQ(f->chkFlash1->value(), 0);
    // Filling the dialog only reads; nothing is written back to the store.
    EXPECT_TRUE(store->writeLog().isEmpty());
}

// The menu's first opening is what loads the settings in a run where nothing read them yet: a
// value they cannot use is raised to the menu's trap, and the dialog shows what was loaded.
TEST_F(SettingsControls, AFailedLoadIsRaisedAndTheDialogShowsWhatWasLoaded)
{
    storeSetting(QStringLiteral("Country"), QStringLiteral("12"));
    storeSetting(QStringLiteral("Flash2"), QStringLiteral("7"));
    // Built directly rather than through openDialog, so Form_Load can be called by hand twice.
    dialog = new frmSettings(*settings, Configuration::ofHome(iniHome.path()), dialogs);
    // Flash2 = 7 lies outside the three check-box states, so the first load throws AppError. The
    // second load, on the same settings, does not throw, and the checks below show what the load
    // reached.
    EXPECT_THROW(dialog->Form_Load(), AppError);
    dialog->Form_Load();
    EXPECT_EQ(dialog->cboCountry->currentIndex(), 12);
    // Two loads still leave the table in the list only once.
    EXPECT_EQ(dialog->cboCountry->count(), 240);
    EXPECT_EQ(dialog->txtPing->text(), QStringLiteral("150")) << "loaded before the failing value";
    EXPECT_EQ(dialog->chkTime->value(), 0) << "not reached by the load";
}

TEST_F(SettingsControls, ListsHoldTheTableOnceOnEveryOpening)
{
    // Opening twice proves that a reopened dialog does not append the table again.
    for (int opening = 0; opening < 2; ++opening) {
        frmSettings* f = openDialog();
        for (const QComboBox* list : {f->cboCountry, f->cboLocation1, f->cboLocation2}) {
            ASSERT_EQ(list->count(), 240) << list->objectName().toStdString();
            QStringList items;
            for (int i = 0; i < list->count(); ++i)
                items.append(list->itemText(i));
            EXPECT_EQ(items, countryNames()) << list->objectName().toStdString();
        }
        f->cmdCancel->click();
        // Cancel schedules deletion; running the deferred deletes must leave dialog null.
        flushDeletes();
        ASSERT_FALSE(dialog);
    }
}

TEST_F(SettingsControls, PingBoxPutsBack150ForAnythingButANumber)
{
    frmSettings* f = openDialog();
    f->show();

    f->txtPing->setText(QStringLiteral("20"));
    f->txtPing->setFocus();
    // Moves the cursor to the end without selecting, so "x" is appended to "20" instead of
    // replacing it.
    f->txtPing->end(false);
    QTest::keyClicks(f->txtPing, QStringLiteral("x"));
    // Any non-digit text puts back the whole value 150.
    EXPECT_EQ(f->txtPing->text(), QStringLiteral("150")) << "a letter replaces the whole text";

    f->txtPing->selectAll();
    QTest::keyClicks(f->txtPing, QStringLiteral("75"));
    EXPECT_EQ(f->txtPing->text(), QStringLiteral("75"));

    f->txtPing->selectAll();
    QTest::keyClick(f->txtPing, Qt::Key_Backspace);
    EXPECT_EQ(f->txtPing->text(), QStringLiteral("150")) << "an emptied box is not a number";

    // "150" already fills the three-character limit, so a fourth character is refused.
    QTest::keyClicks(f->txtPing, QStringLiteral("9"));
    EXPECT_EQ(f->txtPing->text(), QStringLiteral("150")) << "at most three characters";
}

TEST_F(SettingsControls, ProxyPortBoxPutsBack8080)
{
    frmSettings* f = openDialog();
    f->show();
    // With no stored port, the box starts empty.
    ASSERT_EQ(f->txtProxyPort->text(), QString());

    QTest::keyClicks(f->txtProxyPort, QStringLiteral("3128"));
    EXPECT_EQ(f->txtProxyPort->text(), QStringLiteral("3128"));
    QTest::keyClicks(f->txtProxyPort, QStringLiteral("p"));
    // A letter puts back 8080, and clearing the box does the same.
    EXPECT_EQ(f->txtProxyPort->text(), QStringLiteral("8080"));
    f->txtProxyPort->clear();
    EXPECT_EQ(f->txtProxyPort->text(), QStringLiteral("8080"));
}

TEST_F(SettingsControls, ChoosingACountryMovesTheFirstLocation)
{
    frmSettings* f = openDialog();
    // The first location is set on its own first, and then choosing a country overrides it with
    // the country's index.
    f->cboLocation1->setCurrentIndex(3);
    f->cboCountry->setCurrentIndex(42);
    EXPECT_EQ(f->cboLocation1->currentIndex(), 42);
    f->cboLocation1->setCurrentIndex(7);
    EXPECT_EQ(f->cboCountry->currentIndex(), 42) << "only the country drives the location";
    EXPECT_EQ(f->cboLocation2->currentIndex(), -1);
}

// From the partial state, clicks go to checked and then alternate, never returning to partial.
TEST_F(SettingsControls, ClicksToggleOnlyBetweenCheckedAndUnchecked)
{
    frmSettings* f = openDialog();
    SettingCheckBox* box = f->chkSound2;
    box->setValue(2);
    ASSERT_EQ(box->checkState(), Qt::PartiallyChecked);
    const int expected[] = {1, 0, 1, 0};
    for (int value : expected) {
        box->click();
        EXPECT_EQ(box->value(), value);
    }
}

TEST(SettingCheckBoxValues, RefusesNumbersOtherThanTheThreeStates)
{
    SettingCheckBox box(QStringLiteral("x"));
    box.setValue(1);
    // Only 0, 1 and 2 are accepted. Each value here must throw AppError with number 380 and this
    // description, and must leave the value at 1.
    for (int bad : {-1, 3, 255}) {
        try {
            box.setValue(bad);
            ADD_FAILURE() << bad << " accepted";
        } catch (const AppError& e) {
            EXPECT_EQ(e.number(), 380);
            EXPECT_EQ(e.description(), QStringLiteral("Invalid property value"));
        }
        EXPECT_EQ(box.value(), 1) << "unchanged after " << bad;
    }
}

} // namespace
