/*
 * Reads the fixed file version out of a PE executable by walking its structures by hand. Image
 * loads the DOS, COFF and optional headers and the section table, then maps relative virtual
 * addresses onto file data. readDirectory and versionResource walk the resource tree from type to
 * name to language, and fixedFileInfo checks and decodes the VS_VERSIONINFO block. Every read goes
 * through a ByteSource: MemorySource serves a byte array, and FileSource serves a file and records
 * its first I/O error.
 */
#include "PeVersionReader.h"

#include <QFile>
#include <QFileInfo>
#include <vector>

namespace pe {
namespace {

constexpr quint32 kResourceTypeVersion = 16; // RT_VERSION
constexpr quint32 kVersionResourceId = 1;    // VS_VERSION_INFO, the id Windows asks for
constexpr quint32 kHighBit = 0x80000000u;
constexpr quint32 kFixedInfoSignature = 0xFEEF04BDu;
constexpr quint32 kFixedInfoSize = 52;
constexpr quint16 kMagicPe32 = 0x10b;
constexpr quint16 kMagicPe32Plus = 0x20b;
constexpr int kSectionHeaderSize = 40;
constexpr int kResourceDirectoryIndex = 2;

// Little-endian fields. Callers have checked the bounds already; reading 0 past them anyway
// keeps a slip from ever touching memory outside the buffer.
quint32 leField(const QByteArray& b, qsizetype at, int bytes)
{
    if (at < 0 || at > b.size() - bytes)
        return 0;
    quint32 value = 0;
    // Bytes are taken from the highest address down, so the bytes 34 12 give 0x1234 for a two-byte
    // field.
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | quint8(b.at(at + i));
    return value;
}

quint16 le16(const QByteArray& b, qsizetype at) { return quint16(leField(b, at, 2)); }
quint32 le32(const QByteArray& b, qsizetype at) { return leField(b, at, 4); }

struct Section {
    quint32 virtualAddress;
    quint32 rawSize;
    quint32 rawPointer;
};

class Image {
public:
    explicit Image(ByteSource& source) : source_(source) {}

    bool loadHeaders()
    {
        const auto dos = source_.read(0, 64);
        if (!dos || dos->at(0) != 'M' || dos->at(1) != 'Z')
            return false;
        // Offset 0x3C of the DOS header holds the file offset of the PE signature.
        const quint64 peHeader = le32(*dos, 0x3C);

        const auto coff = source_.read(peHeader, 24);
        if (!coff || !coff->startsWith(QByteArrayLiteral("PE\0\0")))
            return false;
        // The 24 bytes are the 4-byte signature plus the 20-byte file header, in which the section
        // count sits at 6 and the optional header's size at 20.
        const quint16 sectionCount = le16(*coff, 6);
        const quint16 optionalSize = le16(*coff, 20);

        const auto optional = source_.read(peHeader + 24, optionalSize);
        if (!optional || optionalSize < 2)
            return false;
        qsizetype countAt = 0;
        qsizetype directoriesAt = 0;
        switch (le16(*optional, 0)) {
        // The two optional-header layouts differ before the data directories: the directory count
        // and the first directory sit 16 bytes further in PE32+.
        case kMagicPe32: countAt = 92; directoriesAt = 96; break;
        case kMagicPe32Plus: countAt = 108; directoriesAt = 112; break;
        default: return false;
        }
        const qsizetype resourceEntryAt = directoriesAt + kResourceDirectoryIndex * 8;
        // Directory 2 of 8 bytes each lies at 112 in PE32 and at 128 in PE32+; the header must
        // both contain it and declare more than two directories.
        if (optional->size() < resourceEntryAt + 8 || le32(*optional, countAt) <= kResourceDirectoryIndex)
            return false;
        resourceRva_ = le32(*optional, resourceEntryAt);
        if (resourceRva_ == 0)
            return false;

        const auto table = source_.read(peHeader + 24 + optionalSize, quint32(sectionCount) * kSectionHeaderSize);
        if (!table || sectionCount == 0)
            return false;
        sections_.reserve(sectionCount);
        for (int i = 0; i < sectionCount; ++i) {
            const qsizetype at = qsizetype(i) * kSectionHeaderSize;
            // Each 40-byte section header gives the virtual address at 12, the size of raw data at
            // 16 and its file pointer at 20.
            sections_.push_back({le32(*table, at + 12), le32(*table, at + 16), le32(*table, at + 20)});
        }
        return true;
    }

