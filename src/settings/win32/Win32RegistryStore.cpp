/*
 * Adapts the registry core to RegistryStore. Each method converts the root to the core's unsigned
 * root and the path and names to ANSI bytes. It then builds the Key through registry_win32::key,
 * so the view is chosen from the converted path, and passes the core's status back unchanged.
 * Results travel the other way: value bytes are copied into a QByteArray, and names are converted
 * back with fromAnsi.
 */
#include "Win32RegistryStore.h"

#include "RegistryWin32Core.h"
#include "common/AnsiCodePage.h"

#include <span>

// Only the conversions between Qt's types and the registry core's live here.
namespace {

registry_win32::Key keyOf(qint32 root, const QString& path)
{
    // quint32(root) keeps the bit pattern, so a negative root such as the one for
    // HKEY_LOCAL_MACHINE reaches the core as its unsigned value.
    return registry_win32::key(quint32(root), toAnsi(path).toStdString());
}

std::string ansi(const QString& text) { return toAnsi(text).toStdString(); }

QStringList fromAnsiNames(const std::vector<std::string>& names)
{
    QStringList out;
    for (const std::string& name : names)
        out.append(fromAnsi(QByteArray::fromStdString(name)));
    return out;
}

} // namespace

bool Win32RegistryStore::keyExists(qint32 root, const QString& path) { return registry_win32::keyExists(keyOf(root, path)); }

bool Win32RegistryStore::keyOpensForChange(qint32 root, const QString& path)
{
    return registry_win32::keyOpensForChange(keyOf(root, path));
}

long Win32RegistryStore::createKey(qint32 root, const QString& path) { return registry_win32::createKey(keyOf(root, path)); }

long Win32RegistryStore::deleteKey(qint32 root, const QString& path) { return registry_win32::deleteKey(keyOf(root, path)); }

long Win32RegistryStore::queryValue(qint32 root, const QString& path, const QString& name, RegData& out)
{
    registry_win32::Value value;
    const long status = registry_win32::queryValue(keyOf(root, path), ansi(name), value);
    // out is filled only on success, so a failed read leaves the caller's RegData as it was.
    if (status == regstatus::Ok) {
        out.type = qint32(value.type);
        // The bytes are copied exactly as stored, so text still ends with its NUL.
        out.bytes = QByteArray(reinterpret_cast<const char*>(value.bytes.data()), qsizetype(value.bytes.size()));
    }
    return status;
}

long Win32RegistryStore::setValue(qint32 root, const QString& path, const QString& name, const RegData& data)
{
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(data.bytes.constData()), size_t(data.bytes.size()));
    return registry_win32::setValue(keyOf(root, path), ansi(name), quint32(data.type), bytes);
}

long Win32RegistryStore::deleteValue(qint32 root, const QString& path, const QString& name)
{
    return registry_win32::deleteValue(keyOf(root, path), ansi(name));
}

long Win32RegistryStore::valueNames(qint32 root, const QString& path, QStringList& out)
{
    std::vector<std::string> names;
    const long status = registry_win32::valueNames(keyOf(root, path), names);
    // out is replaced even on failure; the core clears its list before opening the key, so a key
    // that cannot be opened gives an empty list.
    out = fromAnsiNames(names);
    return status;
}

long Win32RegistryStore::subkeyNames(qint32 root, const QString& path, QStringList& out)
{
    std::vector<std::string> names;
    const long status = registry_win32::subkeyNames(keyOf(root, path), names);
    out = fromAnsiNames(names);
    return status;
}
