// Loading the settings from the store on their first use: stored values, the first-run
// defaults taken from the system, and stored values the load cannot use.
#include "SettingsTestFixture.h"
#include "settings/CountryTable.h"

namespace {

using SettingsLoad = SettingsTest;
using Check = Settings::Check;

// Expected state of the nine check boxes, in the order expectBoxes compares them; the tables below
// fill it by position, so the field order here must match the order the checks are compared in.
// Each value is a check state, 0, 1 or 2.
struct Boxes {
    int flash1, flash2, flash3, sound1, sound2, sound3, useProxy, disable, time;
};

// Every read goes through the const Settings, so the first call here is enough to load the
// settings when nothing else has read them yet.
void expectBoxes(const Settings& s, const Boxes& b)
{
    EXPECT_EQ(s.check(Check::Flash1), b.flash1);
    EXPECT_EQ(s.check(Check::Flash2), b.flash2);
    EXPECT_EQ(s.check(Check::Flash3), b.flash3);
    EXPECT_EQ(s.check(Check::Sound1), b.sound1);
    EXPECT_EQ(s.check(Check::Sound2), b.sound2);
    EXPECT_EQ(s.check(Check::Sound3), b.sound3);
    EXPECT_EQ(s.check(Check::UseProxy), b.useProxy);
    EXPECT_EQ(s.check(Check::DisableKeys), b.disable);
    EXPECT_EQ(s.check(Check::TimeStamps), b.time);
}

// The store holds only the Geo Nation value, so every other value comes from the first-run
// defaults. The fixture sets LC_ALL to C and clears both proxy variables, so no locale or proxy
// leaks in from the machine running the test.
TEST_F(SettingsLoad, FirstRunInTheUnitedStatesWithoutProxy)
{
    storeNation(QStringLiteral("244"));
    EXPECT_FALSE(settings->isLoaded());
    // A const reference cannot call any loading method, so the load seen at the next check must
    // come from the getter itself.
    const Settings& s = *settings;

    // Nation 244 resolves to table index 225, the entry whose name is checked below.
    EXPECT_EQ(s.countryIndex(), 225);
    EXPECT_TRUE(s.isLoaded()) << "the first read loads";
    EXPECT_EQ(s.location1Index(), 225);
    EXPECT_EQ(s.location1Name(), QStringLiteral("United States"));
    // Location2 has no first-run default: it stays at -1 with an empty name.
    EXPECT_EQ(s.location2Index(), -1);
    EXPECT_EQ(s.location2Name(), QString());
    // The code is the country index in upper-case hex: 225 is 0xE1.
    EXPECT_EQ(s.countryCode(), QStringLiteral("E1"));
    EXPECT_EQ(s.pingText(), QStringLiteral("150"));
    EXPECT_EQ(s.proxyServer(), QString());
    EXPECT_EQ(s.proxyPortText(), QString()) << "an empty port stays empty";
    EXPECT_FALSE(s.proxyEnabled());
    EXPECT_TRUE(s.timeStamps());
    // Of the nine boxes only Flash3, DisableKeys and TimeStamps start checked.
    expectBoxes(s, {0, 0, 1, 0, 0, 0, 0, 1, 1});
    // The first-run defaults are held in memory and are not written back into the store.
    EXPECT_TRUE(store->writeLog().isEmpty()) << "loading writes nothing";
}

TEST_F(SettingsLoad, FirstRunCountryFromTheNationSetting)
{
    // Nation to country index and code. Each code is the index in hex (79 is 4F, 111 is 6F, 112 is
    // 70). An unknown nation, or one with a leading space, finds no country and gives index -1
    // with the code "-", unlike a stored Country of -1, which is formatted as "FFFFFFFF".
    const struct {
        const char* nation;
        int index;
        const char* code;
    } cases[] = {{"94", 79, "4F"}, {"131", 111, "6F"}, {"134", 112, "70"}, {"999", -1, "-"}, {" 244", -1, "-"}};
    for (const auto& c : cases) {
        storeNation(QString::fromLatin1(c.nation));
        // This drops the loaded state, so the next getter reads the store again with the new
        // Nation; without it every case would see the first case's values.
        settings->discardEdits();
        EXPECT_EQ(settings->countryIndex(), c.index) << c.nation;
        EXPECT_EQ(settings->location1Index(), c.index) << c.nation;
        EXPECT_EQ(settings->countryCode(), QString::fromLatin1(c.code)) << c.nation;
    }
}

// LC_ALL here replaces the fixture's "C". The Korean region maps to the table entry with that
// name, index 112, hence code "70". The http_proxy URL loses its scheme and trailing slash and is
// split into host and port, and finding a proxy ticks UseProxy.
TEST_F(SettingsLoad, FirstRunOffWindowsTakesTheLocaleAndProxyEnvironment)
{
    env.set("LC_ALL", "ko_KR.UTF-8");
    env.set("http_proxy", "http://proxy.example:3128/");

    EXPECT_EQ(countryNames().value(settings->countryIndex()), QStringLiteral("Korea (South)"));
    EXPECT_EQ(settings->countryCode(), QStringLiteral("70"));
    EXPECT_EQ(settings->proxyServer(), QStringLiteral("proxy.example"));
    EXPECT_EQ(settings->proxyPortText(), QStringLiteral("3128"));
    EXPECT_EQ(settings->check(Check::UseProxy), 1);
}

TEST_F(SettingsLoad, FirstRunTakesTheSystemProxy)
{
    // The Internet Settings value under the current user is split at the colon into server and
    // port, and the ProxyEnable DWORD decides the UseProxy box.
    store->putText(hkey::CurrentUser, InternetKey, QStringLiteral("ProxyServer"), QStringLiteral("proxy.example:3128"));
    store->putDword(hkey::CurrentUser, InternetKey, QStringLiteral("ProxyEnable"), 1);
    EXPECT_EQ(settings->proxyServer(), QStringLiteral("proxy.example"));
    EXPECT_EQ(settings->proxyPortText(), QStringLiteral("3128"));
    EXPECT_TRUE(settings->proxyEnabled());

    // Known but switched off, and a value that names only a server.
    store->putText(hkey::CurrentUser, InternetKey, QStringLiteral("ProxyServer"), QStringLiteral("proxy.example"));
    store->putDword(hkey::CurrentUser, InternetKey, QStringLiteral("ProxyEnable"), 0);
    // The first block's reads already loaded the settings, so they must be dropped before the
    // changed system values can be seen.
    settings->discardEdits();
    EXPECT_EQ(settings->proxyServer(), QStringLiteral("proxy.example"));
    EXPECT_EQ(settings->proxyPortText(), QString());
    EXPECT_EQ(settings->check(Check::UseProxy), 0);
}

// Values stored under the program's own key win over both the Internet Settings value and
// http_proxy; the stored ProxyEnable of 0 keeps the box clear even though a system proxy exists.
TEST_F(SettingsLoad, StoredProxyWinsOverTheSystemOne)
{
    store->putText(hkey::CurrentUser, InternetKey, QStringLiteral("ProxyServer"), QStringLiteral("system:1"));
    env.set("http_proxy", "http://env:2/");
    storeSetting(QStringLiteral("ProxyEnable"), QStringLiteral("0"));
    storeSetting(QStringLiteral("ProxyServer"), QStringLiteral("mine.example"));
    storeSetting(QStringLiteral("ProxyPort"), QStringLiteral("8000"));
    EXPECT_EQ(settings->proxyServer(), QStringLiteral("mine.example"));
    EXPECT_EQ(settings->proxyPortText(), QStringLiteral("8000"));
    EXPECT_EQ(settings->check(Check::UseProxy), 0);
}

// The port holds five characters and puts 8080 back for anything but a number, as its box does.
TEST_F(SettingsLoad, StoredProxyPortIsReadAsItsBoxWouldShowIt)
{
    // Stored text paired with the text read back. "123456" keeps its first five characters, and
    // "http", "1234x" and "12.x34" are not whole numbers, so each falls back to 8080.
    const std::pair<const char*, const char*> cases[] = {
        {"http", "8080"}, {"3128", "3128"}, {"123456", "12345"}, {"1234x", "8080"}, {"12.x34", "8080"}};
    storeSetting(QStringLiteral("ProxyEnable"), QStringLiteral("1"));
    for (const auto& [stored, read] : cases) {
        storeSetting(QStringLiteral("ProxyPort"), QString::fromLatin1(stored));
        // Each case reloads, so the newly stored ProxyPort is the one read.
        settings->discardEdits();
        EXPECT_EQ(settings->proxyPortText(), QString::fromLatin1(read)) << stored;
    }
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
        {"300", -1, "E1"}, {"240", -1, "E1"}, // a country outside the table leaves the code as it was
    };
    for (const auto& c : cases) {
        // A country at or past CountryCount leaves the code untouched. To prove that, the store is
        // first loaded with 225 so that the code is a known "E1". Without this, the code left over
        // would be the previous case's "FFFFFFFF".
        if (QByteArray(c.stored).toInt() >= CountryCount) {
            storeSetting(QStringLiteral("Country"), QStringLiteral("225"));
            settings->discardEdits();
            // ensureLoaded forces the load here, since no getter runs before the assertion reads
            // the code.
            settings->ensureLoaded();
            ASSERT_EQ(settings->countryCode(), QStringLiteral("E1"));
        }
        storeSetting(QStringLiteral("Country"), QString::fromLatin1(c.stored));
        settings->discardEdits();
        EXPECT_EQ(settings->countryIndex(), c.index) << c.stored;
        EXPECT_EQ(settings->location1Index(), c.index) << c.stored << ": Location1 follows when not stored";
        EXPECT_EQ(settings->countryCode(), QString::fromLatin1(c.code)) << c.stored;
    }
}

