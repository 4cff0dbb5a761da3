// Reading the desktop's .desktop files: the Exec line's quoting and field codes.
#include "help/DesktopEntry.h"

#include <gtest/gtest.h>

TEST(DesktopEntry, ExecLinesAreCutByTheirQuotingRules)
{
    struct Case {
        QString exec;
        std::optional<QStringList> words;
    };
    const Case cases[] = {
        {"gedit %U", QStringList{"gedit", "%U"}},
        {"  mousepad   %F  ", QStringList{"mousepad", "%F"}},
        {"\"/opt/My Editor/bin/edit\" --new-window %f", QStringList{"/opt/My Editor/bin/edit", "--new-window", "%f"}},
        {R"(sh -c "less \"\$1\" \\ \`x\`" sh %f)", QStringList{"sh", "-c", R"(less "$1" \ `x`)", "sh", "%f"}},
        {"a\"b c\"d", QStringList{"ab cd"}},
        {"\"\" x", QStringList{"", "x"}},
        {"edit \"unclosed %f", std::nullopt},
        {"", QStringList{}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(desktopentry::splitExec(c.exec), c.words) << c.exec.toStdString();
}

// Only the first file or URL code takes the file: in "--again=%F" the second code becomes nothing.
// %i gives "--icon" and the icon, %c the name and %k the entry's path; the deprecated codes vanish
// and %% is a single %.
TEST(DesktopEntry, FieldCodesAreFilledInAndTheFileAlwaysGoesOnce)
{
    DesktopEntry entry;
    entry.name = "Text Editor";
    entry.icon = "accessories-text-editor";
    entry.path = "/usr/share/applications/editor.desktop";
    const QString file = "/usr/share/skelmar/Skelmar.txt";
    struct Case {
        QString exec;
        std::optional<CommandLine> command;
    };
    // An Exec of just %f makes the file itself the program, while one of just %d leaves nothing to
    // run and gives nullopt.
    const Case cases[] = {
        {"gedit %U", CommandLine{"gedit", {file}}},
        {"kate -b %u", CommandLine{"kate", {"-b", file}}},
        {"view --file=%f --again=%F", CommandLine{"view", {"--file=" + file, "--again="}}},
        {"view %i --title %c --from %k %f", CommandLine{"view", {"--icon", "accessories-text-editor", "--title",
                                                                 "Text Editor", "--from", entry.path, file}}},
        {"view %d %D %n %N %v %m 100%% %f", CommandLine{"view", {"100%", file}}},
        {"viewer", CommandLine{"viewer", {file}}}, // no place for the file: it goes last
        {"%f", CommandLine{file, {}}},
        {"%d", std::nullopt},
        {"view \"broken", std::nullopt},
    };
    // One entry is reused and only its Exec changes between cases.
    for (const Case& c : cases) {
        entry.exec = c.exec;
        EXPECT_EQ(desktopentry::commandFor(entry, file), c.command) << c.exec.toStdString();
    }
    // With no icon, %i drops out whole, leaving no bare --icon.
    entry.icon.clear();
    entry.exec = "view %i %f";
    EXPECT_EQ(desktopentry::commandFor(entry, file), (CommandLine{"view", {file}}));
}

// Escapes are undone twice: the file text a\\\\b becomes a\\b in entry->exec by the key-file
// rules, then a\b in splitExec by the quoting rules. Keys of other groups, before or after, are
// ignored, as are localized keys, spaces around '=' and a trailing \r.
TEST(DesktopEntry, OnlyTheDesktopEntryGroupCountsAndItsEscapesAreUndone)
{
    const QString text = "# a comment\n"
                         "[Desktop Action new]\nExec=wrong %f\n"
                         "[Desktop Entry]\n"
                         "Type = Application\nName=Editor\nName[de]=Bearbeiter\n"
                         "Exec=edit\\s--x \"a\\\\\\\\b\" %f\r\n"
                         "TryExec=/usr/bin/edit\nTerminal=true\nHidden=false\n"
                         "[Desktop Action other]\nExec=wrong again\n";
    const std::optional<DesktopEntry> entry = desktopentry::parse(text, "/x/edit.desktop");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->type, "Application");
    EXPECT_EQ(entry->name, "Editor");
    EXPECT_EQ(entry->exec, "edit --x \"a\\\\b\" %f");
    EXPECT_EQ(desktopentry::splitExec(entry->exec), (QStringList{"edit", "--x", "a\\b", "%f"}));
    EXPECT_EQ(entry->tryExec, "/usr/bin/edit");
    EXPECT_TRUE(entry->terminal);
    EXPECT_FALSE(entry->hidden);
    EXPECT_EQ(entry->path, "/x/edit.desktop");

    // A text without a [Desktop Entry] group gives nullopt.
    EXPECT_FALSE(desktopentry::parse("[Something Else]\nExec=x\n", "/x/y.desktop"));
}
