#pragma once
#include <QString>

// Configuration values from $SKELMAR_HOME/skelmar.ini ([section] key = value), each with a
// built-in default. Read when asked, so an edit of the file counts from the next use.
namespace config {
QString value(const QString& section, const QString& key, const QString& builtInDefault);
// The program that runs Windows executables off Windows ("wine" unless [gta2] runner says).
QString gta2Runner();
} // namespace config
