#pragma once
#include "desktop/WaveOutput.h"
#include "desktop/WavePlayer.h"

#include <QStringList>
#include <memory>

// An output that keeps the files it is given and plays nothing until the test says a file
// has ended: the rules around playback without a sound device.
class RecordingWaveOutput : public WaveOutput {
public:
    void start(const QString& file) override { started << file; }
    void end(bool played = true) { emit finished(played); }
    QStringList started;
};

// Puts a recording output under a player for one test, and the one it had back.
class ScopedRecordingOutput {
public:
    explicit ScopedRecordingOutput(WavePlayer& player) : player_(player)
    {
        auto recording = std::make_unique<RecordingWaveOutput>();
        output = recording.get();
        previous_ = player_.setOutput(std::move(recording));
    }
    ~ScopedRecordingOutput()
    {
        // Whatever still waits is played to the end here, not on the other output.
        while (player_.isPlaying())
            output->end();
        player_.setOutput(std::move(previous_));
    }
    RecordingWaveOutput* output;

private:
    WavePlayer& player_;
    std::unique_ptr<WaveOutput> previous_;
};
