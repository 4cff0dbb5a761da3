#pragma once
#include <QObject>
#include <QString>

class QSocketNotifier;

// Turns the signals that ask a program to end (SIGTERM from a service manager or a desktop
// logout, SIGINT from Ctrl+C, SIGHUP when the terminal goes) into an ordinary Qt signal, so
// the program can end the way its close box ends it: lobby told, settings written, lock gone.
// A hangup or interrupt that was ignored when the program started (nohup) stays ignored.
// The handler only writes one byte into a pipe; everything else runs in the event loop.
// One instance at a time; off POSIX systems it listens to nothing.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    // Puts the default handlers back: an end asked for after this ends the process at once.
    ~TerminationSignals() override;

    // Empty when the handlers are in place, else why not (as a sentence).
    const QString& problem() const { return problem_; }

signals:
    // The number of the signal that asked for the end (one emission per signal received).
    void endRequested(int signalNumber);

private:
    void readPending();

    QSocketNotifier* notifier_ = nullptr;
    unsigned taken_ = 0; // bit n: this object handles signal n
    QString problem_;
};
