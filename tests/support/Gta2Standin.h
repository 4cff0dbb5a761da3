#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The tests' gta2.exe: a 32-bit Windows program (gta2-standin/) built at test time with the
// mingw-w64 C compiler, carrying the 10.5 version resource. Run under Wine it opens a window
// titled "Network GTA2" and writes to the file named by STANDIN_LOG (a Windows path) what it
// was given: its arguments, its working folder, every value under GTA2's network key as a
// 32-bit program reads it, and every key its window receives. A missing tool throws
// std::runtime_error naming it (scripts/deps installs gcc-mingw-w64-i686).
namespace gta2_standin {

// Writes folder/gta2.exe (built once per test program) and returns its path.
QString install(const QString& folder);

// The environment variables the stand-in reads.
inline const QString kLogVariable = QStringLiteral("STANDIN_LOG");
inline const QString kLifetimeVariable = QStringLiteral("STANDIN_LIFETIME_MS");

// What one log says. Lines come as the program wrote them; a log is read up to a ceiling.
class Log {
public:
    explicit Log(QString path) : path_(std::move(path)) {}

    const QString& path() const { return path_; }
    // Every line written so far.
    QStringList lines() const;
    // The lines of the n-th start (0 the first); empty when it has not started (yet).
    QStringList run(int n) const;
    int starts() const;

    // From the lines of one run: the value's bytes ("value NAME TYPE HEX"), its type, the
    // arguments after the program, the working folder, and the key lines in order.
    static std::optional<QByteArray> valueBytes(const QStringList& run, const QString& name);
    static std::optional<int> valueType(const QStringList& run, const QString& name);
    static QStringList arguments(const QStringList& run);
    static QString workingFolder(const QStringList& run);
    static QStringList keyEvents(const QStringList& run);
    // "window 0x..." came: the window is up.
    static bool windowShown(const QStringList& run);

private:
    QString path_;
};

} // namespace gta2_standin
