#pragma once
#include <QByteArray>
#include <QProcess>
#include <QStringList>

// An Xvfb of the test's own, for tests that stop the server or act as its window manager:
// nothing else runs on it, so nothing else is disturbed.
class PrivateXServer {
public:
    PrivateXServer() = default;
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    // Lets the server choose a free display number and waits until it accepts clients.
    bool start();
    // The same display number once more, after stop().
    bool restart();
    void stop();

    // ":N", for XOpenDisplay.
    QByteArray displayName() const { return ":" + number_; }

private:
    bool launch(QStringList arguments);
    bool acceptsClients() const;

    QProcess process_;
    QByteArray number_;
};