    quint32 resourceRva() const { return resourceRva_; }

    // Reads length bytes at a relative virtual address, when a section's file data holds them.
    std::optional<QByteArray> readRva(quint64 rva, quint32 length)
    {
        for (const Section& s : sections_) {
            const quint64 start = s.virtualAddress;
            const quint64 end = start + s.rawSize;
            // Sums are taken in 64 bits so they cannot wrap; the range must lie within the
            // section's raw file data, so bytes that exist only in memory are never read.
            if (rva >= start && rva + length <= end)
                return source_.read(quint64(s.rawPointer) + (rva - start), length);
        }
        return std::nullopt;
    }

private:
    ByteSource& source_;
    quint32 resourceRva_ = 0;
    std::vector<Section> sections_;
};

struct DirectoryEntry {
    quint32 name;
    quint32 target;
    // A set high bit in name marks a string name rather than a numeric id; in target it marks a
    // subdirectory, and the other bits are an offset from the resource directory.
    bool isId() const { return (name & kHighBit) == 0; }
    bool isSubdirectory() const { return (target & kHighBit) != 0; }
    quint32 offset() const { return target & ~kHighBit; }
};

// One level of the resource tree. The tree is walked exactly three levels deep (type, name,
// language) with each level's kind of entry checked, so a directory that points back to
// itself or to a parent ends the walk instead of looping.
std::vector<DirectoryEntry> readDirectory(Image& image, quint32 offset)
{
    const quint64 at = quint64(image.resourceRva()) + offset;
    const auto header = image.readRva(at, 16);
    if (!header)
        return {};
    // The named and id entry counts at 12 and 14 are each at most 65535, so count * 8 fits in 32
    // bits.
    const quint32 count = quint32(le16(*header, 12)) + le16(*header, 14);
    const auto raw = image.readRva(at + 16, count * 8);
    if (!raw)
        return {};
    std::vector<DirectoryEntry> entries;
    entries.reserve(count);
    for (quint32 i = 0; i < count; ++i)
        entries.push_back({le32(*raw, qsizetype(i) * 8), le32(*raw, qsizetype(i) * 8 + 4)});
    return entries;
}

std::optional<DirectoryEntry> subdirectoryWithId(const std::vector<DirectoryEntry>& entries, quint32 id)
{
    for (const DirectoryEntry& e : entries)
        if (e.isId() && e.name == id && e.isSubdirectory())
            return e;
    return std::nullopt;
}

std::optional<QByteArray> versionResource(Image& image)
{
    const auto type = subdirectoryWithId(readDirectory(image, 0), kResourceTypeVersion);
    if (!type)
        return std::nullopt;

    // Windows asks for the resource with id 1; a file that names its only one differently is
    // still read rather than turned away.
    const auto names = readDirectory(image, type->offset());
    auto name = subdirectoryWithId(names, kVersionResourceId);
    // Falls back to the first entry only when it is itself a subdirectory, so the next level is
    // still read as a directory.
    if (!name && !names.empty() && names.front().isSubdirectory())
        name = names.front();
    if (!name)
        return std::nullopt;

    const auto languages = readDirectory(image, name->offset());
    // The language level must point at a data entry, not at yet another directory.
    if (languages.empty() || languages.front().isSubdirectory())
        return std::nullopt;

    const auto dataEntry = image.readRva(quint64(image.resourceRva()) + languages.front().offset(), 16);
    if (!dataEntry)
        return std::nullopt;
    // The data entry's first field is an RVA in the image, not an offset into the resource
    // section, so resourceRva is not added.
    const quint32 dataRva = le32(*dataEntry, 0);
    const quint32 dataSize = le32(*dataEntry, 4);
    if (dataSize > kMaxVersionResourceSize)
        return std::nullopt;
    return image.readRva(dataRva, dataSize);
}

// VS_VERSIONINFO: wLength, wValueLength, wType, the key "VS_VERSION_INFO" in UTF-16 with its
// terminator, padding to a 32-bit boundary, then VS_FIXEDFILEINFO.
std::optional<PeFileVersion> fixedFileInfo(const QByteArray& block)
{
    static const QString key = QStringLiteral("VS_VERSION_INFO");
    constexpr qsizetype keyAt = 6;
    const qsizetype keyBytes = (key.size() + 1) * 2;
    // With the 15-character key, keyBytes is 32 and valueAt rounds 38 up to 40, so the block needs
    // at least 92 bytes.
    const qsizetype valueAt = (keyAt + keyBytes + 3) & ~qsizetype(3);
    if (block.size() < valueAt + kFixedInfoSize)
        return std::nullopt;
    const quint16 length = le16(block, 0);
    const quint16 valueLength = le16(block, 2);
    if (length < valueAt + kFixedInfoSize || valueLength < kFixedInfoSize)
        return std::nullopt;
    for (qsizetype i = 0; i <= key.size(); ++i) {
        const quint16 expected = i < key.size() ? key.at(i).unicode() : 0;
        if (le16(block, keyAt + 2 * i) != expected)
            return std::nullopt;
    }
    if (le32(block, valueAt) != kFixedInfoSignature)
        return std::nullopt;
    // After the signature and the structure version, dwFileVersionMS and dwFileVersionLS lie at 8
    // and 12 of the fixed info.
    return PeFileVersion{le32(block, valueAt + 8), le32(block, valueAt + 12)};
}

class MemorySource : public ByteSource {
public:
    explicit MemorySource(const QByteArray& bytes) : bytes_(bytes) {}
    quint64 size() const override { return quint64(bytes_.size()); }
    std::optional<QByteArray> read(quint64 offset, quint32 length) override
    {
        // Comparing length with size() - offset, once offset is known not to exceed size(), avoids
        // the overflow of offset + length.
        if (offset > size() || length > size() - offset)
            return std::nullopt;
        return bytes_.mid(qsizetype(offset), qsizetype(length));
    }

private:
    // Held by reference: the array must outlive the source, as it does inside
    // readFileVersion(const QByteArray&).
    const QByteArray& bytes_;
};

class FileSource : public ByteSource {
public:
    FileSource(QFile& file, quint64 size) : file_(file), size_(size) {}
    quint64 size() const override { return size_; }
    std::optional<QByteArray> read(quint64 offset, quint32 length) override
    {
        if (offset > size_ || length > size_ - offset)
            return std::nullopt;
        if (!file_.seek(qint64(offset))) {
            noteError();
            return std::nullopt;
        }
        QByteArray bytes(qsizetype(length), Qt::Uninitialized);
        const qint64 got = file_.read(bytes.data(), length);
        // A short read without an error, as at the end of the file, still yields nothing but
        // records no error.
        if (got < 0)
            noteError();
        if (got != qint64(length))
            return std::nullopt;
        return bytes;
    }
    const QString& error() const { return error_; }

private:
    void noteError()
    {
        if (error_.isEmpty())
            error_ = file_.errorString();
    }
    QFile& file_;
    quint64 size_;
    QString error_;
};

} // namespace

std::optional<PeFileVersion> readFileVersion(ByteSource& source)
{
    Image image(source);
    if (!image.loadHeaders())
        return std::nullopt;
    const auto block = versionResource(image);
    if (!block)
        return std::nullopt;
    return fixedFileInfo(*block);
}

std::optional<PeFileVersion> readFileVersion(const QByteArray& bytes)
{
    MemorySource source(bytes);
    return readFileVersion(source);
}

std::optional<PeFileVersion> readFileVersion(const QString& path, QString* ioError)
{
    // Only regular files: opening a FIFO or a device could block or never end.
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile() || info.size() > kMaxFileSize)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (ioError)
            *ioError = QStringLiteral("Cannot open %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    // The size is checked again on the open file, since it may have changed after QFileInfo looked
    // at it.
    if (file.isSequential() || file.size() > kMaxFileSize)
        return std::nullopt;
    FileSource source(file, quint64(file.size()));
    const auto version = readFileVersion(source);
    if (!source.error().isEmpty() && ioError)
        *ioError = QStringLiteral("Cannot read %1: %2").arg(path, source.error());
    // Any noted I/O error discards a version even if one was decoded.
    return source.error().isEmpty() ? version : std::nullopt;
}

} // namespace pe
