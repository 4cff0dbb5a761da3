#pragma once
// A main window ready to connect: a GTA2 10.5 install, a nick, and a skelmar.ini pointing the
// bootstrap request and the lobby at servers on 127.0.0.1 that the test starts.
#include "ShellFixture.h"

#include "support/IniFileWriter.h"
#include "support/LocalServers.h"
#include "support/PeFixture.h"
#include "support/ScriptedTcpServer.h"

#include <QCheckBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

class LobbyTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        gta2Folder = home.filePath("gta2");
        QDir().mkpath(gta2Folder);
        makeGta2Exe(gta2Folder, 10, 5, 0, 0);
        putSetting("GTA2folder", gta2Folder);
    }

    // Sets one skelmar.ini value; the file is written at once, as the program reads it when asked.
    void setIni(const QString& section, const QString& key, const QString& value)
    {
        ini[section][key] = value;
        QByteArray text;
        for (auto s = ini.cbegin(); s != ini.cend(); ++s) {
            text += '[' + s.key().toUtf8() + "]\n";
            for (auto k = s.value().cbegin(); k != s.value().cend(); ++k)
                text += k.key().toUtf8() + " = " + k.value().toUtf8() + '\n';
        }
        ASSERT_TRUE(writeIniFile(home.filePath("skelmar.ini"), text));
    }

    void bootstrapAt(quint16 port, const QString& path = QStringLiteral("/bootstrap.txt"))
    {
        setIni("bootstrap", "direct", QStringLiteral("127.0.0.1:%1%2").arg(port).arg(path));
    }
    void lobbyAt(quint16 port, const QString& host = QStringLiteral("127.0.0.1"))
    {
        setIni("lobby", "host", host);
        setIni("lobby", "port", QString::number(port));
        setIni("lobby", "channel", "lobby");
        setIni("lobby", "key", "abc");
    }

    // The window after start-up, with the nick, router flag and country the tests expect.
    frmSkelmar& startReady(const QString& nick = QStringLiteral("Tester"))
    {
        useCountryCode(QStringLiteral("-"));
        frmSkelmar& w = start();
        w.txtNick->setText(nick);
        w.core().setBehindRouter(true);
        noTimeStamps();
        return w;
    }

    // The country code the settings give: "E1" (United States stored) or "-" (nothing stored,
    // and a system nation the country table does not know).
    void useCountryCode(const QString& code)
    {
        if (code == QLatin1String("E1")) {
            putSetting("Country", "225");
        } else {
            ASSERT_EQ(code, QStringLiteral("-"));
            store->deleteValue(hkey::LocalMachine, QStringLiteral("SOFTWARE\\Skelmar"), QStringLiteral("Country"));
            store->putText(hkey::CurrentUser, QStringLiteral("Control Panel\\International\\Geo"), "Nation", "999");
        }
        settings->discardEdits();
        settings->ensureLoaded();
        EXPECT_EQ(settings->countryCode(), code);
    }

    static bool waitUntil(const std::function<bool()>& done, int timeoutMs = 10000)
    {
        QDeadlineTimer patience(timeoutMs);
        while (!done()) {
            if (patience.hasExpired())
                return false;
            QTest::qWait(5);
        }
        return true;
    }

    QString gta2Folder;
    QMap<QString, QMap<QString, QString>> ini;
};
