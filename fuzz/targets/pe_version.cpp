// The version resource of the gta2.exe the user points at: any file on the user's disk, so
// any bytes at all. Besides never reading outside the file, the reader must keep its promise
// that every read has a ceiling and that a resource tree that points back into itself ends
// the walk: a source that counts the reads fails the input when either does not hold.
//
// Input: the whole file.
#include "support/FuzzCheck.h"

#include "gta2/PeVersionReader.h"

namespace {

// The largest read a well-formed or hostile header can ask for: a section table of 65535
// entries (40 bytes each) or a resource directory of 131070 entries (8 bytes each).
constexpr quint64 kLargestHeaderRead = 65535ull * 40;
constexpr int kMostReads = 64;

class CountingSource : public pe::ByteSource {
public:
    explicit CountingSource(const QByteArray& bytes) : bytes_(bytes) {}
    quint64 size() const override { return quint64(bytes_.size()); }
    std::optional<QByteArray> read(quint64 offset, quint32 length) override
    {
        ++reads_;
        FUZZ_CHECK(reads_ <= kMostReads, QStringLiteral("more than %1 reads").arg(kMostReads));
        FUZZ_CHECK(length <= qMax<quint64>(kLargestHeaderRead, pe::kMaxVersionResourceSize),
                   QStringLiteral("a read of %1 bytes").arg(length));
        if (offset > size() || length > size() - offset)
            return std::nullopt;
        return QByteArray(bytes_.constData() + offset, qsizetype(length));
    }

private:
    const QByteArray& bytes_;
    int reads_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray file = fuzz::rawBytes(data, size);
    const std::optional<PeFileVersion> inMemory = pe::readFileVersion(file);
    CountingSource counting(file);
    const std::optional<PeFileVersion> counted = pe::readFileVersion(counting);
    FUZZ_CHECK(inMemory == counted, QStringLiteral("the same bytes read two ways differ"));
    if (inMemory)
        FUZZ_CHECK(size >= 64 && data[0] == 'M' && data[1] == 'Z', QStringLiteral("a version without an MZ header"));
    return 0;
}
