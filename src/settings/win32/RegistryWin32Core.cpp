/*
 * Each registry operation here uses the ANSI registry functions. A Key names a root, a path and a
 * view; OpenKey opens that key with only the access the operation needs and closes it when it goes
 * out of scope. Each function returns a system error code or a yes/no. key() chooses the view
 * once, through viewForKey, so every later call on that Key opens the same view. Reads and writes
 * refuse values larger than kMaxValueSize. The enumerations stop at the first index the system
 * does not return.
 */
#include "RegistryWin32Core.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <algorithm>
#include <cctype>

namespace registry_win32 {
namespace {

// A key name has at most 255 characters; the enumeration needs room for the NUL too.
constexpr DWORD kKeyNameBuffer = 256;

// The predefined roots are small negative numbers widened to a handle.
HKEY rootHandle(std::uint32_t root) { return reinterpret_cast<HKEY>(static_cast<LONG_PTR>(static_cast<std::int32_t>(root))); }

// Bits32 adds KEY_WOW64_32KEY to the access mask; Native adds nothing, which leaves the program's
// own view.
REGSAM viewFlag(View view) { return view == View::Bits32 ? KEY_WOW64_32KEY : 0; }

// Compares byte by byte through std::tolower, so case is ignored only for letters it folds; a text
// shorter than the prefix never matches.
bool startsWithIgnoringCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size()
        && std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

// Owns a handle opened with RegOpenKeyExA for the length of one call. The handle is closed only if
// the open succeeded, and copying is deleted so one handle is never closed twice.
class OpenKey {
public:
    OpenKey(const Key& key, REGSAM access)
    {
        status_ = RegOpenKeyExA(rootHandle(key.root), key.path.c_str(), 0, access | viewFlag(key.view), &handle_);
    }
    ~OpenKey()
    {
        if (status_ == ERROR_SUCCESS)
            RegCloseKey(handle_);
    }
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;

    bool ok() const { return status_ == ERROR_SUCCESS; }
    LONG status() const { return status_; }
    HKEY get() const { return handle_; }

private:
    HKEY handle_ = nullptr;
    LONG status_ = ERROR_INVALID_HANDLE;
};

} // namespace

View viewForKey(std::string_view path)
{
    // Leading backslashes are dropped so a path written as \software\dma design ltd still matches.
    while (!path.empty() && path.front() == '\\')
        path.remove_prefix(1);
    constexpr std::string_view gameMaker = "software\\dma design ltd";
    if (!startsWithIgnoringCase(path, gameMaker))
        return View::Native;
    // Only the key itself or a path below it counts: software\dma design ltd\gta2 gives Bits32,
    // software\dma design ltdx gives Native.
    return path.size() == gameMaker.size() || path[gameMaker.size()] == '\\' ? View::Bits32 : View::Native;
}

Key key(std::uint32_t root, std::string path)
{
    const View view = viewForKey(path);
    return Key{root, std::move(path), view};
}

bool keyExists(const Key& key) { return OpenKey(key, KEY_QUERY_VALUE).ok(); }

bool keyOpensForChange(const Key& key) { return OpenKey(key, KEY_ALL_ACCESS).ok(); }

// RegCreateKeyExA also opens a key that already exists; the handle is closed at once because only
// the status is returned.
long createKey(const Key& key)
{
    HKEY handle = nullptr;
    const LONG status = RegCreateKeyExA(rootHandle(key.root), key.path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                        KEY_ALL_ACCESS | viewFlag(key.view), nullptr, &handle, nullptr);
    if (status == ERROR_SUCCESS)
        RegCloseKey(handle);
    return status;
}

long deleteKey(const Key& key)
{
    // RegDeleteKeyA always works in the native view.
    if (key.view == View::Native)
        return RegDeleteKeyA(rootHandle(key.root), key.path.c_str());
    // RegDeleteKeyExA takes the view flag, so a 64-bit build deletes the 32-bit copy of the key.
    return RegDeleteKeyExA(rootHandle(key.root), key.path.c_str(), viewFlag(key.view), 0);
}

long queryValue(const Key& key, const std::string& name, Value& out)
{
    const OpenKey open(key, KEY_QUERY_VALUE);
    if (!open.ok())
        return open.status();
    // Another program may grow the value between asking its size and reading it; ask again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        DWORD type = 0;
        DWORD size = 0;
        // The first call passes no buffer and only learns the type and the size in bytes.
        LONG status = RegQueryValueExA(open.get(), name.c_str(), nullptr, &type, nullptr, &size);
        if (status != ERROR_SUCCESS)
            return status;
        // The size is checked before allocating, so an oversized value is refused without a large
        // allocation.
        if (size > kMaxValueSize)
            return ERROR_INVALID_DATA;
        std::vector<std::uint8_t> bytes(size);
        DWORD got = size;
        status = RegQueryValueExA(open.get(), name.c_str(), nullptr, &type, bytes.data(), &got);
        if (status == ERROR_MORE_DATA)
            continue;
        if (status != ERROR_SUCCESS)
            return status;
        // got can come back smaller than size if the value shrank in between; the bytes are cut to
        // what was actually written.
        bytes.resize(std::min(got, size));
        out.type = type;
        out.bytes = std::move(bytes);
        return ERROR_SUCCESS;
    }
    // Reached only after three attempts that all met ERROR_MORE_DATA; out has not been touched.
    return ERROR_MORE_DATA;
}

