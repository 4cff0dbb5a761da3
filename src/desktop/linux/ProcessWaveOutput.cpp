#include "ProcessWaveOutput.h"

#include <QProcess>
#include <QTimer>

#include <utility>

std::unique_ptr<WaveOutput> makeSystemWaveOutput(const Configuration& configuration)
{
    return std::make_unique<ProcessWaveOutput>(configuration);
}

ProcessWaveOutput::ProcessWaveOutput(Configuration configuration, QObject* parent)
    : WaveOutput(parent), configuration_(std::move(configuration)), limit_(new QTimer(this))
{
    limit_->setSingleShot(true);
    limit_->setInterval(PlayLimitMs);
    connect(limit_, &QTimer::timeout, this, [this] {
        if (process_)
            process_->kill();
    });
}

ProcessWaveOutput::~ProcessWaveOutput()
{
    if (process_) {
        process_->disconnect(this);
        process_->kill();
        process_->waitForFinished(1000);
    }
}

QStringList ProcessWaveOutput::commandFor(const QString& file, const QString& device)
{
    QStringList command{QStringLiteral("aplay"), QStringLiteral("-q")};
    if (!device.isEmpty())
        command << QStringLiteral("-D") << device;
    // "--" so that a path beginning with "-" is still read as the file.
    command << QStringLiteral("--") << file;
    return command;
}

void ProcessWaveOutput::start(const QString& file)
{
    const QStringList command = commandFor(file, configuration_.soundDevice());
    process_ = new QProcess(this);
    // The player's complaints (no sound card, an odd file) are of no use to anyone here.
    process_->setStandardOutputFile(QProcess::nullDevice());
    process_->setStandardErrorFile(QProcess::nullDevice());
    process_->setProgram(command.first());
    process_->setArguments(command.mid(1));
    connect(process_, &QProcess::finished, this, [this](int exitCode, QProcess::ExitStatus status) {
        done(status == QProcess::NormalExit && exitCode == 0);
    });
    connect(process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // A player that never started reports nothing else; every other error ends in finished.
        if (error == QProcess::FailedToStart)
            done(false);
    });
    limit_->start();
    process_->start();
}

void ProcessWaveOutput::done(bool played)
{
    if (!process_)
        return;
    limit_->stop();
    process_->disconnect(this);
    process_->deleteLater();
    process_ = nullptr;
    emit finished(played);
}
