// The registry core against the registry of the Wine prefix the test runs in: round trips in
// both views, and GTA2's key landing in the view the 32-bit game reads.
#include "settings/win32/RegistryWin32Core.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace registry_win32;

namespace {

constexpr std::uint32_t kLocalMachine = 0x80000002u;
// The same source is built as both a 64-bit and a 32-bit test program; pointer size tells which
// one is running.
constexpr bool kIs64BitProgram = sizeof(void*) == 8;

// Each char becomes one unsigned byte, so '\xE9' is stored as 0xE9; REG_SZ data carries its
// terminating NUL only when asked.
std::vector<std::uint8_t> bytesOf(const std::string& text, bool withNul)
{
    std::vector<std::uint8_t> out(text.begin(), text.end());
    if (withNul)
        out.push_back(0);
    return out;
}

// Removes the test's keys, deepest first, in both views, also when an assertion failed.
class RegistryRoundTrip : public ::testing::TestWithParam<View> {
protected:
    // Deepest first because deleteKey refuses a key that still has subkeys; results are ignored so
    // keys that are already gone do no harm, and both views are cleared whichever view the test
    // used.
    void TearDown() override
    {
        for (View view : {View::Native, View::Bits32}) {
            deleteKey(Key{kLocalMachine, base + "\\Sub\\Deeper", view});
            deleteKey(Key{kLocalMachine, base + "\\Sub", view});
            deleteKey(Key{kLocalMachine, base, view});
        }
    }

    // An empty `below` means the base key itself; the view comes from the test parameter.
    Key at(const std::string& below) const { return Key{kLocalMachine, below.empty() ? base : base + "\\" + below, GetParam()}; }

    const std::string base = "SOFTWARE\\SkelmarRoundTrip";
};

} // namespace

