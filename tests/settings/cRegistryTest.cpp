// The registry cursor over a real file store: reads and their types, writes and their type
// rules, every error number and text, enumeration and the file-type associations.
#include "RegistryTestSupport.h"

#include "settings/cRegistry.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace registrytest;

namespace {

// The same section path the settings fixture stores its values under.
const QString kSection = QStringLiteral("SOFTWARE\\Skelmar");

// Runs the action and returns the AppError it throws, or nullopt when it returns normally; any
// other exception type goes on to gtest.
std::optional<AppError> errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const AppError& e) {
        return e;
    }
    return std::nullopt;
}

// The source text the cursor puts on its errors: the executable name with ".cRegistry" appended.
QString source()
{
    return executableName() + QStringLiteral(".cRegistry");
}

// Members are built in declaration order, so the folder exists before store opens a file in it,
// and reg binds to that store; the cursor starts at HKEY_LOCAL_MACHINE and kSection.
class cRegistryTest : public ::testing::Test {
protected:
    cRegistryTest() : store(folder.open()), reg(*store)
    {
        reg.setClassKey(hkey::LocalMachine);
        reg.setSectionKey(kSection);
    }

    // Puts raw data in place the way another program (or Windows itself) could have.
    void put(const QString& name, const RegData& d, const QString& section = kSection)
    {
        // The key is created first because setValue through the store needs an existing key.
        // Writing straight to the store skips cRegistry's type rules, so any type and byte layout
        // can be planted.
        ASSERT_EQ(store->createKey(hkey::LocalMachine, section), regstatus::Ok);
        ASSERT_EQ(store->setValue(hkey::LocalMachine, section, name, d), regstatus::Ok);
    }

    // Returns the raw type and bytes, or nullopt when the query does not return Ok, so tests can
    // see exactly what cRegistry wrote.
    std::optional<RegData> stored(const QString& name, qint32 root = hkey::LocalMachine,
                                  const QString& section = kSection)
    {
        RegData d;
        if (store->queryValue(root, section, name, d) != regstatus::Ok)
            return std::nullopt;
        return d;
    }

    StoreFolder folder;
    std::unique_ptr<FileRegistryStore> store;
    cRegistry reg;
};

// ---- reading ----

TEST_F(cRegistryTest, MissingKeyOrValueReadsAsTheEmptyVariantThatCallersTreatAsNotSet)
{
    // Storing "Other" makes kSection exist, so the loop covers both a missing key and a missing
    // value in an existing key.
    put(QStringLiteral("Other"), data(regtype::Sz, QByteArray("x\0", 2)));
    for (const QString& section : {QStringLiteral("SOFTWARE\\Nowhere"), kSection}) {
        SCOPED_TRACE(section.toStdString());
        reg.setSectionKey(section);
        reg.setValueKey(QStringLiteral("Missing"));
        reg.setValueType(regtype::Sz);
        const Variant v = reg.Value();
        EXPECT_TRUE(v.isEmpty());
        // The empty variant compares equal both to a null QString and to an empty one, has length
        // 0 and converts to the number 0.
        EXPECT_TRUE(v == QString());
        EXPECT_TRUE(v == QStringLiteral(""));
        EXPECT_EQ(v.length(), 0);
        EXPECT_EQ(v.toNumber(), 0);
        EXPECT_EQ(reg.ValueType(), regtype::Sz) << "a failed read leaves ValueType alone";
    }
}

TEST_F(cRegistryTest, MissingValueReadsAsDefaultWhenOneIsSet)
{
    reg.setValueKey(QStringLiteral("Missing"));
    // With a default set, an absent value reads as that default instead of the empty variant.
    reg.setDefault(Variant(QStringLiteral("fallback")));
    EXPECT_TRUE(reg.Value() == QStringLiteral("fallback"));
}

// One stored type and byte layout, and the variant a read should turn it into.
struct ReadCase {
    const char* label;
    RegData stored;
    Variant expected;
};

