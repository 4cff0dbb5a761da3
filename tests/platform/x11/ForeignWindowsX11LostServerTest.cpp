// The X server going away under the program (a desktop session ending, a crashed server)
// must not end the program; a server started later is used again.
#include "support/XvfbDisplay.h"
#include "X11TestWindows.h"
#include "platform/linux/ForeignWindowsX11.h"

#include <gtest/gtest.h>


TEST(X11LostServer, SearchSurvivesTheServerAndFindsWindowsOnTheNextOne)
{
    XvfbDisplay server;
    ASSERT_TRUE(server.start()) << "Xvfb could not be started";
    X11ForeignWindows search(server.name());
    {
        X11TestWindows windows(server.name().constData());
        ASSERT_TRUE(windows.connected());
        const Window w = windows.create("Rete GTA2", QByteArray());
        ASSERT_EQ(search.find("Rete GTA2", false), ForeignWindows::Id(w));
    }

    server.stop();
    EXPECT_EQ(search.find("Rete GTA2", false), 0u);
    EXPECT_FALSE(search.bringToFront(1));
    EXPECT_FALSE(search.sendAltC(1));
    EXPECT_EQ(search.find("Rete GTA2", true), 0u);

    ASSERT_TRUE(server.restart()) << "Xvfb could not be started again";
    X11TestWindows windows(server.name().constData());
    ASSERT_TRUE(windows.connected());
    const Window w = windows.create("Rete GTA2", QByteArray());
    EXPECT_EQ(search.find("Rete GTA2", false), ForeignWindows::Id(w));
}
