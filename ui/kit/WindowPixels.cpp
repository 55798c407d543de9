/*
 * Resizes a top-level window's backing store, down to one pixel or up to the window, and skips the
 * work when the size already matches.
 */
#include "ui/kit/WindowPixels.h"

#include <QtGui/QBackingStore>
#include <QtWidgets/QWidget>

#include <cstring>

namespace kit {

void releaseBackingStorePixels(QWidget& window)
{
    if (QBackingStore* store = window.backingStore(); store && store->size() != QSize(1, 1)) store->resize(QSize(1, 1));
}

void writeBackingStorePixels(QWidget& window)
{
    QBackingStore* store = window.backingStore();
    if (!store || store->size() == window.size()) return;
    store->resize(window.size());
    // A store that paints into something else is resized but not written.
    if (auto* pixels = dynamic_cast<QImage*>(store->paintDevice()); pixels && !pixels->isNull())
        std::memset(pixels->bits(), 0, static_cast<std::size_t>(pixels->sizeInBytes()));
}

} // namespace kit