TEST_F(cRegistryTest, ReadTurnsEachStoredTypeIntoItsVariantAndReportsTheType)
{
    // The big-endian cases read the bytes most significant first: 02 01 00 00 becomes 0x02010000.
    // A two-byte plain dword 01 02 is read little-endian and padded: 0x0201. Types with no
    // conversion (binary, link, none, 11) come back as the exact bytes.
    const ReadCase cases[] = {
        {"text", data(regtype::Sz, QByteArray("hello\0", 6)), Variant(QStringLiteral("hello"))},
        {"empty text, size 0", data(regtype::Sz, QByteArray()), Variant(QStringLiteral(""))},
        {"empty text, only the NUL", data(regtype::Sz, QByteArray(1, '\0')), Variant(QStringLiteral(""))},
        {"text without its NUL loses the last byte", data(regtype::Sz, QByteArray("ab")), Variant(QStringLiteral("a"))},
        {"Windows-1252 text", data(regtype::Sz, QByteArray("caf\xe9 \x80\0", 7)), Variant(QStringLiteral(u"café €"))},
        {"multi-string keeps inner NULs", data(regtype::MultiSz, QByteArray("a\0b\0\0", 5)),
         Variant(QString::fromUtf16(u"a\0b\0", 4))},
        {"dword", data(regtype::Dword, bytesOf({0x0a, 0, 0, 0})), Variant::fromInt32(10)},
        {"dword all ones", data(regtype::Dword, bytesOf({0xff, 0xff, 0xff, 0xff})), Variant::fromInt32(-1)},
        {"short dword is zero-padded", data(regtype::Dword, bytesOf({0x01, 0x02})), Variant::fromInt32(0x0201)},
        {"big-endian dword stored as the number 0x102", data(regtype::DwordBigEndian, bytesOf({0x02, 0x01, 0, 0})),
         Variant::fromInt32(0x02010000)},
        {"big-endian dword, bytes 00 00 01 02 in memory", data(regtype::DwordBigEndian, bytesOf({0, 0, 0x01, 0x02})),
         Variant::fromInt32(0x00000102)},
        {"binary, exactly the stored bytes", data(regtype::Binary, bytesOf({1, 2, 3})), Variant::fromBytes(bytesOf({1, 2, 3}))},
        {"empty binary", data(regtype::Binary, QByteArray()), Variant::fromBytes(QByteArray())},
        {"link", data(regtype::Link, bytesOf({'x', 0})), Variant::fromBytes(bytesOf({'x', 0}))},
        {"none", data(regtype::None, bytesOf({9})), Variant::fromBytes(bytesOf({9}))},
        {"qword", data(11, bytesOf({1, 2, 3, 4, 5, 6, 7, 8})), Variant::fromBytes(bytesOf({1, 2, 3, 4, 5, 6, 7, 8}))},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.label);
        put(QStringLiteral("V"), c.stored);
        reg.setValueKey(QStringLiteral("V"));
        // ValueType is set to Binary before each read, so the check below proves that a successful
        // read replaces it with the stored type.
        reg.setValueType(regtype::Binary);
        const Variant v = reg.Value();
        EXPECT_EQ(v.kind(), c.expected.kind());
        EXPECT_TRUE(v == c.expected);
        EXPECT_EQ(reg.ValueType(), c.stored.type);
    }
}

TEST_F(cRegistryTest, EmptyTextIsTextNotTheDefault)
{
    // Empty text with size 0 is still a stored value, so the default is not used and the kind
    // stays Text.
    put(QStringLiteral("Empty"), data(regtype::Sz, QByteArray()));
    reg.setValueKey(QStringLiteral("Empty"));
    reg.setDefault(Variant(QStringLiteral("fallback")));
    const Variant v = reg.Value();
    EXPECT_EQ(v.kind(), Variant::Kind::Text);
    EXPECT_TRUE(v == QStringLiteral(""));
}

TEST_F(cRegistryTest, ReadingADwordSetsValueTypeToDwordWhateverTheCallerSet)
{
    put(QStringLiteral("Count"), data(regtype::Dword, bytesOf({7, 0, 0, 0})));
    reg.setValueKey(QStringLiteral("Count"));
    reg.setValueType(regtype::Sz);
    EXPECT_EQ(reg.Value().integer(), 7);
    EXPECT_EQ(reg.ValueType(), regtype::Dword);
}

