#pragma once
#include <QObject>
#include <QString>
#include <functional>

// Resolves host names to the dotted text of their first IPv4 address without blocking the
// caller's thread. The program has one real implementation (worker threads); tests give
// scripted ones.
class NameLookup {
public:
    using Done = std::function<void(const QString& address)>;
    virtual ~NameLookup() = default;
    // `done` runs once on the caller's thread with the address, or empty text when the name
    // does not resolve, unless `context` is destroyed first. A name that already is a dotted
    // address comes back at once (still through the event loop).
    virtual void lookup(const QString& name, QObject* context, Done done) = 0;
};
