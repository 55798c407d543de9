#pragma once

#include "ui/overlays/ToastContent.h"

#include <QtCore/QObject>
#include <QtGui/QImage>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace platform {
class StatusBar;
class StatusItem;
} // namespace platform

namespace overlays {

// A developer hook for trying the toasts: each click of a status item shows the next battery toast of a fixed
// cycle of levels, alternating between a discharging and a charging run, through the ordinary presenter (so it
// exercises the queue as real alerts do). The application never creates one; a developer builds it and either
// attaches it to an item of their own or lets it create one over the status bar. Main thread only.
class StatusItemHandler : public QObject {
    Q_OBJECT

public:
    using ShowToast = std::function<void(const ToastContent&)>;

    // The symbol and the accessibility description the button shows; the symbol does not follow the level.
    static constexpr const char* kAccessibilityDescription = "Battery";
    // QImage text key under which the button image carries its accessibility description.
    static constexpr const char* kDescriptionTextKey = "Description";

    // `showToast` presents a toast (the presenter's OverlayWindow::showToast); empty shows nothing.
    explicit StatusItemHandler(ShowToast showToast, QObject* parent = nullptr);

    std::int64_t currentLevel() const { return currentLevel_; }
    bool isCharging() const { return isCharging_; }
    const std::vector<std::int64_t>& batteryLevels() const { return batteryLevels_; }
    std::size_t levelIndex() const { return levelIndex_; }

    // One step of the cycle. `sender` is the clicked item; without one the toast still shows and only the
    // image update is skipped.
    void handleStatusItemClick(platform::StatusItem* sender);

    // Makes this handler the target of `item`'s clicks (for as long as both live).
    void attach(platform::StatusItem& item);
    // A new item on `bar` with the not-charging button image, its clicks attached to this handler; the caller
    // owns it, and destroying it takes it off the bar.
    std::unique_ptr<platform::StatusItem> createStatusItem(platform::StatusBar& bar);

    // The button image: "battery.50.bolt" while charging, else "battery.50"; a template image that carries
    // kAccessibilityDescription under kDescriptionTextKey.
    static QImage buttonImage(bool isCharging);

private:
    ShowToast showToast_;
    std::int64_t currentLevel_ = 50;
    bool isCharging_ = false;
    std::vector<std::int64_t> batteryLevels_{100, 75, 50, 20, 5, 3};
    std::size_t levelIndex_ = 0;
};

} // namespace overlays
