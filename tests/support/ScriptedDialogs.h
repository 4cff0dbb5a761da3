#pragma once
#include "platform/Dialogs.h"

#include <QList>
#include <QStringList>
#include <deque>

// Dialogs for tests: records every message box and answers the folder picker from a script
// (an empty optional is a cancel; a cancel is also the answer once the script runs out).
class ScriptedDialogs : public Dialogs {
public:
    void message(QWidget*, const QString& text, const QString& title, Icon icon) override
    {
        messages << text;
        titles << title;
        icons << icon;
    }

    std::optional<QString> pickFolder(QWidget*, const QString& title, const QString& startFolder) override
    {
        pickerTitles << title;
        pickerStarts << startFolder;
        if (folders.empty())
            return std::nullopt;
        std::optional<QString> next = folders.front();
        folders.pop_front();
        return next;
    }

    QStringList messages;
    QStringList titles;
    QList<Icon> icons;
    QStringList pickerTitles;
    QStringList pickerStarts; // where each picker opened
    std::deque<std::optional<QString>> folders;
};
