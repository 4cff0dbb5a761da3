// scripts/fuzz TARGET: every target it lists is taken by name, an unknown one is refused. A
// SECONDS that is not a number ends the run right after the target lookup, before any build.
#include "ScriptFixture.h"

#include <gtest/gtest.h>

using namespace scripttest;

namespace {
struct FuzzRun {
    int exitCode = -1;
    QString err;
};

FuzzRun fuzz(const QStringList& args)
{
    QProcess run;
    run.start(script("fuzz"), args);
    FuzzRun result;
    if (!run.waitForFinished(60000))
        return result;
    result.exitCode = run.exitCode();
    result.err = QString::fromUtf8(run.readAllStandardError());
    return result;
}
} // namespace

TEST(FuzzScriptTest, EveryListedTargetIsFoundAndAnUnknownOneIsRefused)
{
    QProcess list;
    list.start(script("fuzz"), {"--list"});
    ASSERT_TRUE(list.waitForFinished(60000));
    const QStringList targets = QString::fromUtf8(list.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    ASSERT_GE(targets.size(), 2) << "the first and the last target must both be tried";

    for (const QString& target : targets) {
        const FuzzRun run = fuzz({target, "soon"});
        EXPECT_EQ(run.exitCode, 2) << target.toStdString();
        EXPECT_TRUE(run.err.contains("SECONDS must be a whole number")) << target.toStdString() << ": "
                                                                         << run.err.toStdString();
    }
    const FuzzRun unknown = fuzz({"no_such_target", "1"});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_TRUE(unknown.err.contains("there is no target \"no_such_target\"")) << unknown.err.toStdString();
}
