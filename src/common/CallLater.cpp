/*
 * Defers the call as a queued invocation on the context, or as a zero-delay timer when there is
 * none.
 */
#include "CallLater.h"

#include <QMetaObject>
#include <QTimer>

void callLater(QObject* context, std::function<void()> call)
{
    if (context)
        QMetaObject::invokeMethod(context, std::move(call), Qt::QueuedConnection);
    else
        QTimer::singleShot(0, std::move(call));
}
