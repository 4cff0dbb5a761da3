// How the chat area follows the window's outer size, in twips.
#include "shell/ChatAreaLayout.h"

#include <gtest/gtest.h>

namespace {
// Builds the chat area from the six controls' design rectangles, so each fit starts from the same
// untouched layout.
ChatArea designArea()
{
    ChatArea a;
    design::rectOf("txtChat", a.txtChat);
    design::rectOf("lstUsers", a.lstUsers);
    design::rectOf("lstCountry", a.lstCountry);
    design::rectOf("lblCount", a.lblCount);
    design::rectOf("txtChatMsg", a.txtChatMsg);
    design::rectOf("cmdChat", a.cmdChat);
    return a;
}
} // namespace

TEST(LayoutRule, OnlyWindowsWiderThan8000AndHigherThan5000Twips)
{
    struct Case {
        int width, height;
        bool fits;
    };
    // Each pair brackets a bound: exactly 8000 wide or 5000 high does not fit, one twip more does,
    // and both bounds must be passed together.
    const Case cases[] = {{8000, 9000, false}, {8001, 9000, true}, {12000, 5000, false},
                          {12000, 5001, true}, {8000, 5000, false}, {4000, 3000, false}};
    for (const Case& c : cases) {
        ChatArea area = designArea();
        EXPECT_EQ(chat_area::fit(area, c.width, c.height), c.fits) << c.width << "x" << c.height;
        if (!c.fits) {
            // A layout that does not fit is left exactly as designed.
            EXPECT_EQ(area, designArea()) << "nothing moves at " << c.width << "x" << c.height;
        }
    }
}

TEST(LayoutRule, TheTenStepsBuildOnEachOther)
{
    ChatArea a = designArea();
    ASSERT_TRUE(chat_area::fit(a, 12000, 9000));
    // Tuples are left, top, width, height; the input row's top is 4080 + 3500 + 80 = 7660, just
    // below the chat view.
    EXPECT_EQ(chat_area::tied(a.txtChat), std::tuple(120, 4080, 10300, 3500));
    EXPECT_EQ(chat_area::tied(a.lstUsers), std::tuple(10520, 2520, 1215, 5100));
    EXPECT_EQ(chat_area::tied(a.lstCountry), std::tuple(3000, 2520, 7500, 1380));
    EXPECT_EQ(chat_area::tied(a.lblCount), std::tuple(10570, 2160, 1575, 255));
    EXPECT_EQ(chat_area::tied(a.txtChatMsg), std::tuple(120, 7660, 10300, 375));
    EXPECT_EQ(chat_area::tied(a.cmdChat), std::tuple(10500, 7660, 855, 375));
}

TEST(LayoutRule, HeightsJustAbove5000NeverGiveANegativeChatView)
{
    ChatArea a = designArea();
    // At 5200 high the window is 3800 twips lower than at 9000, so the user list shrinks from 5100
    // to 1600 and the chat view's 3500 would go to -300, which is held at 0.
    ASSERT_TRUE(chat_area::fit(a, 12000, 5200));
    EXPECT_EQ(a.txtChat.height, 0);
    EXPECT_EQ(a.lstUsers.height, 1600);
    EXPECT_EQ(a.txtChatMsg.top, 4080 + 80);
}

TEST(LayoutRule, PixelsBecomeTwipsAtTheScreensDotsPerInch)
{
    // 8000 twips is 400 px at 72 dpi and 800 px at 144; at 96 dpi it falls between 533 and 534.
    EXPECT_EQ(chat_area::pixelsToTwips(400, 72), 8000);
    EXPECT_EQ(chat_area::pixelsToTwips(800, 144), 8000);
    // At 96 dpi one pixel is 15 twips: 533 × 15 = 7995 and 534 × 15 = 8010.
    EXPECT_EQ(chat_area::pixelsToTwips(533, 96), 7995);
    EXPECT_EQ(chat_area::pixelsToTwips(534, 96), 8010);
}
