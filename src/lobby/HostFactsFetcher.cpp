#include "HostFactsFetcher.h"

#include "discovery/NameLookup.h"
#include "games/GameRowText.h"
#include "ping/PingService.h"

#include <algorithm>

HostFactsFetcher::HostFactsFetcher(NameLookup& lookup, PingService& ping, Settled settled, QObject* parent)
    : QObject(parent)
    , lookup_(lookup)
    , ping_(ping)
    , settled_(std::move(settled))
    , answers_(new QObject(this))
{
    clock_.start();
    deadlineTimer_.setSingleShot(true);
    connect(&deadlineTimer_, &QTimer::timeout, this, [this] { deadlinePassed(); });
}

void HostFactsFetcher::fetch(Ticket ticket, const HostQuestion& question)
{
    if (questions_.size() >= MaxOpenQuestions) {
        settled_(ticket, HostFacts{QString(), question.ping, std::nullopt});
        return;
    }
    questions_.push_back(Question{ticket, clock_.elapsed() + deadlineMs_, question.ping, false, QString()});
    // A timer already running fires no later than this question's deadline: the deadlines rise
    // with the tickets.
    if (!deadlineTimer_.isActive())
        armDeadline();
    lookup_.lookup(question.host, answers_, [this, ticket](const QString& address) { addressFound(ticket, address); });
}

void HostFactsFetcher::forgetAll()
{
    questions_.clear();
    deadlineTimer_.stop();
    // A fresh receiver for the questions to come; the old one goes once control is back in the
    // event loop (this may run inside one of its answers). Answers that still reach it find
    // no question with their ticket: tickets are never used twice.
    answers_->deleteLater();
    answers_ = new QObject(this);
}

HostFactsFetcher::Question* HostFactsFetcher::find(Ticket ticket)
{
    const auto it = std::lower_bound(questions_.begin(), questions_.end(), ticket,
                                     [](const Question& q, Ticket t) { return q.ticket < t; });
    return it != questions_.end() && it->ticket == ticket && !it->settled ? &*it : nullptr;
}

void HostFactsFetcher::addressFound(Ticket ticket, const QString& address)
{
    Question* question = find(ticket);
    if (!question)
        return; // its deadline passed meanwhile
    question->address = address;
    if (!question->ping) {
        settle(ticket, std::nullopt);
        return;
    }
    ping_.ping(address, answers_, [this, ticket](std::optional<int> pingMs) {
        // A host's facts never carry a ping of 0 ms or less, whatever service answered.
        settle(ticket, measuredPing(pingMs));
    });
}

void HostFactsFetcher::settle(Ticket ticket, std::optional<int> pingMs)
{
    Question* question = find(ticket);
    if (!question)
        return;
    question->settled = true;
    const HostFacts facts{question->address, question->ping, question->ping ? pingMs : std::nullopt};
    dropSettledFront();
    // Last: handing the facts on may run a Disconnect, which forgets every question.
    settled_(ticket, facts);
}

void HostFactsFetcher::deadlinePassed()
{
    const qint64 now = clock_.elapsed();
    // One at a time from the front: whatever a settled line leads to (even forgetAll) leaves
    // the deque in a state this loop can go on reading.
    while (!questions_.empty() && questions_.front().deadline <= now) {
        const Question late = std::move(questions_.front());
        questions_.pop_front();
        if (!late.settled)
            settled_(late.ticket, HostFacts{late.address, late.ping, std::nullopt});
    }
    dropSettledFront();
    armDeadline();
}

void HostFactsFetcher::dropSettledFront()
{
    while (!questions_.empty() && questions_.front().settled)
        questions_.pop_front();
}

void HostFactsFetcher::armDeadline()
{
    if (questions_.empty())
        return;
    deadlineTimer_.start(int(std::max<qint64>(0, questions_.front().deadline - clock_.elapsed())));
}
