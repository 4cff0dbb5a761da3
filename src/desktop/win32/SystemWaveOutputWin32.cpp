// Windows plays the file with the system's own sound function (WaveOutputWin32Core). It is
// called synchronously on a worker thread, so the window goes on while the sound plays and the
// player learns when it ended: with SND_ASYNC the next alert's sound would cut the previous
// one off.
#include "desktop/WaveOutput.h"

#include "WaveOutputWin32Core.h"

#include <QDir>
#include <QThread>
#include <atomic>
#include <memory>

namespace {
class SystemWaveOutput : public WaveOutput {
public:
    ~SystemWaveOutput() override
    {
        if (worker_) {
            worker_->disconnect(this);
            wave_win32::stopPlaying(); // ends the sound the worker is waiting on
            worker_->wait();
            delete worker_;
        }
    }

    void start(const QString& file) override
    {
        const std::wstring path = QDir::toNativeSeparators(file).toStdWString();
        auto ok = std::make_shared<std::atomic<bool>>(false);
        worker_ = QThread::create([path, ok] { ok->store(wave_win32::playFile(path).played); });
        connect(worker_, &QThread::finished, this, [this, ok] {
            worker_->wait(); // finished comes just before the thread's very end
            worker_->deleteLater();
            worker_ = nullptr;
            emit finished(ok->load());
        });
        worker_->start();
    }

private:
    QThread* worker_ = nullptr;
};
} // namespace

std::unique_ptr<WaveOutput> makeSystemWaveOutput(const Configuration&) { return std::make_unique<SystemWaveOutput>(); }
