/*
 * Builds the guidance text shown while the GTA2 folder is unknown or after a pick was cancelled,
 * and chooses where the folder picker opens. plainCaption strips access-key marks so that menuPath
 * and the advice name controls as they are displayed. firstStartAdvice returns nothing once a
 * folder is set. folderNeededNote returns nothing when the kept folder already holds a release
 * that can play online. folderNeededNote detects the release on a copy, so the caller's install is
 * never changed.
 */
#include "Gta2FolderGuide.h"

#include "platform/WindowsPaths.h"

#include "Gta2Release.h"

#include <QDir>
#include <QFileInfo>

// Walks the caption once: "&&" yields one "&" and skips the second, "&x" yields "x", and a
// trailing lone "&" is dropped, so "Save &As" reads "Save As".
QString plainCaption(const QString& caption)
{
    QString plain;
    plain.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == u'&') {
            // "&&" is a real ampersand; a lone one only marks the access key.
            if (i + 1 < caption.size() && caption.at(i + 1) == u'&')
                plain += caption.at(++i);
            continue;
        }
        plain += caption.at(i);
    }
    return plain;
}

QString menuPath(const QString& menuCaption, const QString& itemCaption)
{
    return plainCaption(menuCaption) + QStringLiteral(" > ") + plainCaption(itemCaption);
}

QStringList firstStartAdvice(const Gta2Install& install, const QString& folderMenuPath, const QString& connectCaption)
{
    if (!install.gta2Folder.trimmed().isEmpty())
        return {};
    return {QStringLiteral("Skelmar does not know where GTA2 is yet: choose its folder (the one that holds gta2.exe) "
                           "with %1.")
                .arg(folderMenuPath),
            QStringLiteral("Then press %1 to meet the other players.").arg(plainCaption(connectCaption))};
}

std::optional<QString> folderNeededNote(const Gta2Install& afterCancel, const QString& folderMenuPath)
{
    // A blank or whitespace-only folder goes straight to the note; otherwise the note is skipped
    // only when gta2ExePath names a file and its release passes canPlayOnline.
    if (!afterCancel.gta2Folder.trimmed().isEmpty()) {
        // The browse leaves the release undetermined after a cancel; look at the kept folder
        // without touching the window's state.
        Gta2Install kept = afterCancel;
        try {
            detectGta2Version(kept);
        } catch (...) {
            kept.gta2Version.clear();
        }
        if (QFileInfo(kept.gta2ExePath).isFile() && canPlayOnline(kept.gta2Version))
            return std::nullopt;
    }
    return QStringLiteral("Connect needs the GTA2 folder (the one that holds gta2.exe): choose it with %1.")
        .arg(folderMenuPath);
}

QString gta2PickerStartFolder(const QString& currentFolder, const QString& homeFolder)
{
    // Order of preference: the current folder if it exists (cleaned, native separators), then
    // Program Files if it exists, then homeFolder, which is not checked.
    if (!currentFolder.trimmed().isEmpty() && QFileInfo(currentFolder).isDir())
        return QDir::toNativeSeparators(QDir::cleanPath(currentFolder));
#ifdef Q_OS_WIN
    const QString programFiles = qEnvironmentVariable("ProgramFiles");
#else
    // The Wine prefix's drive C, its folder names matched ignoring case as Windows would.
    const QString programFiles = nativePathForWindowsPath(QStringLiteral("C:\\Program Files"));
#endif
    if (!programFiles.isEmpty() && QFileInfo(programFiles).isDir())
        return QDir::toNativeSeparators(programFiles);
    return QDir::toNativeSeparators(homeFolder);
}
