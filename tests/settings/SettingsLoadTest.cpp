#include "SettingsTestFixture.h"
#include "settings/CountryTable.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

using SettingsLoad = SettingsTest;

struct Boxes {
    int flash1, flash2, flash3, sound1, sound2, sound3, useProxy, disable, time;
};

void expectBoxes(const frmSettings* f, const Boxes& b)
{
    EXPECT_EQ(f->chkFlash1->value(), b.flash1);
    EXPECT_EQ(f->chkFlash2->value(), b.flash2);
    EXPECT_EQ(f->chkFlash3->value(), b.flash3);
    EXPECT_EQ(f->chkSound1->value(), b.sound1);
    EXPECT_EQ(f->chkSound2->value(), b.sound2);
    EXPECT_EQ(f->chkSound3->value(), b.sound3);
    EXPECT_EQ(f->chkUseProxy->value(), b.useProxy);
    EXPECT_EQ(f->chkDisable->value(), b.disable);
    EXPECT_EQ(f->chkTime->value(), b.time);
}

TEST_F(SettingsLoad, FirstRunInTheUnitedStatesWithoutProxy)
{
    storeNation(QStringLiteral("244"));
    frmSettings* f = frmSettings::instance();

    EXPECT_TRUE(frmSettings::isLoaded());
    EXPECT_FALSE(f->isVisible()) << "a touch loads the settings without showing them";
    EXPECT_EQ(f->cboCountry->currentText(), QStringLiteral("United States"));
    EXPECT_EQ(f->cboLocation1->currentIndex(), 225);
    EXPECT_EQ(f->cboLocation2->currentIndex(), -1);
    EXPECT_EQ(countryCode(), QStringLiteral("E1"));
    EXPECT_EQ(f->txtPing->text(), QStringLiteral("150"));
    EXPECT_EQ(f->txtProxyServer->text(), QString());
    EXPECT_EQ(f->txtProxyPort->text(), QString()) << "an empty port box stays empty";
    expectBoxes(f, {0, 0, 1, 0, 0, 0, 0, 1, 1});
    EXPECT_TRUE(store->writeLog().isEmpty()) << "loading writes nothing";
}

TEST_F(SettingsLoad, FirstRunCountryFromTheNationSetting)
{
    const struct {
        const char* nation;
        int index;
        const char* code;
    } cases[] = {{"94", 79, "4F"}, {"131", 111, "6F"}, {"134", 112, "70"}, {"999", -1, "-"}, {" 244", -1, "-"}};
    for (const auto& c : cases) {
        storeNation(QString::fromLatin1(c.nation));
        frmSettings* f = frmSettings::instance();
        EXPECT_EQ(f->cboCountry->currentIndex(), c.index) << c.nation;
        EXPECT_EQ(f->cboLocation1->currentIndex(), c.index) << c.nation;
        EXPECT_EQ(countryCode(), QString::fromLatin1(c.code)) << c.nation;
        frmSettings::unload();
    }
}

TEST_F(SettingsLoad, FirstRunOffWindowsTakesTheLocaleAndProxyEnvironment)
{
    env.set("LC_ALL", "ko_KR.UTF-8");
    env.set("http_proxy", "http://proxy.example:3128/");
    frmSettings* f = frmSettings::instance();

    EXPECT_EQ(f->cboCountry->currentText(), QStringLiteral("Korea (South)"));
    EXPECT_EQ(countryCode(), QStringLiteral("70"));
    EXPECT_EQ(f->txtProxyServer->text(), QStringLiteral("proxy.example"));
    EXPECT_EQ(f->txtProxyPort->text(), QStringLiteral("3128"));
    EXPECT_EQ(f->chkUseProxy->value(), 1);
}

TEST_F(SettingsLoad, FirstRunTakesTheSystemProxy)
{
    store->putText(hkey::CurrentUser, InternetKey, QStringLiteral("ProxyServer"), QStringLiteral("proxy.example:3128"));
    store->putDword(hkey::CurrentUser, InternetKey, QStringLiteral("ProxyEnable"), 1);
    frmSettings* f = frmSettings::instance();
    EXPECT_EQ(f->txtProxyServer->text(), QStringLiteral("proxy.example"));
    EXPECT_EQ(f->txtProxyPort->text(), QStringLiteral("3128"));
    EXPECT_EQ(f->chkUseProxy->value(), 1);
    frmSettings::unload();

    // Known but switched off, and a value that names only a server.
    store->putText(hkey::CurrentUser, InternetKey, QStringLiteral("ProxyServer"), QStringLiteral("proxy.example"));
    store->putDword(hkey::CurrentUser, InternetKey, QStringLiteral("ProxyEnable"), 0);
    f = frmSettings::instance();
    EXPECT_EQ(f->txtProxyServer->text(), QStringLiteral("proxy.example"));
    EXPECT_EQ(f->txtProxyPort->text(), QString());
    EXPECT_EQ(f->chkUseProxy->value(), 0);
}

