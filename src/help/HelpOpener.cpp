/*
 * Decides and carries out what the help command does: open finds the help text through helptext,
 * asks the viewer lookup for a command, runs it through the starter, and otherwise reads the text
 * for the program's own viewer. The default constructor wires in notepad on Windows and the
 * desktop's text viewer elsewhere, with startDetached as the starter; the second constructor takes
 * all three, so open can run without real folders or processes.
 */
#include "HelpOpener.h"

#include "DesktopTextViewer.h"
#include "HelpTextFile.h"

#include <QFileInfo>
#include <QProcess>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {
#ifdef _WIN32
// Notepad opens the help text maximized and in front, as the help has always opened.
std::optional<CommandLine> notepadFor(const QString& file) { return CommandLine{QStringLiteral("notepad"), {file}}; }
#endif
} // namespace

QString startDetached(const CommandLine& command)
{
    QProcess process;
    process.setProgram(command.program);
    process.setArguments(command.arguments);
    process.setStandardInputFile(QProcess::nullDevice());
#ifdef _WIN32
    // Asks CreateProcess to show the first window maximized; the flag makes Windows honour
    // wShowWindow.
    process.setCreateProcessArgumentsModifier([](QProcess::CreateProcessArguments* args) {
        args->startupInfo->dwFlags |= STARTF_USESHOWWINDOW;
        args->startupInfo->wShowWindow = SW_SHOWMAXIMIZED;
    });
#endif
    if (!process.startDetached())
        return QStringLiteral("Could not start %1: %2").arg(QFileInfo(command.program).fileName(), process.errorString());
    return QString();
}

HelpOpener::HelpOpener()
#ifdef _WIN32
    : HelpOpener(helptext::candidateFolders(), notepadFor, startDetached)
#else
    : HelpOpener(helptext::candidateFolders(), desktoptextviewer::commandFor, startDetached)
#endif
{
}

HelpOpener::HelpOpener(QStringList folders, ViewerLookup viewerLookup, Starter starter)
    : folders_(std::move(folders)), viewerLookup_(std::move(viewerLookup)), starter_(std::move(starter))
{
}

HelpOpener::Outcome HelpOpener::open() const
{
    Outcome outcome;
    const std::optional<QString> file = helptext::find(folders_);
    if (!file) {
        outcome.chatLine = helptext::notFoundMessage(folders_);
        return outcome;
    }
    outcome.helpFile = *file;

    // A viewer that starts leaves only helpFile set in the outcome: the window has nothing to show
    // or say.
    if (const std::optional<CommandLine> viewer = viewerLookup_(*file)) {
        const QString failure = starter_(*viewer);
        if (failure.isEmpty())
            return outcome;
        outcome.chatLine = failurePrefix() + failure;
        outcome.report = true;
#ifdef _WIN32
        return outcome;
#else
        // Off Windows the program's own viewer is there to fall back on: the help still shows.
#endif
    }

    QString readError;
    if (const std::optional<QString> text = helptext::read(*file, readError)) {
        outcome.showBuiltIn = true;
        outcome.builtInText = *text;
    } else if (outcome.chatLine.isEmpty()) {
        outcome.chatLine = failurePrefix() + readError;
        outcome.report = true;
    }
    return outcome;
}
