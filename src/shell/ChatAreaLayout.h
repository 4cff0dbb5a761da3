#pragma once
#include "DesignLayout.h"

#include <QtGlobal>
#include <tuple>

// The controls that follow the window's size: the chat view and, around it, the user list,
// the country column, the player count, the chat input and its button. Twips throughout.
struct ChatArea {
    TwipRect txtChat;
    TwipRect lstUsers;
    TwipRect lstCountry;
    TwipRect lblCount;
    TwipRect txtChatMsg;
    TwipRect cmdChat;

    bool operator==(const ChatArea& other) const;
};

namespace chat_area {
// A rectangle's four numbers, for comparing.
inline auto tied(const TwipRect& r) { return std::tuple(r.left, r.top, r.width, r.height); }

// Below (or at) these outer window sizes the controls stay where they are.
constexpr int MinFitWidth = 8000;
constexpr int MinFitHeight = 5000;
// The rows above and below the chat view take this much of the outer height.
constexpr int FrameHeight = 5500;

// Refits the area to a window of the given outer size; false (and the area untouched) unless
// the width is above MinFitWidth and the height above MinFitHeight. The chat view's height
// never goes below zero.
bool fit(ChatArea& area, int outerWidth, int outerHeight);

// A length in pixels at the given dots per inch as twips, rounded.
int pixelsToTwips(int pixels, qreal dpi);
} // namespace chat_area