TEST_F(cRegistryTest, ExpandableTextIsExpandedFromTheEnvironmentLeavingUnknownNamesAlone)
{
    // These variables are process-wide and not scoped, which is why they are unset again at the
    // end.
    qputenv("SKELMAR_REGTEST_DIR", "/srv/games");
    qputenv("SKELMAR_REGTEST_EMPTY", "");
    qunsetenv("SKELMAR_REGTEST_UNSET");
    const struct {
        const char* stored;
        QString expected;
    } cases[] = {
        {"%SKELMAR_REGTEST_DIR%\\gta2", QStringLiteral("/srv/games\\gta2")},
        {"a%SKELMAR_REGTEST_EMPTY%b", QStringLiteral("ab")},
        {"%SKELMAR_REGTEST_UNSET%\\x", QStringLiteral("%SKELMAR_REGTEST_UNSET%\\x")},
        {"%SKELMAR_REGTEST_UNSET%SKELMAR_REGTEST_DIR%", QStringLiteral("%SKELMAR_REGTEST_UNSET%SKELMAR_REGTEST_DIR%")},
        {"100%% sure", QStringLiteral("100%% sure")},
        {"50% and %SKELMAR_REGTEST_DIR", QStringLiteral("50% and %SKELMAR_REGTEST_DIR")},
        {"%SKELMAR_REGTEST_DIR%%SKELMAR_REGTEST_DIR%", QStringLiteral("/srv/games/srv/games")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // QByteArray from a C string stops at the first NUL, so the terminator that stored text
        // carries is appended by hand.
        QByteArray bytes(c.stored);
        bytes.append('\0');
        put(QStringLiteral("Path"), data(regtype::ExpandSz, bytes));
        reg.setValueKey(QStringLiteral("Path"));
        EXPECT_EQ(reg.Value().toText(), c.expected);
        EXPECT_EQ(reg.ValueType(), regtype::ExpandSz);
    }
    qunsetenv("SKELMAR_REGTEST_DIR");
    qunsetenv("SKELMAR_REGTEST_EMPTY");
}

// ---- writing ----

struct WriteCase {
    const char* label;
    qint32 valueType;
    Variant value;
    std::optional<RegData> expected; // nullopt: nothing is written
};

TEST_F(cRegistryTest, WriteStoresEachKindOfValueByTheTypeRules)
{
    // A %NAME% reference needs at least one character between the signs, so "a%%b" stays plain
    // while "%%%" becomes expandable; the reverse also holds, and an expandable type with no
    // reference is stored plain. Numbers are stored as decimal text plus NUL, in the ANSI code
    // page. An array stores all but its last two elements: 16 become 14, and 2 become none. A
    // 16-bit -1 is sign-extended to FF FF FF FF, and the big-endian type is written little-endian
    // as a plain dword. Byte, text and array values given a dword type write nothing and raise
    // nothing.
    const WriteCase cases[] = {
        {"text", regtype::Sz, Variant(QStringLiteral("hello")), data(regtype::Sz, QByteArray("hello\0", 6))},
        {"one percent sign stays plain", regtype::Sz, Variant(QStringLiteral("50%")), data(regtype::Sz, QByteArray("50%\0", 4))},
        {"a %NAME% reference becomes expandable", regtype::Sz, Variant(QStringLiteral("%TEMP%\\x")),
         data(regtype::ExpandSz, QByteArray("%TEMP%\\x\0", 9))},
        {"percent signs side by side stay plain", regtype::Sz, Variant(QStringLiteral("a%%b")),
         data(regtype::Sz, QByteArray("a%%b\0", 5))},
        {"percent signs two apart count", regtype::Sz, Variant(QStringLiteral("%%%")),
         data(regtype::ExpandSz, QByteArray("%%%\0", 4))},
        {"expandable type without a reference is stored plain", regtype::ExpandSz, Variant(QStringLiteral("plain")),
         data(regtype::Sz, QByteArray("plain\0", 6))},
        {"number 1 as text is two bytes", regtype::Sz, Variant::fromInt16(1), data(regtype::Sz, QByteArray("1\0", 2))},
        {"negative number as text", regtype::Sz, Variant::fromInt32(-5), data(regtype::Sz, QByteArray("-5\0", 3))},
        {"byte as text", regtype::Sz, Variant::fromByte(7), data(regtype::Sz, QByteArray("7\0", 2))},
        {"empty as text is one NUL", regtype::Sz, Variant(), data(regtype::Sz, QByteArray(1, '\0'))},
        {"text in the ANSI code page", regtype::Sz, Variant(QStringLiteral(u"café €")),
         data(regtype::Sz, QByteArray("caf\xe9 \x80\0", 7))},
        {"16-element array stores 14 bytes", regtype::Binary,
         Variant::fromBytes(bytesOf({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0, 0})),
         data(regtype::Binary, bytesOf({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}))},
        {"2-element array stores nothing but the value", regtype::Binary, Variant::fromBytes(bytesOf({0, 0})),
         data(regtype::Binary, QByteArray())},
        {"dword", regtype::Dword, Variant::fromInt32(10), data(regtype::Dword, bytesOf({0x0a, 0, 0, 0}))},
        {"16-bit -1 as dword", regtype::Dword, Variant::fromInt16(-1), data(regtype::Dword, bytesOf({0xff, 0xff, 0xff, 0xff}))},
        {"big-endian type is written as a plain dword", regtype::DwordBigEndian, Variant::fromInt32(0x01020304),
         data(regtype::Dword, bytesOf({4, 3, 2, 1}))},
        {"byte as dword writes nothing", regtype::Dword, Variant::fromByte(5), std::nullopt},
        {"text as dword writes nothing", regtype::Dword, Variant(QStringLiteral("5")), std::nullopt},
        {"array as dword writes nothing", regtype::DwordBigEndian, Variant::fromBytes(bytesOf({1, 2, 3, 4})), std::nullopt},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Clearing first lets a case that writes nothing be told apart from the previous case's
        // value.
        store->deleteValue(hkey::LocalMachine, kSection, QStringLiteral("V"));
        reg.setValueKey(QStringLiteral("V"));
        reg.setValueType(c.valueType);
        EXPECT_FALSE(errorOf([&] { reg.setValue(c.value); }).has_value());
        const std::optional<RegData> got = stored(QStringLiteral("V"));
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (got) {
            EXPECT_EQ(got->type, c.expected->type);
            EXPECT_EQ(got->bytes.toHex(' ').toStdString(), c.expected->bytes.toHex(' ').toStdString());
        }
        // Even when the stored type differs (Sz turned into ExpandSz, or the reverse), the
        // cursor's ValueType keeps what the caller set.
        EXPECT_EQ(reg.ValueType(), c.valueType) << "a write leaves ValueType as the caller set it";
    }
}

TEST_F(cRegistryTest, WriteCreatesEveryMissingParentKey)
{
    // Four levels deep, none of which exist yet; the write must create each one in turn.
    reg.setSectionKey(QStringLiteral("SOFTWARE\\Skelmar\\Deep\\Deeper"));
    reg.setValueKey(QStringLiteral("Name"));
    reg.setValueType(regtype::Sz);
    reg.setValue(Variant(QStringLiteral("x")));
    for (const char* path : {"SOFTWARE", "SOFTWARE\\Skelmar", "SOFTWARE\\Skelmar\\Deep", "SOFTWARE\\Skelmar\\Deep\\Deeper"}) {
        reg.setSectionKey(QString::fromLatin1(path));
        EXPECT_TRUE(reg.KeyExists()) << path;
    }
}

TEST_F(cRegistryTest, NamesCompareWithoutRegardToCase)
{
    // Written as "timestamp" and read back through a differently cased section and value name.
    reg.setValueKey(QStringLiteral("timestamp"));
    reg.setValueType(regtype::Sz);
    reg.setValue(Variant::fromInt16(1));
    reg.setSectionKey(QStringLiteral("software\\SKELMAR"));
    reg.setValueKey(QStringLiteral("Timestamp"));
    EXPECT_TRUE(reg.Value() == QStringLiteral("1"));
    QStringList names;
    qint32 count = 0;
    reg.EnumerateValues(names, count);
    EXPECT_EQ(names, QStringList{QStringLiteral("timestamp")}) << "the first spelling is kept";
}

// ---- errors ----

struct ErrorCase {
    const char* label;
    qint32 valueType;
    Variant value;
    qint32 number;
    QString description;
};

TEST_F(cRegistryTest, WritesThatCannotBeDoneRaiseTheirErrors)
{
    // The root appears as signed decimal, and the value as its text; a byte array shows as hex,
    // like "ab" below.
    const QString setText = QStringLiteral("Failed to set registry value Key: '-2147483646',Section: 'SOFTWARE\\Skelmar',Key: 'Name' to value: '%1'");
    // A binary type with a non-array value is a general error, while a one-element array reaches
    // the store and fails there. None, link, multi-string and unknown type 12 cannot be written,
    // and an array given as text is a type mismatch.
    const ErrorCase cases[] = {
        {"binary without an array", regtype::Binary, Variant(QStringLiteral("x")), cRegistry::ErrGeneral,
         QStringLiteral("Application-defined or object-defined error")},
        {"binary with one element", regtype::Binary, Variant::fromBytes(bytesOf({0xab})), cRegistry::ErrSetValue,
         setText.arg(QStringLiteral("ab"))},
        {"type never set", regtype::None, Variant(QStringLiteral("x")), cRegistry::ErrSetValue, setText.arg(QStringLiteral("x"))},
        {"link type", regtype::Link, Variant::fromInt16(3), cRegistry::ErrSetValue, setText.arg(QStringLiteral("3"))},
        {"multi-string type", regtype::MultiSz, Variant(QStringLiteral("a")), cRegistry::ErrSetValue, setText.arg(QStringLiteral("a"))},
        {"unknown type", 12, Variant(QStringLiteral("x")), cRegistry::ErrSetValue, setText.arg(QStringLiteral("x"))},
        {"array as text", regtype::Sz, Variant::fromBytes(bytesOf({1, 2})), AppError::TypeMismatch, QStringLiteral("Type mismatch")},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.label);
        reg.setValueKey(QStringLiteral("Name"));
        reg.setValueType(c.valueType);
        const std::optional<AppError> e = errorOf([&] { reg.setValue(c.value); });
        ASSERT_TRUE(e.has_value());
        EXPECT_EQ(e->number(), c.number);
        EXPECT_EQ(e->source(), source());
        EXPECT_EQ(e->description(), c.description);
        // Nothing is stored under the name, although the section key now exists.
        EXPECT_FALSE(stored(QStringLiteral("Name")).has_value());
        EXPECT_TRUE(reg.KeyExists()) << "the key is made before the type is looked at";
    }
}

