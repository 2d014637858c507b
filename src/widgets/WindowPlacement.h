// Where the program's secondary windows open: over the main window, on the screen.
#pragma once

class QWidget;

namespace quillory {

// Shows `window`, a top-level window of the program other than the main window, centred over
// `mainWindow` and inside the available geometry of mainWindow's screen (without the panels of
// the desktop): moved onto the screen where centring would put part of it outside, and made
// smaller where it would not fit. A window not resized before gets its natural size first. The
// window manager's frame is taken to be as wide as the main window's.
void showCentredOver(QWidget& window, const QWidget& mainWindow);

}  // namespace quillory