TEST_F(SettingsLoad, StoredProxyWinsOverTheSystemOne)
{
    store->putText(hkey::CurrentUser, InternetKey, QStringLiteral("ProxyServer"), QStringLiteral("system:1"));
    env.set("http_proxy", "http://env:2/");
    storeSetting(QStringLiteral("ProxyEnable"), QStringLiteral("0"));
    storeSetting(QStringLiteral("ProxyServer"), QStringLiteral("mine.example"));
    storeSetting(QStringLiteral("ProxyPort"), QStringLiteral("8000"));
    frmSettings* f = frmSettings::instance();
    EXPECT_EQ(f->txtProxyServer->text(), QStringLiteral("mine.example"));
    EXPECT_EQ(f->txtProxyPort->text(), QStringLiteral("8000"));
    EXPECT_EQ(f->chkUseProxy->value(), 0);
}

TEST_F(SettingsLoad, StoredProxyPortThatIsNoNumberBecomes8080)
{
    storeSetting(QStringLiteral("ProxyEnable"), QStringLiteral("1"));
    storeSetting(QStringLiteral("ProxyPort"), QStringLiteral("http"));
    EXPECT_EQ(frmSettings::instance()->txtProxyPort->text(), QStringLiteral("8080"));
}

TEST_F(SettingsLoad, StoredCountry)
{
    storeNation(QStringLiteral("94")); // not asked once a country is stored
    const struct {
        const char* stored;
        int index;
        const char* code;
    } cases[] = {
        {"225", 225, "E1"}, {"0", 0, "0"}, {"239", 239, "EF"}, {"-1", -1, "FFFFFFFF"},
        {"300", -1, "previous"}, {"240", -1, "previous"},
    };
    for (const auto& c : cases) {
        countryCode() = QStringLiteral("previous");
        storeSetting(QStringLiteral("Country"), QString::fromLatin1(c.stored));
        frmSettings* f = frmSettings::instance();
        EXPECT_EQ(f->cboCountry->currentIndex(), c.index) << c.stored;
        EXPECT_EQ(f->cboLocation1->currentIndex(), c.index) << c.stored << ": Location1 follows when not stored";
        EXPECT_EQ(countryCode(), QString::fromLatin1(c.code)) << c.stored;
        frmSettings::unload();
    }
}

TEST_F(SettingsLoad, StoredLocations)
{
    storeSetting(QStringLiteral("Country"), QStringLiteral("225"));
    const struct {
        const char* stored;
        int index;
    } cases[] = {
        {"5", 5}, {"0", 0}, {"abc", 0}, {"-1", -1}, {"239", 239}, {"300", 225}, // 300 leaves what the country set
    };
    for (const auto& c : cases) {
        storeSetting(QStringLiteral("Location1"), QString::fromLatin1(c.stored));
        storeSetting(QStringLiteral("Location2"), QString::fromLatin1(c.stored));
        frmSettings* f = frmSettings::instance();
        EXPECT_EQ(f->cboLocation1->currentIndex(), c.index) << c.stored;
        EXPECT_EQ(f->cboLocation2->currentIndex(), c.index == 225 ? -1 : c.index) << c.stored;
        EXPECT_EQ(f->cboCountry->currentIndex(), 225) << c.stored;
        frmSettings::unload();
    }
}

TEST_F(SettingsLoad, Location2IsNotReadWithoutLocation1)
{
    storeSetting(QStringLiteral("Country"), QStringLiteral("12"));
    storeSetting(QStringLiteral("Location2"), QStringLiteral("7"));
    frmSettings* f = frmSettings::instance();
    EXPECT_EQ(f->cboLocation1->currentIndex(), 12);
    EXPECT_EQ(f->cboLocation2->currentIndex(), -1);
}

TEST_F(SettingsLoad, StoredPingAndBoxes)
{
    storeSetting(QStringLiteral("Ping"), QStringLiteral("75"));
    const char* names[] = {"Flash1", "Flash2", "Flash3", "Sound1", "Sound2", "Sound3"};
    for (const char* name : names)
        storeSetting(QString::fromLatin1(name), QStringLiteral("0"));
    storeSetting(QStringLiteral("Sound2"), QStringLiteral("1"));
    storeSetting(QStringLiteral("Flash1"), QStringLiteral("2"));
    storeSetting(QStringLiteral("DisableKeys"), QStringLiteral("0"));
    storeSetting(QStringLiteral("timestamp"), QStringLiteral("0")); // written in lower case, read as "Timestamp"

    frmSettings* f = frmSettings::instance();
    EXPECT_EQ(f->txtPing->text(), QStringLiteral("75"));
    expectBoxes(f, {2, 0, 0, 0, 1, 0, 0, 0, 0});
    EXPECT_EQ(f->chkFlash1->checkState(), Qt::PartiallyChecked);
}

