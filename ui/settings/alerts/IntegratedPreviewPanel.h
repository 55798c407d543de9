#pragma once

#include "battery/BatteryAlert.h"
#include "ui/overlays/ToastContent.h"

#include <QtCore/QRectF>
#include <QtWidgets/QWidget>

namespace kit {
class PushButton;
class WallpaperHelper;
} // namespace kit

namespace alertspage {

class CompactAlertPill;
struct AlertsPageServices;

// Where the miniature toast sits on the 180 pt high preview screen of width `screenWidth`: centred across, 16 pt
// below the top for a top alert, centred down for a centred one.
QRectF previewPillRect(double screenWidth, battery::AlertPosition position);
// What "Test" hands the toast presenter for `alert`: its level and type, the charging look of a charged alert, no
// custom texts, icon or tint, no hollow border, no time text.
overlays::ToastContent previewTestToast(const battery::BatteryAlert& alert);

// The preview under an alert's editor: an "Alert Preview" header with a "Test" button, and a miniature screen with a
// menu bar, the alert's toast in miniature at its position and, when the alert glows, its coloured edge. The charging
// look follows the alert's type, never the Mac. "Test" fires the alert as it stands (saved or not): the real toast,
// then its sound. Call setAlert with each edit.
class IntegratedPreviewPanel final : public QWidget {
    Q_OBJECT

public:
    static constexpr double kScreenHeight = 180;

    IntegratedPreviewPanel(const battery::BatteryAlert& alert, bool isCharging, const AlertsPageServices& services,
                           QWidget* parent = nullptr);

    const battery::BatteryAlert& alert() const { return alert_; }
    void setAlert(const battery::BatteryAlert& alert);
    // Kept as the caller passed it; nothing here draws or tests from it.
    bool isCharging() const { return isCharging_; }

    // The test action.
    void test();

    kit::PushButton* testButton() const { return testButton_; }
    CompactAlertPill* pill() const { return pill_; }
    // The miniature screen, in panel coordinates.
    QRect screenRect() const;
    // Held for the panel's lifetime; its picture is never drawn.
    const kit::WallpaperHelper& wallpaperHelper() const { return *wallpaperHelper_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuildScreen();

    battery::BatteryAlert alert_;
    bool isCharging_;
    const AlertsPageServices& services_;
    kit::WallpaperHelper* wallpaperHelper_ = nullptr;
    kit::PushButton* testButton_ = nullptr;
    QWidget* screen_ = nullptr;
    CompactAlertPill* pill_ = nullptr;
};

} // namespace alertspage
