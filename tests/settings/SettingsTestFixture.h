#pragma once
// Shared by the settings, settings dialog and first-run tests: a fresh in-memory registry and
// fresh settings over it for every test, and an environment that says nothing about locale or
// proxy unless a test sets it.
#include "settings/Settings.h"
#include "support/MemoryRegistryStore.h"

#include <QCoreApplication>
#include <QEvent>
#include <QList>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <optional>
#include <string>

// Sets environment variables for one test and puts the old values back afterwards.
class ScopedEnvironment {
public:
    ~ScopedEnvironment()
    {
        for (const auto& [name, old] : saved_) {
            if (old)
                qputenv(name.c_str(), *old);
            else
                qunsetenv(name.c_str());
        }
    }
    void set(const char* name, const QByteArray& value)
    {
        remember(name);
        qputenv(name, value);
    }
    void unset(const char* name)
    {
        remember(name);
        qunsetenv(name);
    }

private:
    void remember(const char* name)
    {
        if (saved_.count(name))
            return;
        saved_[name] = qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name)) : std::nullopt;
    }
    std::map<std::string, std::optional<QByteArray>> saved_;
};

class SettingsTest : public ::testing::Test {
protected:
    static inline const QString SettingsKey = QStringLiteral("SOFTWARE\\Skelmar");
    static inline const QString GeoKey = QStringLiteral("Control Panel\\International\\Geo");
    static inline const QString InternetKey =
        QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings");

    void SetUp() override
    {
        memory = std::make_unique<MemoryRegistryStore>();
        store = memory.get();
        settings = std::make_unique<Settings>(*store);
        env.set("LC_ALL", "C");
        env.unset("http_proxy");
        env.unset("HTTP_PROXY");
    }

    void TearDown() override { settings.reset(); }

    // Fresh settings over a fresh store (for tables of cases that each start from nothing).
    void freshStore()
    {
        memory = std::make_unique<MemoryRegistryStore>();
        store = memory.get();
        settings = std::make_unique<Settings>(*store);
    }

    void storeSetting(const QString& name, const QString& text) { store->putText(hkey::LocalMachine, SettingsKey, name, text); }
    std::optional<QString> storedSetting(const QString& name) const { return store->text(hkey::LocalMachine, SettingsKey, name); }
    void storeNation(const QString& nation) { store->putText(hkey::CurrentUser, GeoKey, QStringLiteral("Nation"), nation); }

    std::unique_ptr<MemoryRegistryStore> memory;
    MemoryRegistryStore* store = nullptr;
    std::unique_ptr<Settings> settings;
    ScopedEnvironment env;
};
