/*
 * Maps a tri-state check box to the settings' 0, 1 and 2, and keeps user clicks to two states.
 */
#include "SettingCheckBox.h"

#include "common/AppError.h"

SettingCheckBox::SettingCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent) {}

int SettingCheckBox::value() const
{
    switch (checkState()) {
    case Qt::Unchecked: return 0;
    case Qt::Checked: return 1;
    case Qt::PartiallyChecked: return 2;
    }
    // Any state other than the three listed reads as 0.
    return 0;
}

void SettingCheckBox::setValue(int number)
{
    switch (number) {
    case 0: setCheckState(Qt::Unchecked); return;
    case 1: setCheckState(Qt::Checked); return;
    case 2: setCheckState(Qt::PartiallyChecked); return;
    default: break;
    }
    // The throw comes before any setCheckState, so the box keeps its state.
    throw AppError(ErrInvalidPropertyValue, executableName(), QStringLiteral("Invalid property value"));
}

void SettingCheckBox::nextCheckState()
{
    // A greyed box that is clicked becomes checked, because only Checked turns to Unchecked.
    setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}
