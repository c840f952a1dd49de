#pragma once

// Where the program's windows appear on the screen.

class QRect;
class QSize;
class QWidget;

// Places a window in the middle of its screen, frame included, also when
// the frame becomes known only after the window is first shown; a window
// larger than the screen at its top left.
void CenterOnScreen(QWidget* window);

// Where a window whose frame has that size covers the least of the owner's
// frame, its own frame whole on the screen: beside the owner, right or
// left, where it fits there; else below or above; else at the screen's
// edge, over the owner in part. Of places that cover as little, the first
// in that order.
QRect LeastCoveringPlace(const QRect& owner, const QSize& frame, const QRect& screen);
