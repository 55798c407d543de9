#pragma once

#include <QtCore/QObject>
#include <QtGui/QImage>

#include <optional>

namespace kit {

// An observable holder of an optional desktop-picture image for previews (the alert settings page and an
// onboarding page keep one). Nothing in the system assigns a picture, so observers see it empty unless a
// caller sets one.
class WallpaperHelper : public QObject {
    Q_OBJECT
public:
    explicit WallpaperHelper(QObject* parent = nullptr);

    const std::optional<QImage>& currentWallpaper() const { return currentWallpaper_; }
    // Emits currentWallpaperChanged only when the image changes.
    void setCurrentWallpaper(std::optional<QImage> wallpaper);

Q_SIGNALS:
    void currentWallpaperChanged();

private:
    std::optional<QImage> currentWallpaper_;
};

} // namespace kit
