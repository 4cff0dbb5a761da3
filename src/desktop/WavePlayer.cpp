/*
 * Puts a queue in front of one WaveOutput. play starts a file at once when nothing plays, and
 * otherwise queues it up to MaxWaiting. The output's finished signal, routed to outputFinished,
 * reports the file and starts the next waiting one.
 */
#include "WavePlayer.h"

WavePlayer::WavePlayer(std::unique_ptr<WaveOutput> output, QObject* parent) : QObject(parent), output_(std::move(output))
{
    attach();
}

WavePlayer::~WavePlayer() = default;

void WavePlayer::attach()
{
    if (output_)
        connect(output_.get(), &WaveOutput::finished, this, &WavePlayer::outputFinished);
}

void WavePlayer::play(const QString& file)
{
    if (playing_) {
        if (waiting_.size() < MaxWaiting)
            waiting_.enqueue(file);
        return;
    }
    current_ = file;
    playing_ = true;
    // With no output the file counts as failed at once, which emits played and moves on to the
    // next waiting file.
    if (output_)
        output_->start(file);
    else
        outputFinished(false);
}

std::unique_ptr<WaveOutput> WavePlayer::setOutput(std::unique_ptr<WaveOutput> output)
{
    if (output_)
        output_->disconnect(this);
    std::unique_ptr<WaveOutput> old = std::move(output_);
    output_ = std::move(output);
    attach();
    // Clearing playing_ drops the cut-off sound without a played signal, so startNext can hand the
    // queue to the new output.
    playing_ = false;
    startNext();
    return old;
}

void WavePlayer::outputFinished(bool ok)
{
    const QString file = current_;
    playing_ = false;
    current_.clear();
    emit played(file, ok);
    startNext();
}

void WavePlayer::startNext()
{
    if (!playing_ && !waiting_.isEmpty())
        play(waiting_.dequeue());
}