// Both locations are stored with the same text. "abc" reads as 0 rather than failing, -1 and 0 to
// 239 are taken as they are, and 300 is outside the table.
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
        settings->discardEdits();
        EXPECT_EQ(settings->location1Index(), c.index) << c.stored;
        // For the 300 case Location1 keeps the 225 that the country gave it, while Location2 has
        // no such fallback and stays at -1.
        EXPECT_EQ(settings->location2Index(), c.index == 225 ? -1 : c.index) << c.stored;
        EXPECT_EQ(settings->countryIndex(), 225) << c.stored;
    }
    EXPECT_EQ(settings->location1Name(), QStringLiteral("United States"));
}

TEST_F(SettingsLoad, Location2IsNotReadWithoutLocation1)
{
    // Location2 is stored without Location1, so Location1 follows the country (12) and the stored
    // Location2 of 7 is not read.
    storeSetting(QStringLiteral("Country"), QStringLiteral("12"));
    storeSetting(QStringLiteral("Location2"), QStringLiteral("7"));
    EXPECT_EQ(settings->location1Index(), 12);
    EXPECT_EQ(settings->location2Index(), -1);
}

// storeSetting overwrites, so the later Sound2 and Flash1 values replace the zeros from the loop.
// Flash1 stored as 2 comes back as 2, and UseProxy stays 0 because no proxy is set anywhere.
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

    EXPECT_EQ(settings->pingText(), QStringLiteral("75"));
    expectBoxes(*settings, {2, 0, 0, 0, 1, 0, 0, 0, 0});
}

