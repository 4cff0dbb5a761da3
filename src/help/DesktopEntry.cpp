/*
 * Parses freedesktop .desktop files and turns their Exec line into a program and its arguments.
 * parse keeps the plain keys of the [Desktop Entry] group and unescapes their values. splitExec
 * breaks Exec into words under double-quote rules, and commandFor expands its field codes. It
 * places the given file once, or appends it when no code asked for it.
 */
#include "DesktopEntry.h"

#include <QFile>

namespace desktopentry {

namespace {
// A .desktop file is small; one larger than this is not one.
constexpr qint64 kLargestEntry = 256 * 1024;

// Undoes the escapes every string value may carry (\s \n \t \r \\).
QString unescapeValue(const QString& raw)
{
    QString out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        // A lone trailing backslash is kept as it is.
        if (c != u'\\' || i + 1 == raw.size()) {
            out += c;
            continue;
        }
        const QChar next = raw.at(++i);
        switch (next.unicode()) {
        case 's': out += u' '; break;
        case 'n': out += u'\n'; break;
        case 't': out += u'\t'; break;
        case 'r': out += u'\r'; break;
        case '\\': out += u'\\'; break;
        // An unknown escape keeps both the backslash and the character, so \x stays \x.
        default: out += c; out += next; break;
        }
    }
    return out;
}

bool isTrue(const QString& value) { return value.trimmed() == QLatin1String("true"); }
} // namespace

std::optional<DesktopEntry> parse(const QString& text, const QString& path)
{
    DesktopEntry entry;
    entry.path = path;
    bool inEntry = false;
    bool seenEntry = false;
    for (const QString& rawLine : text.split(u'\n')) {
        // Trimming also drops the \r of CRLF lines, since the text is split on \n only.
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            // Any other group header closes the entry's group; keys are read only while inEntry
            // holds.
            inEntry = line == QLatin1String("[Desktop Entry]");
            seenEntry = seenEntry || inEntry;
            continue;
        }
        if (!inEntry)
            continue;
        const qsizetype eq = line.indexOf(u'=');
        // Lines with no '=' or an empty key are skipped; a key given twice keeps its last value.
        if (eq <= 0)
            continue;
        // Localised keys ("Name[de]") are left out: the program only needs the plain ones.
        const QString key = line.left(eq).trimmed();
        const QString value = unescapeValue(line.mid(eq + 1).trimmed());
        if (key == QLatin1String("Type"))
            entry.type = value;
        else if (key == QLatin1String("Name"))
            entry.name = value;
        else if (key == QLatin1String("Icon"))
            entry.icon = value;
        else if (key == QLatin1String("Exec"))
            entry.exec = value;
        else if (key == QLatin1String("TryExec"))
            entry.tryExec = value;
        else if (key == QLatin1String("Terminal"))
            entry.terminal = isTrue(value);
        else if (key == QLatin1String("Hidden"))
            entry.hidden = isTrue(value);
    }
    if (!seenEntry)
        return std::nullopt;
    return entry;
}

std::optional<DesktopEntry> load(const QString& path)
{
    QFile file(path);
    // The size is checked before reading, and the read is capped as well.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kLargestEntry)
        return std::nullopt;
    return parse(QString::fromUtf8(file.read(kLargestEntry)), path);
}

std::optional<QStringList> splitExec(const QString& exec)
{
    QStringList words;
    QString word;
    bool inWord = false;
    bool quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (quoted) {
            if (c == u'"') {
                quoted = false;
            } else if (c == u'\\' && i + 1 < exec.size() && QStringLiteral("\"`$\\").contains(exec.at(i + 1))) {
                word += exec.at(++i);
            } else {
                word += c;
            }
            continue;
        }
        if (c == u' ' || c == u'\t') {
            if (inWord)
                words << word;
            word.clear();
            inWord = false;
            continue;
        }
        inWord = true;
        // A quote may open mid-word, so a"b c"d is the one word ab cd, and "" alone still makes an
        // empty word.
        if (c == u'"')
            quoted = true;
        else
            word += c;
    }
    // An unclosed quote makes the whole line unusable.
    if (quoted)
        return std::nullopt;
    if (inWord)
        words << word;
    return words;
}

std::optional<CommandLine> commandFor(const DesktopEntry& entry, const QString& file)
{
    const std::optional<QStringList> words = splitExec(entry.exec);
    if (!words || words->isEmpty())
        return std::nullopt;
    QStringList out;
    bool fileGiven = false;
    for (const QString& word : *words) {
        // Codes that stand alone expand to a list or to nothing, and take the word with them.
        if (word == QLatin1String("%i")) {
            if (!entry.icon.isEmpty())
                out << QStringLiteral("--icon") << entry.icon;
            continue;
        }
        QString expanded;
        // Tracks whether every character of the word came from codes that expanded to nothing,
        // such as %d or a repeated %f.
        bool onlyEmptyCodes = true;
        for (qsizetype i = 0; i < word.size(); ++i) {
            const QChar c = word.at(i);
            if (c != u'%' || i + 1 == word.size()) {
                expanded += c;
                onlyEmptyCodes = false;
                continue;
            }
            const QChar code = word.at(++i);
            switch (code.unicode()) {
            case 'f': case 'F': case 'u': case 'U':
                // A local path is valid for the URL codes too, and every viewer takes it.
                if (!fileGiven) {
                    expanded += file;
                    onlyEmptyCodes = false;
                    // Only the first file code gets the file; later ones expand to nothing, so "%f
                    // %f" yields the file once.
                    fileGiven = true;
                }
                break;
            case 'c': expanded += entry.name; onlyEmptyCodes = false; break;
            case 'k': expanded += entry.path; onlyEmptyCodes = false; break;
            case '%': expanded += u'%'; onlyEmptyCodes = false; break;
            default: break; // deprecated and unknown codes expand to nothing
            }
        }
        // A word made only of empty codes is dropped instead of passed as an empty argument; an
        // empty quoted word is dropped the same way.
        if (!expanded.isEmpty() || !onlyEmptyCodes)
            out << expanded;
    }
    if (out.isEmpty())
        return std::nullopt;
    // With no file code in Exec, the file goes last: Exec "viewer --new" with /tmp/a.pdf runs
    // viewer --new /tmp/a.pdf.
    if (!fileGiven)
        out << file;
    CommandLine command;
    command.program = out.takeFirst();
    command.arguments = out;
    return command;
}

} // namespace desktopentry
