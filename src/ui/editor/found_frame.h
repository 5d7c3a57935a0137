#pragma once

#include <QRect>

namespace quillon::ui {

// Draws a frame around a place on the screen for a while, so the user sees
// what a test search found. The frame takes no input and goes by itself.
void ShowFoundFrame(const QRect& place, int milliseconds = 2000);
// Takes the frame away at once, before a search would see it on the screen.
void HideFoundFrame();

}  // namespace quillon::ui
