#pragma once
#include "WaveOutput.h"

#include <QQueue>
#include <memory>

// Plays sound files one after the other. Two alerts raised by one event each play in full, in
// order, as they did when playback held up the whole program; a sound asked for while another
// plays waits its turn. A few sounds at most wait: past that, new ones are dropped, so a
// player that hangs or a burst of alerts cannot pile up work.
class WavePlayer : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxWaiting = 4;

    explicit WavePlayer(std::unique_ptr<WaveOutput> output, QObject* parent = nullptr);
    ~WavePlayer() override;

    void play(const QString& file);
    // Replaces the output; a sound still playing on the old one is cut off and forgotten,
    // the waiting ones go to the new output. Returns the old output.
    std::unique_ptr<WaveOutput> setOutput(std::unique_ptr<WaveOutput> output);

    bool isPlaying() const { return playing_; }
    int waiting() const { return int(waiting_.size()); }

signals:
    // One file has been through the output: played, or failed (failures go nowhere else).
    void played(const QString& file, bool ok);

private:
    void startNext();
    void outputFinished(bool ok);
    void attach();

    std::unique_ptr<WaveOutput> output_;
    QQueue<QString> waiting_;
    QString current_;
    bool playing_ = false;
};
