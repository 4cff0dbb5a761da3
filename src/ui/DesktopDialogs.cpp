/*
 * Shows the desktop's modal message boxes and folder picker to the rest of the program through the
 * Dialogs interface.
 */
#include "DesktopDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

void DesktopDialogs::message(QWidget* owner, const QString& text, const QString& title, Icon icon)
{
    // exec() below blocks until OK is pressed, so the box can live on the stack.
    QMessageBox box(owner);
    box.setText(text);
    box.setTextFormat(Qt::PlainText);
    box.setWindowTitle(title);
    box.setStandardButtons(QMessageBox::Ok);
    switch (icon) {
    case Icon::None: break;
    case Icon::Information: box.setIcon(QMessageBox::Information); break;
    case Icon::Warning: box.setIcon(QMessageBox::Warning); break;
    case Icon::Critical: box.setIcon(QMessageBox::Critical); break;
    }
    box.exec();
}

std::optional<QString> DesktopDialogs::pickFolder(QWidget* owner, const QString& title, const QString& startFolder)
{
    // Cancelling gives an empty string, returned as no value; a chosen folder comes back with the
    // platform's separators.
    const QString dir = QFileDialog::getExistingDirectory(owner, title, startFolder);
    if (dir.isEmpty())
        return std::nullopt;
    return QDir::toNativeSeparators(dir);
}
