#pragma once
#include "platform/ProgramRunner.h"

#include <QList>

// Records the programs the code under test starts instead of starting them.
class RecordingRunner : public ProgramRunner {
public:
    struct Start {
        QString program;
        QStringList arguments;
        QString workingDir;
    };
    QString start(const QString& program, const QStringList& arguments, const QString& workingDir) override
    {
        starts.append({program, arguments, workingDir});
        return failure;
    }

    QList<Start> starts;
    QString failure; // what start() reports; empty for success
};
