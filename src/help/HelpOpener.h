#pragma once
#include "DesktopEntry.h"

#include <QString>
#include <QStringList>
#include <functional>

// What the help item (and F1) does, decided and done without any window: find the help text,
// then show it in the desktop's text viewer (notepad on Windows), or hand it back for the
// program's own viewer when the desktop has no viewer that can be started.
class HelpOpener {
public:
    // What the window has to do afterwards.
    struct Outcome {
        QString helpFile; // the help text that was found; empty when none was
        QString chatLine; // a line for the chat view; empty: nothing to say
        bool report = false; // chatLine is an error report, to be sent on like every other
        bool showBuiltIn = false; // show builtInText in the program's own viewer
        QString builtInText;
    };
    // Starts a program detached; empty on success, else what went wrong, as a sentence.
    using Starter = std::function<QString(const CommandLine&)>;
    // Finds the desktop's viewer command for a file; nothing when there is none.
    using ViewerLookup = std::function<std::optional<CommandLine>(const QString& file)>;

    // The help text's folders, the desktop's viewer and the way programs start, as they are.
    HelpOpener();
    HelpOpener(QStringList folders, ViewerLookup viewerLookup, Starter starter);

    Outcome open() const;

    // The prefix of every failure to open the help text: the file name and the editor the
    // user knows from other releases, whatever viewer was tried here.
    static QString failurePrefix() { return QStringLiteral("notepad or skelmar.txt not found: "); }

private:
    QStringList folders_;
    ViewerLookup viewerLookup_;
    Starter starter_;
};

// Starts a program detached, with an argument list; empty on success, else why not.
QString startDetached(const CommandLine& command);
