#pragma once

class QWidget;

// Lets a hidden top-level window that is kept for its next showing drop its backing store's pixels, four bytes a
// pixel of the whole window. Qt's repaint manager sizes the store to the window again before the first paint after
// the next show, so the window looks the same. One pixel, not none: an empty size is not one every platform's store
// accepts. Does nothing for a window that has no store yet. Main thread.
void releaseBackingStorePixels(QWidget& window);
