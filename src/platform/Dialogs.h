#pragma once
#include <QString>
#include <optional>

class QWidget;

// Modal boxes and the folder picker: the only places where the program waits for the user.
// The desktop's own are the windows' (DesktopDialogs); tests give ones that record the boxes
// and answer the picker from a script.
class Dialogs {
public:
    enum class Icon { None, Information, Warning, Critical };
    virtual ~Dialogs() = default;
    // A box with only an OK button.
    virtual void message(QWidget* owner, const QString& text, const QString& title, Icon icon = Icon::None) = 0;
    // The folder the user chose, or nothing when the user cancelled. The picker opens at
    // startFolder.
    virtual std::optional<QString> pickFolder(QWidget* owner, const QString& title, const QString& startFolder) = 0;
};
