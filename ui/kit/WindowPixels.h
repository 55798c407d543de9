#pragma once

class QWidget;

namespace kit {

// Lets a hidden top-level window that is kept for its next showing drop its backing store's pixels, four bytes a
// pixel of the whole window. Qt's repaint manager sizes the store to the window again before the first paint after
// the next show, so the window looks the same. One pixel, not none: an empty size is not one every platform's store
// accepts. Does nothing for a window that has no store yet. Main thread.
void releaseBackingStorePixels(QWidget& window);

// Sizes a top-level window's backing store to the window and writes each of its pixels once (zero, as fresh memory
// holds) from the calling thread, for a window about to paint into a freshly allocated store. Qt's raster engine
// hands large blends to its thread pool, whose threads first read each fresh page and then write it; on Linux each
// such write replaces the read-only zero page under several running threads, a fault that flushes every core's
// translation cache. Written here first, the pages are mapped writable once, on one thread. Does nothing for a
// window whose store already has its size or is no image. Main thread, before the window's first paint.
void writeBackingStorePixels(QWidget& window);

} // namespace kit