TEST_P(RegistryRoundTrip, KeysAndValuesComeBackAsWritten)
{
    // The base must not exist beforehand, or leftovers from an earlier run would hide errors.
    ASSERT_FALSE(keyExists(at("")));
    ASSERT_EQ(createKey(at("Sub\\Deeper")), ERROR_SUCCESS) << "parents are created with the key";
    EXPECT_TRUE(keyExists(at("Sub")));
    EXPECT_TRUE(keyOpensForChange(at("Sub")));

    // Text as ANSI bytes with their NUL, a DWORD, binary with NULs and high bytes inside.
    const std::vector<std::uint8_t> text = bytesOf("Caf\xE9 \x80 lobby", true);
    // Little-endian 0x8000002A: the top byte has its high bit set, so sign handling of bytes is
    // exercised.
    const std::vector<std::uint8_t> dword = {0x2A, 0x00, 0x00, 0x80};
    const std::vector<std::uint8_t> binary = {0x00, 0xFF, 0x10, 0x00, 0x7F};
    ASSERT_EQ(setValue(at("Sub"), "Location1", REG_SZ, text), ERROR_SUCCESS);
    ASSERT_EQ(setValue(at("Sub"), "DisableKeys", REG_DWORD, dword), ERROR_SUCCESS);
    ASSERT_EQ(setValue(at("Sub"), "Blob", REG_BINARY, binary), ERROR_SUCCESS);
    // The empty name addresses the key's default value.
    ASSERT_EQ(setValue(at("Sub"), "", REG_SZ, bytesOf("default", true)), ERROR_SUCCESS) << "the key's default value";

    struct Expected {
        const char* name;
        DWORD type;
        std::vector<std::uint8_t> bytes;
    };
    // Lookups use different letter case from the writes, since registry value names match
    // case-insensitively.
    for (const Expected& e : {Expected{"location1", REG_SZ, text}, Expected{"DISABLEKEYS", REG_DWORD, dword},
                              Expected{"Blob", REG_BINARY, binary}, Expected{"", REG_SZ, bytesOf("default", true)}}) {
        SCOPED_TRACE(e.name);
        Value value;
        ASSERT_EQ(queryValue(at("Sub"), e.name, value), ERROR_SUCCESS);
        EXPECT_EQ(value.type, e.type);
        EXPECT_EQ(value.bytes, e.bytes);
    }

    std::vector<std::string> names;
    ASSERT_EQ(valueNames(at("Sub"), names), ERROR_SUCCESS);
    // Enumeration order is not fixed, so sort first; the default value sorts first as "", and
    // names come back in the case they were written.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"", "Blob", "DisableKeys", "Location1"}));
    // The same vector is reused; only the direct child "Sub" is listed, not "Deeper".
    ASSERT_EQ(subkeyNames(at(""), names), ERROR_SUCCESS);
    EXPECT_EQ(names, std::vector<std::string>{"Sub"});

    // Sub still has Deeper below it, so deletion is refused and Sub remains.
    EXPECT_EQ(deleteKey(at("Sub")), ERROR_ACCESS_DENIED) << "a key with subkeys stays";
    ASSERT_EQ(deleteValue(at("Sub"), "Blob"), ERROR_SUCCESS);
    Value gone;
    EXPECT_EQ(queryValue(at("Sub"), "Blob", gone), ERROR_FILE_NOT_FOUND);
    // A second delete of the same value reports it as not found instead of succeeding.
    EXPECT_EQ(deleteValue(at("Sub"), "Blob"), ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(deleteKey(at("Sub\\Deeper")), ERROR_SUCCESS);
    ASSERT_EQ(deleteKey(at("Sub")), ERROR_SUCCESS);
    EXPECT_FALSE(keyExists(at("Sub")));
}

TEST_P(RegistryRoundTrip, MissingKeysAndOversizedValuesAreRefused)
{
    Value value;
    // Seeded with a stale entry to prove a failed enumeration clears its output.
    std::vector<std::string> names = {"stale"};
    EXPECT_EQ(queryValue(at("Nowhere"), "x", value), ERROR_FILE_NOT_FOUND);
    // setValue does not create a missing key.
    EXPECT_EQ(setValue(at("Nowhere"), "x", REG_SZ, bytesOf("x", true)), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(valueNames(at("Nowhere"), names), ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(subkeyNames(at("Nowhere"), names), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(deleteKey(at("Nowhere")), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(keyExists(Key{0x80000077u, "Software", GetParam()})) << "an unknown root";

    ASSERT_EQ(createKey(at("")), ERROR_SUCCESS);
    // One byte over kMaxValueSize; the refusal leaves nothing behind, as the following query
    // shows.
    const std::vector<std::uint8_t> huge(kMaxValueSize + 1, 'x');
    EXPECT_EQ(setValue(at(""), "Huge", REG_BINARY, huge), ERROR_INVALID_DATA);
    EXPECT_EQ(queryValue(at(""), "Huge", value), ERROR_FILE_NOT_FOUND);
}

// The name generator gives the two instances readable suffixes instead of indices.
INSTANTIATE_TEST_SUITE_P(BothViews, RegistryRoundTrip, ::testing::Values(View::Native, View::Bits32),
                         [](const auto& info) { return info.param == View::Native ? "Native" : "Bits32"; });

TEST(RegistryViews, Gta2KeysAreInThe32BitViewAndTheProgramsOwnInTheNativeOne)
{
    struct Case {
        const char* path;
        View view;
    };
    // These cases pin down the matching rules: case is ignored, a leading backslash is allowed,
    // the prefix must end at a path separator (so "ltdx" stays native), the path must begin at
    // "software", and an empty path is native.
    for (const Case& c : {Case{"software\\dma design ltd\\gta2\\network", View::Bits32},
                          Case{"SOFTWARE\\DMA Design Ltd\\GTA2", View::Bits32}, Case{"\\Software\\DMA Design Ltd", View::Bits32},
                          Case{"SOFTWARE\\Skelmar", View::Native}, Case{"software\\dma design ltdx", View::Native},
                          Case{"dma design ltd\\gta2", View::Native}, Case{"", View::Native}}) {
        EXPECT_EQ(viewForKey(c.path), c.view) << c.path;
        // key() must pick the same view that viewForKey reports.
        EXPECT_EQ(key(kLocalMachine, c.path).view, c.view) << c.path;
    }
}

// A value in one view is not seen in the other by a 64-bit program; a 32-bit one sees one view.
TEST(RegistryViews, The32BitViewIsSeparateFromThe64BitOne)
{
    const Key native{kLocalMachine, "SOFTWARE\\SkelmarViewCheck", View::Native};
    const Key bits32{kLocalMachine, "SOFTWARE\\SkelmarViewCheck", View::Bits32};
    ASSERT_EQ(createKey(bits32), ERROR_SUCCESS);
    // In a 64-bit program the native view is the 64-bit one, so the key is absent there; in a
    // 32-bit program both names reach the same view.
    EXPECT_EQ(keyExists(native), !kIs64BitProgram);
    EXPECT_EQ(deleteKey(bits32), ERROR_SUCCESS);
}

// The 64-bit program writes GTA2's network key through key(); the 32-bit program run after it
// in the same prefix (CrossViewReader below) must find the values where gta2.exe reads them.
TEST(CrossViewWriter, Gta2NetworkKeyIsWrittenWhereThe32BitGameReads)
{
    // key() routes this path to Bits32, the view a 32-bit game reads.
    const Key gta2 = key(kLocalMachine, "software\\dma design ltd\\gta2\\network");
    ASSERT_EQ(createKey(gta2), ERROR_SUCCESS);
    ASSERT_EQ(setValue(gta2, "Host", REG_SZ, bytesOf("127.0.0.1", true)), ERROR_SUCCESS);
    const std::vector<std::uint8_t> address = {0x3F, 0x00, 0x10, 0x20};
    ASSERT_EQ(setValue(gta2, "ConnectionAddress", REG_BINARY, address), ERROR_SUCCESS);
    // Only a 64-bit program has a native view that differs from the 32-bit one, so only there can
    // the absence be checked.
    if (kIs64BitProgram) {
        EXPECT_FALSE(keyExists(Key{kLocalMachine, gta2.path, View::Native})) << "written in the 64-bit view";
    }
}

TEST(CrossViewReader, Gta2NetworkKeyWrittenByThe64BitProgramIsHere)
{
    // The plain native view of a 32-bit program, as gta2.exe opens it.
    const Key gta2{kLocalMachine, "software\\dma design ltd\\gta2\\network", View::Native};
    // This test depends on CrossViewWriter having run earlier in the same prefix from the 64-bit
    // build; it finds the values only if they landed in the 32-bit view.
    ASSERT_FALSE(kIs64BitProgram) << "the reader is the 32-bit program";
    Value host;
    ASSERT_EQ(queryValue(gta2, "Host", host), ERROR_SUCCESS);
    EXPECT_EQ(host.type, DWORD(REG_SZ));
    EXPECT_EQ(host.bytes, bytesOf("127.0.0.1", true));
    Value address;
    ASSERT_EQ(queryValue(gta2, "ConnectionAddress", address), ERROR_SUCCESS);
    EXPECT_EQ(address.bytes, (std::vector<std::uint8_t>{0x3F, 0x00, 0x10, 0x20}));
}
