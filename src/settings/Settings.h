#pragma once
#include "cRegistry.h"

#include <QObject>
#include <QString>
#include <optional>

// The user's settings, stored as text values under HKEY_LOCAL_MACHINE\SOFTWARE\Skelmar. The
// first read loads every value from the store (first-run defaults come from the system's own
// settings); the settings dialog edits the values live, so every reader sees them as they are
// being edited; save() stores them all, and discardEdits() drops what was not saved, so the
// next read loads the store again.
//
// A load that meets a stored value it cannot use raises AppError to whichever reader came
// first; the values loaded before it stay, the rest keep their blank state, and later reads
// do not load again until discardEdits().
class Settings : public QObject {
    Q_OBJECT
public:
    // The check boxes of the settings. A state is 0 (off), 1 (on) or 2 (greyed; only ever read
    // from the store, the dialog never makes it).
    enum class Check { Flash1, Flash2, Flash3, Sound1, Sound2, Sound3, UseProxy, DisableKeys, TimeStamps };
    static constexpr int CheckCount = 9;

    // Raised for a check state other than 0, 1 and 2 and a list position outside the list.
    static constexpr qint32 ErrInvalidPropertyValue = 380;
    // What the ping and proxy port boxes put back for anything that is not a number.
    static inline const QString DefaultPing = QStringLiteral("150");
    static inline const QString DefaultProxyPort = QStringLiteral("8080");
    static constexpr int PingMaxLength = 3;
    static constexpr int ProxyPortMaxLength = 5;

    // `store` is not owned and must outlive the settings.
    explicit Settings(RegistryStore& store, QObject* parent = nullptr);
    ~Settings() override;

    // Loads the values unless that has been done (or tried) since the last discardEdits().
    void ensureLoaded() const;
    bool isLoaded() const { return loaded_; }

    int check(Check which) const;
    bool timeStamps() const { return check(Check::TimeStamps) == 1; }
    bool proxyEnabled() const { return check(Check::UseProxy) == 1; }
    // The user's country as a position in countryNames(), -1 for none.
    int countryIndex() const;
    // The watched countries of the first and second alert (-1: none) and their names ("" for none).
    int location1Index() const;
    int location2Index() const;
    QString location1Name() const;
    QString location2Name() const;
    // The ping box's text: the alerts read it as a number.
    QString pingText() const;
    QString proxyServer() const;
    QString proxyPortText() const;
    // The user's country as it travels to other players: the hexadecimal position ("E1"), "-"
    // for a nation the country table does not know, "FFFF" after saving with no country,
    // "FFFFFFFF" after loading a stored -1. Starts empty; loads and saves set it, and a stored
    // country outside the table leaves it as it was. Reading it loads nothing.
    const QString& countryCode() const { return countryCode_; }
    // Open GTA2's ports on the router (UPnP) while hosting; on unless the user switched it off.
    bool openRouterPorts() const;
    // Alerts also go to the desktop's notification service. Until the user chooses, that is
    // so exactly where the desktop has no notification area for the program's icon.
    bool desktopNotifications(bool notificationAreaAvailable) const;
    // Reconnect by itself when the lobby connection is lost (on unless turned off).
    bool reconnect() const;

    // Edits, as the dialog makes them. A check state other than 0, 1 and 2 raises AppError and
    // changes nothing; a list position is -1 or one of the countries.
    void setCheck(Check which, int state);
    void setCountryIndex(int index);
    void setLocation1Index(int index);
    void setLocation2Index(int index);
    void setPingText(const QString& text);
    void setProxyServer(const QString& text);
    void setProxyPortText(const QString& text);
    void setOpenRouterPorts(bool open);
    void setDesktopNotifications(bool on);
    void setReconnect(bool on);

    // Writes every value, in a fixed order, as text; then, as after discardEdits(), the next
    // read loads the store again. Raises AppError from the first write that fails: the values
    // written before it stay written, and the edits stay the live values.
    void save();
    // Forgets the edits: the next read loads the store again.
    void discardEdits();

    // The name of a check box's value in the store.
    static QString storeName(Check which);
    // True when the text reads as a number the way the boxes test it.
    static bool isNumberText(const QString& text);

signals:
    // A value may differ from what was read before: after an edit, and after a discard (the
    // next read loads the store).
    void changed();

private:
    struct Values {
        int checks[CheckCount] = {};
        int country = -1;
        int location1 = -1;
        int location2 = -1;
        QString ping;
        QString proxyServer;
        QString proxyPort;
        bool openRouterPorts = true;
        bool openRouterPortsChosen = false; // stored, or set since the load
        std::optional<bool> desktopNotifications; // unset: not chosen yet
        bool reconnect = true;
        bool reconnectChosen = false;
    };

    void load();
    void loadProxy(Values& v);
    void loadCountry(Values& v);
    void loadLocations(Values& v);
    void loadPing(Values& v);
    void loadAlerts(Values& v);
    void loadDisplayAndKeys(Values& v);
    void loadRouterPorts(Values& v);
    void loadDesktopNotifications(Values& v);
    void loadReconnect(Values& v);
    Variant readSetting(const QString& name);
    void writeSetting(const QString& name, const Variant& value);
    const Values& values() const;
    template <typename T>
    void edit(T& field, const T& value);

    cRegistry registry_;
    Values values_;
    QString countryCode_;
    bool loaded_ = false;
};
