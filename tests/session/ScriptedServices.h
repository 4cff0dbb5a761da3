#pragma once
// Name lookups and pings that answer when the test says so (or at once with a fixed answer):
// the test decides how long a lookup or a ping takes and in which order answers come back.
#include "discovery/NameLookup.h"
#include "ping/PingService.h"

#include <QMetaObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

template <typename Done>
struct ScriptedRequest {
    QString asked;
    QPointer<QObject> context;
    Done done;
    bool answered = false;
};

// Answers request `index` through the event loop, as the real services do.
template <typename Request, typename Answer>
void answerThroughEventLoop(Request& r, const Answer& answer)
{
    r.answered = true;
    if (r.context)
        QMetaObject::invokeMethod(r.context, [done = r.done, answer] { done(answer); }, Qt::QueuedConnection);
}

class ScriptedNames : public NameLookup {
public:
    using Request = ScriptedRequest<Done>;

    void lookup(const QString& name, QObject* context, Done done) override
    {
        requests.push_back(Request{name, context, std::move(done)});
        if (autoAnswer)
            answerThroughEventLoop(requests.back(), (*autoAnswer)(name));
    }
    void answer(size_t index, const QString& address) { answerThroughEventLoop(requests.at(index), address); }
    QStringList names() const
    {
        QStringList list;
        for (const Request& r : requests)
            list << r.asked;
        return list;
    }

    std::vector<Request> requests;
    // By default every name is its own address (the tests name hosts by address); nothing:
    // the resolver never answers on its own.
    std::optional<std::function<QString(const QString&)>> autoAnswer = [](const QString& name) { return name; };
};

class ScriptedPings : public PingService {
public:
    using Request = ScriptedRequest<Done>;

    void ping(const QString& address, QObject* context, Done done) override
    {
        requests.push_back(Request{address, context, std::move(done)});
        if (answersByItself)
            answerThroughEventLoop(requests.back(), autoAnswer);
    }
    void answer(size_t index, std::optional<int> pingMs) { answerThroughEventLoop(requests.at(index), pingMs); }
    QStringList addresses() const
    {
        QStringList list;
        for (const Request& r : requests)
            list << r.asked;
        return list;
    }

    std::vector<Request> requests;
    // Every ping is answered with `autoAnswer` (nothing: the host did not answer) unless
    // `answersByItself` is off: then only answer() does.
    bool answersByItself = true;
    std::optional<int> autoAnswer = 12;
};
