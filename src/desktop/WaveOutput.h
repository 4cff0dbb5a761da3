#pragma once
#include <QObject>
#include <QString>
#include <memory>

class Configuration;

// Plays one sound file without holding up the caller, and says when it is over. Only one file
// is given to an output at a time.
class WaveOutput : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void start(const QString& file) = 0;

signals:
    // The file has been played (true) or could not be (false).
    void finished(bool played);
};

// The desktop's own way to play a WAV file (a player program off Windows, the system's sound
// functions on Windows), set up by the configuration where the desktop offers a choice.
std::unique_ptr<WaveOutput> makeSystemWaveOutput(const Configuration& configuration);