TEST_F(cRegistryTest, WriteToAKeyThatCannotBeCreatedRaises26001WithTheSetText)
{
    // The doubled backslash makes an empty path part, which the store will not create, so the
    // write fails with the set-value text and number 26001.
    reg.setSectionKey(QStringLiteral("SOFTWARE\\\\Empty name"));
    reg.setValueKey(QStringLiteral("Name"));
    reg.setValueType(regtype::Sz);
    const std::optional<AppError> e = errorOf([&] { reg.setValue(Variant::fromInt32(42)); });
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->number(), 26001);
    EXPECT_EQ(e->description(), QStringLiteral("Failed to set registry value Key: '-2147483646',Section: "
                                               "'SOFTWARE\\\\Empty name',Key: 'Name' to value: '42'"));
}

TEST_F(cRegistryTest, WriteThatTheStoreCannotSaveRaisesTheSetValueErrorAndKeepsTheOldValue)
{
    reg.setValueKey(QStringLiteral("Name"));
    reg.setValueType(regtype::Sz);
    reg.setValue(Variant(QStringLiteral("old")));
    // 64 KiB of text cannot fit in a file capped at 4096 bytes.
    const QByteArray big(64 * 1024, 'x');
    std::optional<AppError> e;
    {
        // The braces end limit's lifetime before the reads below, so the cap covers only the
        // failing write.
        FileSizeLimit limit(4096);
        if (!limit.active())
            GTEST_SKIP() << "the size of written files cannot be capped here";
        e = errorOf([&] { reg.setValue(Variant(QString::fromLatin1(big))); });
    }
    ASSERT_TRUE(e.has_value());
    // The same number is checked as a 32-bit unsigned hex value and as its signed decimal form.
    EXPECT_EQ(e->number(), qint32(0x800469A9u));
    EXPECT_EQ(e->number(), -2147194455);
    EXPECT_TRUE(e->description().startsWith(
        QStringLiteral("Failed to set registry value Key: '-2147483646',Section: 'SOFTWARE\\Skelmar',Key: 'Name' to value: 'xxx")));
    // The value stored before the failed write is still the one read back.
    EXPECT_TRUE(reg.Value() == QStringLiteral("old"));
    EXPECT_FALSE(store->takeNotices().isEmpty()) << "the store says why it could not save";
}

