#pragma once
#include "settings/Settings.h"

#include <QCheckBox>

// A check box whose state is one of the numbers the settings store: 0 unchecked, 1 checked,
// 2 greyed. A greyed box can only come from the store; a click always leaves it checked or
// unchecked, so the user never cycles into the greyed state.
class SettingCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit SettingCheckBox(const QString& text, QWidget* parent = nullptr);

    int value() const;
    // Any number other than 0, 1 or 2 raises "Invalid property value" and leaves the box as it was.
    void setValue(int number);

    static constexpr qint32 ErrInvalidPropertyValue = Settings::ErrInvalidPropertyValue;

protected:
    void nextCheckState() override;
};
