/*
 * Forwards every call to one ThreadedNameLookup, created on first use.
 */
#include "HostLookup.h"

#include "ThreadedNameLookup.h"

void lookupHost(const QString& name, QObject* context, std::function<void(const QString& address)> done)
{
    static ThreadedNameLookup lookup;
    lookup.lookup(name, context, std::move(done));
}
