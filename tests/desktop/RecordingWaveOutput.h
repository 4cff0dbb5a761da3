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

// Puts a recording output under the program's player for one test, and the real one back.
class ScopedRecordingOutput {
public:
    ScopedRecordingOutput()
    {
        auto recording = std::make_unique<RecordingWaveOutput>();
        output = recording.get();
        previous_ = WavePlayer::shared().setOutput(std::move(recording));
    }
    ~ScopedRecordingOutput()
    {
        // Whatever still waits is played to the end here, not on the real output.
        while (WavePlayer::shared().isPlaying())
            output->end();
        WavePlayer::shared().setOutput(std::move(previous_));
    }
    RecordingWaveOutput* output;

private:
    std::unique_ptr<WaveOutput> previous_;
};
