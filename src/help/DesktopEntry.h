#pragma once
#include <QString>
#include <QStringList>
#include <optional>

// A program the desktop names in a .desktop file (the freedesktop.org desktop entry format):
// only what is needed to start it with one file.
struct DesktopEntry {
    QString path; // the .desktop file itself
    QString type;
    QString name;
    QString icon;
    QString exec; // as written, escapes of the file format already undone
    QString tryExec;
    bool terminal = false; // the program needs a terminal around it
    bool hidden = false; // the entry has been deleted by the user or the system
};

// A program and its arguments, ready for QProcess.
struct CommandLine {
    QString program;
    QStringList arguments;
    bool operator==(const CommandLine&) const = default;
};

namespace desktopentry {

// The [Desktop Entry] group of a .desktop file's text; nothing when the text has none.
std::optional<DesktopEntry> parse(const QString& text, const QString& path);
// The same read from a file; nothing when it cannot be read or is not a desktop entry.
std::optional<DesktopEntry> load(const QString& path);

// The Exec value cut into words by its quoting rules; nothing when the quoting is broken.
std::optional<QStringList> splitExec(const QString& exec);

// The command that opens `file` with the entry: field codes filled in, and the file added at
// the end when the Exec line has no place for one. Nothing when the Exec line is unusable.
std::optional<CommandLine> commandFor(const DesktopEntry& entry, const QString& file);

} // namespace desktopentry
