#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The Windows registry through the ANSI registry functions, in plain C++ so it builds and is
// tested without Qt (Win32RegistryStore adapts it to RegistryStore). Paths and names are ANSI
// code page bytes; results are the system's own error codes (0 on success). Every call opens
// the key it needs and closes it before returning.
namespace registry_win32 {

enum class View {
    Native, // the view of the program's own bitness
    Bits32, // the view 32-bit programs see, also from a 64-bit program (KEY_WOW64_32KEY)
};

// GTA2 is a 32-bit program and reads its keys in the 32-bit view; a 64-bit build writing them
// in its native view would write where the game never looks. Everything else, Skelmar's own
// key among it, stays in the native view.
View viewForKey(std::string_view path);

struct Key {
    std::uint32_t root = 0; // a predefined root, e.g. 0x80000002 for HKEY_LOCAL_MACHINE
    std::string path;       // backslash-separated, below the root
    View view = View::Native;
};
// The key in the view its path belongs in.
Key key(std::uint32_t root, std::string path);

struct Value {
    std::uint32_t type = 0;
    std::vector<std::uint8_t> bytes; // as stored; text keeps its terminating NUL
};

// Values are settings, not documents; anything larger is refused rather than allocated.
inline constexpr std::uint32_t kMaxValueSize = 16 * 1024 * 1024;

bool keyExists(const Key& key);
// The key opens for changing its values and subkeys (a user without administrator rights can
// read most of HKEY_LOCAL_MACHINE but not change it).
bool keyOpensForChange(const Key& key);
// Creates the key and every missing parent.
long createKey(const Key& key);
// Deletes a key without subkeys, with its values.
long deleteKey(const Key& key);
long queryValue(const Key& key, const std::string& name, Value& out);
long setValue(const Key& key, const std::string& name, std::uint32_t type, std::span<const std::uint8_t> bytes);
long deleteValue(const Key& key, const std::string& name);
// Names in the registry's order.
long valueNames(const Key& key, std::vector<std::string>& out);
long subkeyNames(const Key& key, std::vector<std::string>& out);

} // namespace registry_win32