TEST_F(cRegistryTest, RootsAreWrittenAsSignedDecimalInErrors)
{
    const struct {
        qint32 root;
        const char* text;
    } roots[] = {{hkey::LocalMachine, "-2147483646"}, {hkey::CurrentUser, "-2147483647"}, {hkey::ClassesRoot, "-2147483648"}};
    for (const auto& r : roots) {
        reg.setClassKey(r.root);
        reg.setSectionKey(QStringLiteral("Nope"));
        // DeleteKey on the missing section "Nope" fails under each root, and the message shows
        // that root as signed decimal.
        const std::optional<AppError> e = errorOf([&] { reg.DeleteKey(); });
        ASSERT_TRUE(e.has_value());
        EXPECT_EQ(e->description(), QStringLiteral("Failed to delete registry Key: '%1',Section: 'Nope").arg(QLatin1String(r.text)));
    }
}

TEST_F(cRegistryTest, KeyOperationsReportSuccessOrRaise)
{
    reg.setSectionKey(QStringLiteral("SOFTWARE\\Made\\Here"));
    EXPECT_FALSE(reg.KeyExists());
    // CreateKey returns true both for a new key and for opening one that already exists.
    EXPECT_TRUE(reg.CreateKey());
    EXPECT_TRUE(reg.KeyExists());
    EXPECT_TRUE(reg.CreateKey()) << "an existing key is opened";

    reg.setSectionKey(QStringLiteral("SOFTWARE\\Made"));
    // Made still has the subkey Here, so it is not deleted; once Here is gone, the leaf deletes
    // cleanly.
    std::optional<AppError> e = errorOf([&] { reg.DeleteKey(); });
    ASSERT_TRUE(e.has_value()) << "a key with subkeys is not deleted";
    EXPECT_EQ(e->number(), 26001);
    EXPECT_EQ(e->source(), source());
    EXPECT_EQ(e->description(), QStringLiteral("Failed to delete registry Key: '-2147483646',Section: 'SOFTWARE\\Made"));

    reg.setSectionKey(QStringLiteral("SOFTWARE\\Made\\Here"));
    EXPECT_TRUE(reg.DeleteKey());
    EXPECT_FALSE(reg.KeyExists());

    // The empty path part between the doubled backslashes cannot be created, which gives the
    // create-key text.
    reg.setSectionKey(QStringLiteral("SOFTWARE\\a\\\\b"));
    e = errorOf([&] { reg.CreateKey(); });
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->number(), 26001);
    EXPECT_EQ(e->source(), source());
    EXPECT_EQ(e->description(), QStringLiteral("Failed to create registry Key: 'SOFTWARE\\a\\\\b"));
}

