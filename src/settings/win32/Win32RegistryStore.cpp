#include "Win32RegistryStore.h"

#include "common/AnsiCodePage.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <vector>

namespace {

// Values are settings, not documents; anything larger is refused rather than allocated.
constexpr DWORD MaxValueSize = 16 * 1024 * 1024;
// A key name has at most 255 characters; RegEnumKeyA needs room for the NUL too.
constexpr DWORD KeyNameBuffer = 256;

// The predefined roots are small negative numbers widened to a handle.
HKEY rootHandle(qint32 root)
{
    return reinterpret_cast<HKEY>(static_cast<LONG_PTR>(root));
}

// One key opened for the length of one call.
class OpenKey {
public:
    OpenKey(qint32 root, const QString& path, REGSAM access)
    {
        status_ = RegOpenKeyExA(rootHandle(root), toAnsi(path).constData(), 0, access, &key_);
    }
    ~OpenKey()
    {
        if (status_ == ERROR_SUCCESS)
            RegCloseKey(key_);
    }
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;

    bool ok() const { return status_ == ERROR_SUCCESS; }
    LONG status() const { return status_; }
    HKEY get() const { return key_; }

private:
    HKEY key_ = nullptr;
    LONG status_ = ERROR_INVALID_HANDLE;
};

} // namespace

bool Win32RegistryStore::keyExists(qint32 root, const QString& path)
{
    return OpenKey(root, path, KEY_QUERY_VALUE).ok();
}

bool Win32RegistryStore::keyOpensForChange(qint32 root, const QString& path)
{
    return OpenKey(root, path, KEY_ALL_ACCESS).ok();
}

long Win32RegistryStore::createKey(qint32 root, const QString& path)
{
    HKEY key = nullptr;
    const LONG status = RegCreateKeyExA(rootHandle(root), toAnsi(path).constData(), 0, nullptr,
                                        REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    if (status == ERROR_SUCCESS)
        RegCloseKey(key);
    return status;
}

long Win32RegistryStore::deleteKey(qint32 root, const QString& path)
{
    return RegDeleteKeyA(rootHandle(root), toAnsi(path).constData());
}

long Win32RegistryStore::queryValue(qint32 root, const QString& path, const QString& name, RegData& out)
{
    const OpenKey key(root, path, KEY_QUERY_VALUE);
    if (!key.ok())
        return key.status();
    const QByteArray valueName = toAnsi(name);
    // Another program may grow the value between asking its size and reading it; ask again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        DWORD type = 0;
        DWORD size = 0;
        LONG status = RegQueryValueExA(key.get(), valueName.constData(), nullptr, &type, nullptr, &size);
        if (status != ERROR_SUCCESS)
            return status;
        if (size > MaxValueSize)
            return ERROR_INVALID_DATA;
        QByteArray bytes(qsizetype(size), '\0');
        DWORD got = size;
        status = RegQueryValueExA(key.get(), valueName.constData(), nullptr, &type,
                                  reinterpret_cast<LPBYTE>(bytes.data()), &got);
        if (status == ERROR_MORE_DATA)
            continue;
        if (status != ERROR_SUCCESS)
            return status;
        bytes.truncate(qsizetype(qMin(got, size)));
        out.type = qint32(type);
        out.bytes = bytes;
        return ERROR_SUCCESS;
    }
    return ERROR_MORE_DATA;
}

long Win32RegistryStore::setValue(qint32 root, const QString& path, const QString& name, const RegData& data)
{
    const OpenKey key(root, path, KEY_SET_VALUE);
    if (!key.ok())
        return key.status();
    if (quint64(data.bytes.size()) > MaxValueSize)
        return ERROR_INVALID_DATA;
    return RegSetValueExA(key.get(), toAnsi(name).constData(), 0, DWORD(quint32(data.type)),
                          reinterpret_cast<const BYTE*>(data.bytes.constData()), DWORD(data.bytes.size()));
}

long Win32RegistryStore::deleteValue(qint32 root, const QString& path, const QString& name)
{
    const OpenKey key(root, path, KEY_ALL_ACCESS);
    if (!key.ok())
        return key.status();
    return RegDeleteValueA(key.get(), toAnsi(name).constData());
}

long Win32RegistryStore::valueNames(qint32 root, const QString& path, QStringList& out)
{
    out.clear();
    const OpenKey key(root, path, KEY_QUERY_VALUE);
    if (!key.ok())
        return key.status();
    DWORD longest = 0;
    const LONG status = RegQueryInfoKeyA(key.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                         &longest, nullptr, nullptr, nullptr);
    if (status != ERROR_SUCCESS)
        return status;
    std::vector<char> buffer(size_t(longest) + 1);
    for (DWORD index = 0;; ++index) {
        DWORD length = DWORD(buffer.size());
        if (RegEnumValueA(key.get(), index, buffer.data(), &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        out.append(fromAnsi(QByteArray(buffer.data(), qsizetype(qMin<DWORD>(length, DWORD(buffer.size()))))));
    }
    return ERROR_SUCCESS;
}

long Win32RegistryStore::subkeyNames(qint32 root, const QString& path, QStringList& out)
{
    out.clear();
    const OpenKey key(root, path, KEY_ENUMERATE_SUB_KEYS);
    if (!key.ok())
        return key.status();
    char buffer[KeyNameBuffer];
    for (DWORD index = 0; RegEnumKeyA(key.get(), index, buffer, KeyNameBuffer) == ERROR_SUCCESS; ++index) {
        buffer[KeyNameBuffer - 1] = '\0';
        out.append(fromAnsi(QByteArray(buffer)));
    }
    return ERROR_SUCCESS;
}
