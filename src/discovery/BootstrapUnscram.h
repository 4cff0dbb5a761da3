#pragma once
#include <QString>

// Makes a scrambled bootstrap value readable: every character becomes the one whose code in
// the single-byte code page is one lower ("b" -> "a"). strUnscram is overwritten. A character
// of code 0 has no lower neighbour: AppError is raised and strUnscram keeps what was made
// before it.
void Unscram(const QString& strString, QString& strUnscram);
