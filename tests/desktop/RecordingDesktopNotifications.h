#pragma once
#include "platform/DesktopNotifications.h"

#include <QStringList>

// A desktop notification service that keeps what it is asked to show; the test plays the
// user's click and a service that is not there.
class RecordingDesktopNotifications : public DesktopNotifications {
public:
    void show(const QString& summary, const QString& body) override
    {
        summaries << summary;
        bodies << body;
        up = true;
    }
    void withdraw() override
    {
        up = false;
        ++withdrawals;
    }
    void click() { emit activated(); }
    void fail(const QString& reason) { emit unavailable(reason); }

    QStringList summaries;
    QStringList bodies;
    bool up = false;
    int withdrawals = 0;
};
