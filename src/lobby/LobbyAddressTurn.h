#pragma once
#include <QString>
#include <QStringList>

// Which of a lobby host's addresses the next connect attempt takes. A lobby name may stand for
// several linked servers; taking them in turn means a lost or frozen server is traded for a
// living one at the next attempt. The addresses are looked up again for every attempt, so the
// turn follows the last address used rather than a position in a list that may have changed.
class LobbyAddressTurn {
public:
    // The address after the one used last (the first when that one is gone from the list or
    // nothing was used yet); empty for an empty list. Remembers the pick.
    QString next(const QStringList& addresses);
    void forget() { last_.clear(); }
    const QString& last() const { return last_; }

private:
    QString last_;
};
