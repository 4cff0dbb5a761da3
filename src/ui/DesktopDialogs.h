#pragma once
#include "platform/Dialogs.h"

// The desktop's own message boxes (plain text, never read as markup) and folder picker.
class DesktopDialogs final : public Dialogs {
public:
    void message(QWidget* owner, const QString& text, const QString& title, Icon icon) override;
    std::optional<QString> pickFolder(QWidget* owner, const QString& title, const QString& startFolder) override;
};
