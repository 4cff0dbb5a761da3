#pragma once
#include "NameLookup.h"

// The program's name lookup: the blocking resolveHost on worker threads of its own, so the
// asynchronous and the blocking form always give the same address for the same name, and a
// slow resolver never holds up the caller's thread. Names that cannot be host names (empty,
// too long, holding NUL) come back empty without a thread; dotted addresses come back as they
// are.
class ThreadedNameLookup final : public NameLookup {
public:
    void lookup(const QString& name, QObject* context, Done done) override;
};
