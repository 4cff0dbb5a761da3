#include "KeyBlocker.h"

#include <utility>

KeyBlocker::KeyBlocker(KeyGrab& grab, std::function<bool()> disableKeysSetting, QObject* parent)
    : QObject(parent), grab_(grab), disableKeysSetting_(std::move(disableKeysSetting))
{
}

KeyBlocker::~KeyBlocker() { grab_.release(); }

void KeyBlocker::setWanted(bool wanted)
{
    if (!wanted) {
        grab_.release();
        setProblem(QString());
        if (std::exchange(wanted_, false))
            emit wantedChanged(false);
        return;
    }
    const bool changed = !std::exchange(wanted_, true);
    // A second tick sets no second grab; it only retries when nothing is held (another
    // program may have let the keys go since).
    if (changed || !grab_.isGrabbed()) {
        grab_.grab();
        const QString problem = QString::fromStdString(grab_.problem());
        setProblem(problem);
        if (!problem.isEmpty())
            emit couldNotBlock(problem);
    }
    if (changed)
        emit wantedChanged(true);
}

bool KeyBlocker::isActive() const { return wanted_ && grab_.isGrabbed(); }

void KeyBlocker::joinedGameWindowFound() { tickIfTheSettingAsks(); }

void KeyBlocker::hostedGameWindowClosed() { tickIfTheSettingAsks(); }

void KeyBlocker::tickIfTheSettingAsks()
{
    // A box the user cannot untick must not be ticked for them.
    if (!grab_.unavailable().empty())
        return;
    if (disableKeysSetting_ && disableKeysSetting_())
        setWanted(true);
}

void KeyBlocker::setProblem(const QString& problem)
{
    if (problem == problem_)
        return;
    problem_ = problem;
    emit problemChanged(problem_);
}
