// The text format of the registry store. The file is the program's own, but after a crash, a
// full disk, a hand edit or a `wine reg export` it can hold anything. Whatever it holds, a
// file that reads at all must be written back as a file that reads to the very same tree,
// and writing that tree again gives the same bytes; no written line passes what the reader
// accepts.
//
// Input: the file's bytes.
#include "support/FuzzCheck.h"
#include "support/TreeCompare.h"

#include "settings/RegeditFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RegistryTree tree;
    regedit::ParseError error;
    if (!regedit::parse(fuzz::rawBytes(data, size), tree, error)) {
        FUZZ_CHECK(!error.why.isEmpty(), QStringLiteral("a refused file with no reason"));
        return 0;
    }
    const QByteArray written = regedit::write(tree);
    for (const QByteArray& line : written.split('\n'))
        FUZZ_CHECK(line.size() <= regedit::MaxLineLength, QStringLiteral("a written line of %1 bytes").arg(line.size()));

    RegistryTree reread;
    regedit::ParseError rereadError;
    FUZZ_CHECK(regedit::parse(written, reread, rereadError),
               QStringLiteral("the written file does not read: line %1: %2\n%3")
                   .arg(rereadError.line)
                   .arg(rereadError.why, QString::fromLatin1(written.left(2000))));
    const QString difference = fuzz::firstDifference(tree, reread);
    FUZZ_CHECK(difference.isEmpty(), difference + QStringLiteral("\n") + QString::fromLatin1(written.left(2000)));
    FUZZ_CHECK(regedit::write(reread) == written, QStringLiteral("writing the reread tree gives other bytes"));
    return 0;
}
