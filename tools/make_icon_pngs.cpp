// Writes the program's icon as PNG files for the desktop's icon theme, drawn by the same code
// that draws it in the window and the tray, so the installed icon always matches.
//
//   make_icon_pngs OUTPUT_FOLDER SIZE...   ->  OUTPUT_FOLDER/SIZExSIZE/apps/skelmar.png
#include "shell/AppIcon.h"

#include <QDir>
#include <QGuiApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    // Drawing needs a GUI application but never a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: make_icon_pngs OUTPUT_FOLDER SIZE...\n");
        return 2;
    }
    const QString out = args.at(1);
    for (qsizetype i = 2; i < args.size(); ++i) {
        bool ok = false;
        const int size = args.at(i).toInt(&ok);
        if (!ok || size < 8 || size > 1024) {
            std::fprintf(stderr, "make_icon_pngs: %s is not an icon size (8 to 1024)\n", qPrintable(args.at(i)));
            return 2;
        }
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(out).arg(size);
        const QString file = folder + QStringLiteral("/skelmar.png");
        if (!QDir().mkpath(folder) || !appIconPixmap(size).save(file, "PNG")) {
            std::fprintf(stderr, "make_icon_pngs: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
