#pragma once
#include "RegistryTree.h"

#include <QByteArray>
#include <QString>

// The text format of registry files that regedit and `reg import` read and write.
// Written: REGEDIT4, Windows-1252 bytes, CRLF line ends. Read: REGEDIT4 and
// "Windows Registry Editor Version 5.00" (also UTF-16LE with a byte order mark, whose string
// data is turned into Windows-1252 bytes, as the ANSI registry functions return it).
namespace regedit {

// Ceilings on what is read; a file past them is refused as damaged rather than loaded
// into memory without bound. Writing never produces a line past MaxLineLength.
constexpr qsizetype MaxFileSize = 16 * 1024 * 1024;
constexpr qsizetype MaxLineLength = 1024 * 1024;

struct ParseError {
    int line = 0;   // 1-based; 0 when the file as a whole is at fault
    QString why;
};

// Builds the tree the file describes. A file that is empty (or holds only blanks) is an
// empty registry. Deletion lines ("[-KEY]", "name"=-) are applied as they come.
bool parse(const QByteArray& file, RegistryTree& tree, ParseError& error);

QByteArray write(const RegistryTree& tree);

} // namespace regedit
