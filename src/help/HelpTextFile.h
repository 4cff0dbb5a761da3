#pragma once
#include <QString>
#include <QStringList>
#include <optional>

// Where the help text is looked for, what to say when it is nowhere, and reading it.
namespace helptext {

inline constexpr auto kFileName = "Skelmar.txt";

// The folders that may hold the help text, in the order they are tried: beside the program
// (a build tree, or a Windows install), the data folder of an install relative to the
// program (so a package or a moved prefix still finds its own copy), and the data folder
// the build was configured to install into.
QStringList candidateFolders(const QString& programFolder, const QString& dataFolderFromProgram,
                             const QString& installedDataFolder);
// The same for this build's install folders (compiled in), for a program in programFolder.
QStringList candidateFolders(const QString& programFolder);
// The same for this program.
QStringList candidateFolders();

// The first folder's help text that exists, or nothing.
std::optional<QString> find(const QStringList& folders);

// The chat line for a help text that is in none of the folders: every path looked for, so the
// user sees where to put the file.
QString notFoundMessage(const QStringList& folders);

// The help text, read as UTF-8. Nothing, with `error` set, when the file cannot be read or is
// larger than any help text could be.
std::optional<QString> read(const QString& path, QString& error);

} // namespace helptext
