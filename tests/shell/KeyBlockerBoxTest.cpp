// The key blocker's box is offered only where ticking it can block something.
#include "ShellFixture.h"
#include "support/ScopedVariable.h"

#include <QCheckBox>

TEST_F(ShellTest, WaylandWithoutXwaylandOffersNoKeyBlockerBox)
{
    // DISPLAY unset and WAYLAND_DISPLAY naming no compositor: with no X server to block keys on,
    // the box is disabled, left unticked and explained in its tooltip.
    ScopedVariable display("DISPLAY", std::nullopt);
    ScopedVariable wayland("WAYLAND_DISPLAY", QByteArray("wayland-nowhere"));
    frmSkelmar& w = start();
    EXPECT_FALSE(w.chkDisable->isEnabled());
    EXPECT_FALSE(w.chkDisable->isChecked());
    EXPECT_TRUE(w.chkDisable->toolTip().contains(QStringLiteral("no X server"))) << w.chkDisable->toolTip().toStdString();
}

TEST_F(ShellTest, WithAnXServerTheKeyBlockerBoxIsOffered)
{
    // A set DISPLAY is enough to offer the box, even one that nothing serves.
    ScopedVariable display("DISPLAY", QByteArray(":4711"));
    ScopedVariable wayland("WAYLAND_DISPLAY", QByteArray("wayland-nowhere"));
    frmSkelmar& w = start();
    EXPECT_TRUE(w.chkDisable->isEnabled());
    EXPECT_TRUE(w.chkDisable->toolTip().isEmpty()) << w.chkDisable->toolTip().toStdString();
}