TEST_F(cRegistryTest, DeleteValueRemovesTheValueOrSaysWhichStepFailed)
{
    put(QStringLiteral("Address"), data(regtype::Binary, bytesOf({1})));
    // The value name matches regardless of case, so "address" removes the stored "Address".
    reg.setValueKey(QStringLiteral("address"));
    EXPECT_TRUE(reg.DeleteValue());
    EXPECT_FALSE(stored(QStringLiteral("Address")).has_value());

    // The value is already gone, so this delete fails at the delete step and names the value.
    std::optional<AppError> e = errorOf([&] { reg.DeleteValue(); });
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->number(), 26001);
    EXPECT_EQ(e->source(), source());
    EXPECT_EQ(e->description(),
              QStringLiteral("Failed to delete registry Key: '-2147483646',Section: 'SOFTWARE\\Skelmar',Key: 'address"));

    // A missing section fails one step earlier, when the key is opened for delete access, and the
    // text says so instead.
    reg.setSectionKey(QStringLiteral("SOFTWARE\\Nowhere"));
    e = errorOf([&] { reg.DeleteValue(); });
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->number(), 26001);
    EXPECT_EQ(e->description(), QStringLiteral("Failed to open key '-2147483646',Section: 'SOFTWARE\\Nowhere' for delete access"));
}

// ---- enumeration ----

TEST_F(cRegistryTest, EnumerationsListNamesInStoreOrderAndCountThem)
{
    // Names come back in the order they were put, not sorted. The default value is listed as an
    // empty name, and only direct subkeys count: Sub1 is listed, its child Inner is not.
    put(QStringLiteral("Zeta"), data(regtype::Sz, QByteArray("1\0", 2)));
    put(QStringLiteral("Alpha"), data(regtype::Sz, QByteArray("2\0", 2)));
    put(QString(), data(regtype::Sz, QByteArray("default\0", 8)));
    ASSERT_EQ(store->createKey(hkey::LocalMachine, kSection + QStringLiteral("\\Sub2")), regstatus::Ok);
    ASSERT_EQ(store->createKey(hkey::LocalMachine, kSection + QStringLiteral("\\Sub1\\Inner")), regstatus::Ok);

    // The stale entry and count of 99 show that both outputs are replaced, not appended to.
    QStringList names{QStringLiteral("stale")};
    qint32 count = 99;
    EXPECT_TRUE(reg.EnumerateValues(names, count));
    EXPECT_EQ(names, (QStringList{QStringLiteral("Zeta"), QStringLiteral("Alpha"), QString()}));
    EXPECT_EQ(count, 3);

    EXPECT_TRUE(reg.EnumerateSections(names, count));
    EXPECT_EQ(names, (QStringList{QStringLiteral("Sub2"), QStringLiteral("Sub1")}));
    EXPECT_EQ(count, 2);

    reg.setSectionKey(QStringLiteral("SOFTWARE\\Nowhere"));
    // A missing section still returns true, with an empty list and a count of 0.
    EXPECT_TRUE(reg.EnumerateValues(names, count));
    EXPECT_TRUE(names.isEmpty());
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(reg.EnumerateSections(names, count));
    EXPECT_TRUE(names.isEmpty());
    EXPECT_EQ(count, 0);
}

// A store that breaks while listing subkeys; the file store itself has no such failure.
class BreakingStore : public FileRegistryStore {
public:
    using FileRegistryStore::FileRegistryStore;
    // Every attempt to list subkeys throws an AppError numbered 7, as an out-of-memory failure.
    long subkeyNames(qint32, const QString&, QStringList&) override
    {
        throw AppError(7, QStringLiteral("store"), QStringLiteral("Out of memory"));
    }
};

TEST_F(cRegistryTest, FailureWhileEnumeratingSectionsIsRaisedAsTheEnumerationError)
{
    // A second store over the same file, with its own cursor r, so the fixture's store and cursor
    // are not involved.
    BreakingStore breaking(folder.file());
    cRegistry r(breaking);
    QStringList names;
    qint32 count = 0;
    const std::optional<AppError> e = errorOf([&] { r.EnumerateSections(names, count); });
    ASSERT_TRUE(e.has_value());
    // The error is raised again with the enumeration number and the cursor's source, but the
    // store's own description is kept.
    EXPECT_EQ(e->number(), qint32(0x800469AAu));
    EXPECT_EQ(e->source(), source());
    EXPECT_EQ(e->description(), QStringLiteral("Out of memory"));
}

// ---- file-type associations ----

