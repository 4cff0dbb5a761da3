#pragma once
#include <QString>
#include <QStringList>

// System commands the network tests run to build and tear down their namespaces (ip, nft,
// sysctl, ss, ...), each given at most 10 seconds.

// The command's output (standard output and error together); empty when it did not finish.
QString commandOutput(const QStringList& command);
// Runs the command; false, with what went wrong in `why`, when it did not finish or failed.
bool runCommand(const QStringList& command, QString& why);
// True once no process has this id any more.
bool processIsGone(qint64 pid);
