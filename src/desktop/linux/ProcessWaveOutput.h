#pragma once
#include "common/Configuration.h"
#include "desktop/WaveOutput.h"

#include <QStringList>

class QProcess;
class QTimer;

// Plays a file with ALSA's command-line player: "aplay -q [-D DEVICE] -- FILE", the device
// from skelmar.ini ([sound] device; empty or absent: the desktop's default device, which on a
// PulseAudio or PipeWire desktop leads into the sound server). The player runs as a separate
// process started with an argument list, so the window never waits for it and no shell reads
// the path. A player still running after PlayLimitMs is stopped: GTA2's voices last a few
// seconds, and one stuck on a busy device must not hold back the next.
class ProcessWaveOutput : public WaveOutput {
    Q_OBJECT
public:
    static constexpr int PlayLimitMs = 30000;

    explicit ProcessWaveOutput(Configuration configuration, QObject* parent = nullptr);
    ~ProcessWaveOutput() override;

    void start(const QString& file) override;

    // The player's program and arguments for a file and a device (empty: the default one).
    static QStringList commandFor(const QString& file, const QString& device);

private:
    void done(bool played);

    Configuration configuration_;
    QProcess* process_ = nullptr;
    QTimer* limit_;
};
