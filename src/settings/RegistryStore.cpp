#include "RegistryStore.h"

#include "common/SkelmarHome.h"

#ifdef Q_OS_WIN
#include "win32/Win32RegistryStore.h"
#else
#include "FileRegistryStore.h"
#endif

namespace {
std::unique_ptr<RegistryStore>& sharedSlot()
{
    static std::unique_ptr<RegistryStore> store;
    return store;
}
} // namespace

RegistryStore& RegistryStore::shared()
{
    std::unique_ptr<RegistryStore>& store = sharedSlot();
    if (!store) {
#ifdef Q_OS_WIN
        store = std::make_unique<Win32RegistryStore>();
#else
        // Made on first use, so that a home chosen after start (SKELMAR_HOME) is the one used.
        store = std::make_unique<FileRegistryStore>(skelmarHome() + QStringLiteral("/registry.reg"));
#endif
    }
    return *store;
}

void RegistryStore::setShared(std::unique_ptr<RegistryStore> store)
{
    sharedSlot() = std::move(store);
}