// A greyed time stamp box puts no time stamp before the lines: only a checked one does.
TEST_F(SettingsLoad, OnlyACheckedBoxTurnsTimeStampsAndTheProxyOn)
{
    // Stored 2 is a valid check state, but timeStamps() and proxyEnabled() count it as off; only 1
    // turns them on.
    for (const auto& [stored, on] : {std::pair{"0", false}, std::pair{"1", true}, std::pair{"2", false}}) {
        storeSetting(QStringLiteral("timestamp"), QString::fromLatin1(stored));
        storeSetting(QStringLiteral("ProxyEnable"), QString::fromLatin1(stored));
        settings->discardEdits();
        EXPECT_EQ(settings->timeStamps(), on) << stored;
        EXPECT_EQ(settings->proxyEnabled(), on) << stored;
    }
}

TEST_F(SettingsLoad, StoredPingIsWrittenBackAsItsNumber)
{
    // Ping text read back after a reload. Leading zeros and spaces are dropped, a fraction is
    // kept, trailing letters are cut off, "abc" gives 0, and "1234" keeps only "123".
    const struct {
        const char* stored;
        const char* shown;
    } cases[] = {{"075", "75"}, {" 99", "99"}, {"1.5", "1.5"}, {"200ms", "200"}, {"abc", "0"}, {"1234", "123"},
                 {"1e20", "150"}}; // cut to three characters, "1e+" is no number
    for (const auto& c : cases) {
        storeSetting(QStringLiteral("Ping"), QString::fromLatin1(c.stored));
        settings->discardEdits();
        EXPECT_EQ(settings->pingText(), QString::fromLatin1(c.shown)) << c.stored;
    }
}

