#include "ui/kit/WindowPixels.h"

#include <QtGui/QBackingStore>
#include <QtWidgets/QWidget>

void releaseBackingStorePixels(QWidget& window)
{
    if (QBackingStore* store = window.backingStore(); store && store->size() != QSize(1, 1)) store->resize(QSize(1, 1));
}