TEST_F(SettingsLoad, StoredPingIsWrittenBackAsItsNumber)
{
    const struct {
        const char* stored;
        const char* shown;
    } cases[] = {{"075", "75"}, {" 99", "99"}, {"1.5", "1.5"}, {"200ms", "200"}, {"abc", "0"}, {"1234", "123"}};
    for (const auto& c : cases) {
        storeSetting(QStringLiteral("Ping"), QString::fromLatin1(c.stored));
        EXPECT_EQ(frmSettings::instance()->txtPing->text(), QString::fromLatin1(c.shown)) << c.stored;
        frmSettings::unload();
    }
}

// An empty stored text is "not set" like a missing value, rather than "not a number".
TEST_F(SettingsLoad, EmptyStoredValuesTakeTheDefaults)
{
    for (const char* name : {"ProxyEnable", "Country", "Location1", "Ping", "Flash3", "DisableKeys", "Timestamp"})
        storeSetting(QString::fromLatin1(name), QString());
    storeNation(QStringLiteral("244"));
    frmSettings* f = frmSettings::instance();
    EXPECT_EQ(f->cboCountry->currentIndex(), 225);
    EXPECT_EQ(f->cboLocation1->currentIndex(), 225);
    EXPECT_EQ(f->txtPing->text(), QStringLiteral("150"));
    expectBoxes(f, {0, 0, 1, 0, 0, 0, 0, 1, 1});
}

// A stored value the load cannot use is raised to whoever touched the settings first; what
// was loaded before it stays, and the instance is still there to be shown and corrected.
TEST_F(SettingsLoad, UnusableStoredValueRaisesToTheCaller)
{
    const struct {
        const char* name;
        const char* stored;
        qint32 error;
    } cases[] = {
        {"Location1", "5abc", AppError::TypeMismatch},
        {"Location1", "-2", SettingCheckBox::ErrInvalidPropertyValue},
        {"Country", "12x", AppError::TypeMismatch},
        {"Flash2", "3", SettingCheckBox::ErrInvalidPropertyValue},
        {"Sound1", "-1", SettingCheckBox::ErrInvalidPropertyValue},
        {"Timestamp", "yes", AppError::TypeMismatch},
        {"ProxyEnable", "on", AppError::TypeMismatch},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.stored);
        auto fresh = std::make_unique<MemoryRegistryStore>();
        store = fresh.get();
        RegistryStore::setShared(std::move(fresh));
        storeSetting(QStringLiteral("Ping"), QStringLiteral("42"));
        storeSetting(QString::fromLatin1(c.name), QString::fromLatin1(c.stored));
        try {
            frmSettings::instance();
            ADD_FAILURE() << "no error raised";
        } catch (const AppError& e) {
            EXPECT_EQ(e.number(), c.error);
            EXPECT_FALSE(e.description().isEmpty());
        }
        ASSERT_TRUE(frmSettings::isLoaded());
        frmSettings* f = frmSettings::instance(); // the same instance, not loaded again
        EXPECT_EQ(f->cboCountry->count(), 240);
        frmSettings::unload();
    }
}

TEST_F(SettingsLoad, LoadStopsAtTheFailingValue)
{
    storeSetting(QStringLiteral("Country"), QStringLiteral("225"));
    storeSetting(QStringLiteral("Location1"), QStringLiteral("5abc"));
    storeSetting(QStringLiteral("Ping"), QStringLiteral("42"));
    EXPECT_THROW(frmSettings::instance(), AppError);
    frmSettings* f = frmSettings::instance();
    EXPECT_EQ(f->cboCountry->currentIndex(), 225) << "loaded before the failure";
    EXPECT_EQ(countryCode(), QStringLiteral("E1"));
    EXPECT_EQ(f->txtPing->text(), QString()) << "not reached";
}

TEST_F(SettingsLoad, ListsHoldTheTableOnceOnEveryLoad)
{
    for (int load = 0; load < 2; ++load) {
        frmSettings* f = frmSettings::instance();
        for (const QComboBox* list : {f->cboCountry, f->cboLocation1, f->cboLocation2}) {
            ASSERT_EQ(list->count(), 240) << list->objectName().toStdString();
            QStringList items;
            for (int i = 0; i < list->count(); ++i)
                items.append(list->itemText(i));
            EXPECT_EQ(items, countryNames()) << list->objectName().toStdString();
        }
        f->cmdCancel->click();
        flushDeletes();
        ASSERT_FALSE(frmSettings::isLoaded());
    }
}

} // namespace
