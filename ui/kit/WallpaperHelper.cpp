/*
 * Stores an optional picture and signals after the new value is in place, so observers can read it
 * at once.
 */
#include "ui/kit/WallpaperHelper.h"

namespace kit {

WallpaperHelper::WallpaperHelper(QObject* parent) : QObject(parent) {}

void WallpaperHelper::setCurrentWallpaper(std::optional<QImage> wallpaper)
{
    // Two empty values count as equal, so clearing twice signals once at most.
    if (currentWallpaper_ == wallpaper) {
        return;
    }
    currentWallpaper_ = std::move(wallpaper);
    Q_EMIT currentWallpaperChanged();
}

} // namespace kit