// An empty stored text is "not set" like a missing value, rather than "not a number".
TEST_F(SettingsLoad, EmptyStoredValuesTakeTheDefaults)
{
    // Each value is stored as empty text; Nation 244 then supplies the country exactly as on a
    // first run.
    for (const char* name : {"ProxyEnable", "Country", "Location1", "Ping", "Flash3", "DisableKeys", "Timestamp"})
        storeSetting(QString::fromLatin1(name), QString());
    storeNation(QStringLiteral("244"));
    EXPECT_EQ(settings->countryIndex(), 225);
    EXPECT_EQ(settings->location1Index(), 225);
    EXPECT_EQ(settings->pingText(), QStringLiteral("150"));
    expectBoxes(*settings, {0, 0, 1, 0, 0, 0, 0, 1, 1});
}

// A stored value the load cannot use is raised to whoever read the settings first; what was
// loaded before it stays, and later reads do not load again.
TEST_F(SettingsLoad, UnusableStoredValueRaisesToTheFirstReader)
{
    // A value that is not a number raises TypeMismatch, and a number outside its range raises
    // ErrInvalidPropertyValue. For locations, -1 is allowed but -2 is not; for check states, 0 to
    // 2 are allowed, so 3 and -1 are not.
    const struct {
        const char* name;
        const char* stored;
        qint32 error;
    } cases[] = {
        {"Location1", "5abc", AppError::TypeMismatch},
        {"Location1", "-2", Settings::ErrInvalidPropertyValue},
        {"Country", "12x", AppError::TypeMismatch},
        {"Flash2", "3", Settings::ErrInvalidPropertyValue},
        {"Sound1", "-1", Settings::ErrInvalidPropertyValue},
        {"Timestamp", "yes", AppError::TypeMismatch},
        {"ProxyEnable", "on", AppError::TypeMismatch},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.stored);
        // Every case starts from an empty store, so an earlier case's bad value cannot be the one
        // that fails.
        freshStore();
        storeSetting(QStringLiteral("Ping"), QStringLiteral("42"));
        storeSetting(QString::fromLatin1(c.name), QString::fromLatin1(c.stored));
        try {
            // timeStamps() is simply the first read; whichever stored value fails, its error comes
            // out of whatever getter triggered the load.
            settings->timeStamps();
            ADD_FAILURE() << "no error raised";
        } catch (const AppError& e) {
            EXPECT_EQ(e.number(), c.error);
            EXPECT_FALSE(e.description().isEmpty());
        }
        // After the failure the settings count as loaded, so the following getter runs no load and
        // raises nothing.
        ASSERT_TRUE(settings->isLoaded());
        EXPECT_NO_THROW(settings->pingText()) << "not loaded again";
    }
}

TEST_F(SettingsLoad, LoadStopsAtTheFailingValue)
{
    // Country is read before Location1, and Location1 before Ping and the boxes, so a failure at
    // Location1 leaves Country loaded.
    storeSetting(QStringLiteral("Country"), QStringLiteral("225"));
    storeSetting(QStringLiteral("Location1"), QStringLiteral("5abc"));
    storeSetting(QStringLiteral("Ping"), QStringLiteral("42"));
    EXPECT_THROW(settings->ensureLoaded(), AppError);
    EXPECT_EQ(settings->countryIndex(), 225) << "loaded before the failure";
    EXPECT_EQ(settings->countryCode(), QStringLiteral("E1"));
    // Values past the failure keep their unloaded state, empty text and 0, not the first-run
    // defaults 150 and 1.
    EXPECT_EQ(settings->pingText(), QString()) << "not reached";
    EXPECT_EQ(settings->check(Check::TimeStamps), 0) << "not reached";

    // Once the value is corrected, the next load (after the edits are dropped) takes it.
    storeSetting(QStringLiteral("Location1"), QStringLiteral("5"));
    // discardEdits clears the loaded flag, which is the only way the corrected value gets read;
    // otherwise the partly loaded values would stay.
    settings->discardEdits();
    EXPECT_EQ(settings->location1Index(), 5);
    EXPECT_EQ(settings->pingText(), QStringLiteral("42"));
}

} // namespace
