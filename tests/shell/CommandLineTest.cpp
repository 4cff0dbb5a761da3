/*
 * Runs the built executable once per option and checks that each run finishes within 30 seconds,
 * exits with code 0 and prints the expected text; "-h" must list "--version".
 */
#include <QProcess>
#include <gtest/gtest.h>

TEST(CommandLine, HelpAndVersionPrintAndExit)
{
    const struct {
        const char* option;
        const char* says;
    } cases[] = {{"--version", "Skelmar 1.21.0"}, {"--help", "Usage: skelmar [ADDRESS]"}, {"-h", "--version"}};
    for (const auto& c : cases) {
        QProcess p;
        p.start(QStringLiteral(SKELMAR_EXECUTABLE), {QLatin1String(c.option)});
        ASSERT_TRUE(p.waitForFinished(30000)) << c.option;
        EXPECT_EQ(p.exitCode(), 0) << c.option;
        EXPECT_TRUE(p.readAllStandardOutput().contains(c.says)) << c.option;
    }
}
