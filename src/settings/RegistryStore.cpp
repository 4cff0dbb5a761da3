/*
 * Makes the platform's store: the system registry on Windows, where home is unused, and otherwise
 * the file registry.reg inside home.
 */
#include "RegistryStore.h"

#ifdef Q_OS_WIN
#include "win32/Win32RegistryStore.h"
#else
#include "FileRegistryStore.h"
#endif

std::unique_ptr<RegistryStore> createSystemRegistryStore(const QString& home)
{
#ifdef Q_OS_WIN
    Q_UNUSED(home);
    return std::make_unique<Win32RegistryStore>();
#else
    return std::make_unique<FileRegistryStore>(home + QStringLiteral("/registry.reg"));
#endif
}
