#pragma once

// Where the program's windows appear on the screen.

class QWidget;

// Places a window in the middle of its screen, frame included, also when
// the frame becomes known only after the window is first shown.
void CenterOnScreen(QWidget* window);
