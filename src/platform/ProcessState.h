#pragma once
#include <QtGlobal>

// Whether the process with this id still runs. A program started detached is not this
// program's child, so its end is seen only by asking the system. An id of 0 or below is no
// process. A process that has ended but not been reaped yet counts as ended.
bool processRuns(qint64 processId);