class cRegistryAssociationTest : public cRegistryTest {
protected:
    // The default value of a key under HKEY_CLASSES_ROOT and under HKLM\SOFTWARE\Classes,
    // which must agree.
    QString classesText(const QString& key)
    {
        // The default value (empty name) of the same key, read under both class roots.
        const std::optional<RegData> a = stored(QString(), hkey::ClassesRoot, key);
        const std::optional<RegData> b = stored(QString(), hkey::LocalMachine, QStringLiteral("SOFTWARE\\Classes\\") + key);
        EXPECT_EQ(a.has_value(), b.has_value()) << key.toStdString();
        // Returns "<missing>" so that a failed lookup shows up as a readable mismatch instead of
        // reading from an absent value.
        if (!a || !b)
            return QStringLiteral("<missing>");
        EXPECT_EQ(a->bytes, b->bytes) << key.toStdString();
        EXPECT_EQ(a->type, regtype::Sz) << key.toStdString();
        // Drops the trailing NUL and reads the bytes as Latin-1.
        return QString::fromLatin1(a->bytes.chopped(1));
    }
};

TEST_F(cRegistryAssociationTest, CreateEXEAssociationWritesEveryKeyUnderBothClassRoots)
{
    // The path loses its surrounding spaces and is quoted once. Empty verb texts fall back to
    // "&Open", "&Print" and "&Install" plus the extension, while "Make" is used as given. Each
    // command line is the quoted path, then /p, /a or /n for print, add and new (open has none),
    // then the quoted %1. The icon is the quoted path with ",0".
    reg.CreateEXEAssociation(QStringLiteral("  C:\\Games\\skelmar.exe "), QStringLiteral("Skelmar.Game"),
                             QStringLiteral("Skelmar game"), QStringLiteral("skg"), QString(), true, QString(), true,
                             QStringLiteral("Make"), true, QString(), 0);
    const QString cmd = QStringLiteral("\"C:\\Games\\skelmar.exe\"");
    EXPECT_EQ(classesText(QStringLiteral(".skg")), QStringLiteral("Skelmar.Game"));
    EXPECT_EQ(classesText(QStringLiteral("Skelmar.Game")), QStringLiteral("Skelmar game"));
    EXPECT_EQ(classesText(QStringLiteral("Skelmar.Game\\shell\\open")), QStringLiteral("&Open"));
    EXPECT_EQ(classesText(QStringLiteral("Skelmar.Game\\shell\\open\\command")), cmd + QStringLiteral(" \"%1\""));
    EXPECT_EQ(classesText(QStringLiteral("Skelmar.Game\\shell\\print")), QStringLiteral("&Print"));
    EXPECT_EQ(classesText(QStringLiteral("Skelmar.Game\\shell\\print\\command")), cmd + QStringLiteral(" /p \"%1\""));
    EXPECT_EQ(classesText(QStringLiteral("Skelmar.Game\\shell\\add")), QStringLiteral("&Install skg"));
    EXPECT_EQ(classesText(QStringLiteral("Skelmar.Game\\shell\\add\\command")), cmd + QStringLiteral(" /a \"%1\""));
    EXPECT_EQ(classesText(QStringLiteral("Skelmar.Game\\shell\\new")), QStringLiteral("Make"));
    EXPECT_EQ(classesText(QStringLiteral("Skelmar.Game\\shell\\new\\command")), cmd + QStringLiteral(" /n \"%1\""));
    EXPECT_EQ(classesText(QStringLiteral("Skelmar.Game\\DefaultIcon")), cmd + QStringLiteral(",0"));

    // The cursor is left where the last write put it.
    EXPECT_EQ(reg.ClassKey(), hkey::LocalMachine);
    // The root is LOCAL_MACHINE but the section is the bare class path, so a caller must set both
    // again before the next read or write.
    EXPECT_EQ(reg.SectionKey(), QStringLiteral("Skelmar.Game\\DefaultIcon"));
    EXPECT_EQ(reg.ValueKey(), QString());
    EXPECT_EQ(reg.ValueType(), regtype::Sz);
}

