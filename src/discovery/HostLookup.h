#pragma once
#include <QObject>
#include <QString>
#include <functional>

// Resolves a host name to the dotted text of its first IPv4 address without blocking the
// window, through the program's ThreadedNameLookup. `done` runs once on the caller's thread
// with the address, or empty text when the name does not resolve, unless `context` is
// destroyed first. A name that already is a dotted address comes back at once (still through
// the event loop). New code takes a NameLookup instead.
void lookupHost(const QString& name, QObject* context, std::function<void(const QString& address)> done);