long setValue(const Key& key, const std::string& name, std::uint32_t type, std::span<const std::uint8_t> bytes)
{
    // The size is checked before the key is opened, so an oversized value never opens it; the
    // DWORD cast below is then always in range.
    if (bytes.size() > kMaxValueSize)
        return ERROR_INVALID_DATA;
    const OpenKey open(key, KEY_SET_VALUE);
    if (!open.ok())
        return open.status();
    return RegSetValueExA(open.get(), name.c_str(), 0, type, bytes.data(), DWORD(bytes.size()));
}

long deleteValue(const Key& key, const std::string& name)
{
    const OpenKey open(key, KEY_SET_VALUE);
    if (!open.ok())
        return open.status();
    return RegDeleteValueA(open.get(), name.c_str());
}

long valueNames(const Key& key, std::vector<std::string>& out)
{
    out.clear();
    const OpenKey open(key, KEY_QUERY_VALUE);
    if (!open.ok())
        return open.status();
    // longest is the longest value name in characters without its NUL, so the buffer is one
    // larger.
    DWORD longest = 0;
    const LONG status = RegQueryInfoKeyA(open.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                         &longest, nullptr, nullptr, nullptr);
    if (status != ERROR_SUCCESS)
        return status;
    std::vector<char> buffer(size_t(longest) + 1);
    for (DWORD index = 0;; ++index) {
        // length is reset on each round because RegEnumValueA overwrites it with the length of the
        // name it returned.
        DWORD length = DWORD(buffer.size());
        // Any failure ends the loop, ERROR_NO_MORE_ITEMS included; the names gathered so far are
        // kept and the result is still success.
        if (RegEnumValueA(open.get(), index, buffer.data(), &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        out.emplace_back(buffer.data(), std::min<size_t>(length, buffer.size()));
    }
    return ERROR_SUCCESS;
}

long subkeyNames(const Key& key, std::vector<std::string>& out)
{
    out.clear();
    const OpenKey open(key, KEY_ENUMERATE_SUB_KEYS);
    if (!open.ok())
        return open.status();
    char buffer[kKeyNameBuffer];
    for (DWORD index = 0;; ++index) {
        DWORD length = kKeyNameBuffer;
        if (RegEnumKeyExA(open.get(), index, buffer, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        // The length is capped at the buffer minus its NUL, so the copy never reads past the
        // buffer.
        out.emplace_back(buffer, std::min<DWORD>(length, kKeyNameBuffer - 1));
    }
    return ERROR_SUCCESS;
}

} // namespace registry_win32