TEST_F(cRegistryAssociationTest, OptionalVerbsAndIconAreLeftOutAndThePathIsQuotedOnce)
{
    // Any quote at either end is stripped before one pair is added, so an existing or half quote
    // never doubles. A path with a space is quoted too.
    const struct {
        const char* path;
        const char* command;
    } paths[] = {
        {"C:\\a b\\x.exe", "\"C:\\a b\\x.exe\" \"%1\""},
        {"\"C:\\x.exe\"", "\"C:\\x.exe\" \"%1\""},
        {"\"C:\\x.exe", "\"C:\\x.exe\" \"%1\""},
        {"C:\\x.exe\"", "\"C:\\x.exe\" \"%1\""},
    };
    for (const auto& p : paths) {
        SCOPED_TRACE(p.path);
        // Only the first five arguments are given. Each pass overwrites the same class, and the
        // verbs and icon that are left out are never written.
        reg.CreateEXEAssociation(QString::fromLatin1(p.path), QStringLiteral("Plain.Class"), QStringLiteral("Plain"),
                                 QStringLiteral("pln"), QStringLiteral("Go"));
        EXPECT_EQ(classesText(QStringLiteral("Plain.Class\\shell\\open")), QStringLiteral("Go"));
        EXPECT_EQ(classesText(QStringLiteral("Plain.Class\\shell\\open\\command")), QString::fromLatin1(p.command));
    }
    // The left-out keys are checked under the classes root, where the association would have put
    // them.
    reg.setClassKey(hkey::ClassesRoot);
    for (const char* key : {"Plain.Class\\shell\\print", "Plain.Class\\shell\\add", "Plain.Class\\shell\\new", "Plain.Class\\DefaultIcon"}) {
        reg.setSectionKey(QString::fromLatin1(key));
        EXPECT_FALSE(reg.KeyExists()) << key;
    }
}

TEST_F(cRegistryAssociationTest, AFailedWritePassesToTheCallerAndEarlierWritesStay)
{
    reg.setSectionKey(QStringLiteral("Before"));
    const std::optional<AppError> e = errorOf([&] {
        // The extension key is written first, naming the class; writing the class description then
        // fails, since the class name holds an empty path part.
        reg.CreateEXEAssociation(QStringLiteral("x.exe"), QStringLiteral("Bad\\\\Class"), QStringLiteral("Bad"),
                                 QStringLiteral("bad"));
    });
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->number(), 26001);
    EXPECT_EQ(e->description(), QStringLiteral("Failed to set registry value Key: '-2147483648',Section: 'Bad\\\\Class',"
                                               "Key: '' to value: 'Bad'"));
    // The extension key written before the failure is still there; nothing is rolled back.
    EXPECT_EQ(classesText(QStringLiteral(".bad")), QStringLiteral("Bad\\\\Class"));
    EXPECT_EQ(reg.SectionKey(), QStringLiteral("Bad\\\\Class")) << "the section is put back, not left under SOFTWARE\\Classes";
}

TEST_F(cRegistryAssociationTest, AdditionalAssociationsNeedWholeTriplesAndAnExistingClass)
{
    // Two items do not make a whole name/text/command triple, so the call is refused before
    // anything is written.
    std::optional<AppError> e = errorOf(
        [&] { reg.CreateAdditionalEXEAssociations(QStringLiteral("Skelmar.Game"), {QStringLiteral("play"), QStringLiteral("Play")}); });
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->number(), qint32(0x800469ACu));
    EXPECT_EQ(e->source(), source());
    EXPECT_EQ(e->description(),
              QStringLiteral("Invalid parameter list passed to CreateAdditionalEXEAssociations - expected Name/Text/Command"));

    reg.setClassKey(hkey::ClassesRoot);
    const QList<QString> items{QStringLiteral("play"), QStringLiteral("&Play"), QStringLiteral("\"x.exe\" /play \"%1\""),
                               QStringLiteral("edit"), QStringLiteral("&Edit"), QStringLiteral("\"x.exe\" /e \"%1\"")};
    // The class key does not exist yet under the classes root, so a second error number is raised.
    e = errorOf([&] { reg.CreateAdditionalEXEAssociations(QStringLiteral("Skelmar.Game"), items); });
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->number(), qint32(0x800469ADu));
    EXPECT_EQ(e->description(), QStringLiteral("Error - attempt to create additional associations before class defined."));

    reg.CreateEXEAssociation(QStringLiteral("x.exe"), QStringLiteral("Skelmar.Game"), QStringLiteral("Game"), QStringLiteral("skg"));
    // The class is looked for under the cursor's current root, which the association left at
    // HKEY_LOCAL_MACHINE; the caller points it at the classes root first.
    reg.setClassKey(hkey::ClassesRoot);
    // Each triple becomes shell\name with the text as its default value, plus shell\name\command
    // holding the command.
    reg.CreateAdditionalEXEAssociations(QStringLiteral("Skelmar.Game"), items);
    EXPECT_EQ(classesText(QStringLiteral("Skelmar.Game\\shell\\play")), QStringLiteral("&Play"));
    EXPECT_EQ(classesText(QStringLiteral("Skelmar.Game\\shell\\play\\command")), QStringLiteral("\"x.exe\" /play \"%1\""));
    EXPECT_EQ(classesText(QStringLiteral("Skelmar.Game\\shell\\edit")), QStringLiteral("&Edit"));
    EXPECT_EQ(classesText(QStringLiteral("Skelmar.Game\\shell\\edit\\command")), QStringLiteral("\"x.exe\" /e \"%1\""));
}

} // namespace
