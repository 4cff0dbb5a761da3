#pragma once
#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <optional>

// The fixed file version of a Windows executable (VS_FIXEDFILEINFO dwFileVersionMS/LS).
struct PeFileVersion {
    quint32 fileVersionMS = 0;
    quint32 fileVersionLS = 0;
    bool operator==(const PeFileVersion&) const = default;
};

// Reads the version resource of PE32 and PE32+ files without any Windows service, so the
// release of gta2.exe can be told on every platform. The file comes from the user's disk and
// may be anything: every offset and size is checked against the file before it is used, only
// the header and resource bytes needed are read, and each read has a ceiling.
namespace pe {

// Larger files are not looked at: no executable of interest comes near this size.
constexpr qint64 kMaxFileSize = 512LL * 1024 * 1024;
// A version resource is a few hundred bytes; anything past this is not a real one.
constexpr quint32 kMaxVersionResourceSize = 1024 * 1024;

// The bytes of a file, read range by range.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual quint64 size() const = 0;
    // Exactly length bytes from offset, or nothing when they are not all there.
    virtual std::optional<QByteArray> read(quint64 offset, quint32 length) = 0;
};

// The fixed file version, or nothing when the bytes carry no (well-formed) version resource.
std::optional<PeFileVersion> readFileVersion(ByteSource& source);
std::optional<PeFileVersion> readFileVersion(const QByteArray& image);

// The same for a file on disk. Nothing when the file is missing, is not a regular file, is
// larger than kMaxFileSize or has no version resource. When the file is there but cannot be
// opened or read, *ioError (if given) receives a sentence saying so and nothing is returned.
std::optional<PeFileVersion> readFileVersion(const QString& path, QString* ioError = nullptr);

} // namespace pe
