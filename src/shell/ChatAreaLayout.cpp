#include "ChatAreaLayout.h"

#include <algorithm>
#include <cmath>

bool ChatArea::operator==(const ChatArea& o) const
{
    using chat_area::tied;
    return tied(txtChat) == tied(o.txtChat) && tied(lstUsers) == tied(o.lstUsers) &&
           tied(lstCountry) == tied(o.lstCountry) && tied(lblCount) == tied(o.lblCount) &&
           tied(txtChatMsg) == tied(o.txtChatMsg) && tied(cmdChat) == tied(o.cmdChat);
}

namespace chat_area {

bool fit(ChatArea& a, int outerWidth, int outerHeight)
{
    if (outerWidth <= MinFitWidth || outerHeight <= MinFitHeight)
        return false;
    // Each step builds on the ones before it.
    a.txtChat.width = outerWidth - 1700;
    // Heights just above MinFitHeight would leave the chat view a negative height; the window's
    // minimum size keeps them away, and this keeps the arithmetic sound if a desktop ignores it.
    a.txtChat.height = std::max(0, outerHeight - FrameHeight);
    a.lstUsers.left = a.txtChat.left + a.txtChat.width + 100;
    a.lstUsers.height = a.txtChat.height + 1600;
    a.lstCountry.width = a.txtChat.width - 2800;
    a.lblCount.left = a.lstUsers.left + 50;
    a.txtChatMsg.width = a.txtChat.width;
    a.txtChatMsg.top = a.txtChat.top + a.txtChat.height + 80;
    a.cmdChat.top = a.txtChat.top + a.txtChat.height + 80;
    a.cmdChat.left = a.txtChat.left + a.txtChat.width + 80;
    return true;
}

int pixelsToTwips(int pixels, qreal dpi) { return int(std::lround(pixels * 1440.0 / dpi)); }

} // namespace chat_area
