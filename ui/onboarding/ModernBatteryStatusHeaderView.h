#pragma once

#include "ui/kit/Animation.h"
#include "ui/onboarding/ModernBatteryStatusHeaderRules.h"

#include <QtWidgets/QWidget>

namespace battery {
class BatteryService;
} // namespace battery
namespace charging {
class ChargingService;
} // namespace charging
namespace foundation {
class LocalizationManager;
} // namespace foundation

namespace onboarding {

// The onboarding's large battery card: the level in big figures, the status line, the time left or until full, the
// Low Power badge and the level bar; on a Mac without a battery a short no-battery card. No padding or background of
// its own: the enclosing card gives them. Redraws when the battery model or the language changes; the charging
// service is read at each draw, not followed. Main thread only; the services must outlive the view.
class ModernBatteryStatusHeaderView final : public QWidget {
    Q_OBJECT

public:
    static constexpr double kBarHeight = 8;

    // A null charging service holds and discharges nothing; a null localization answers in English.
    ModernBatteryStatusHeaderView(battery::BatteryService& battery, const charging::ChargingService* charging,
                                  const foundation::LocalizationManager* localization, QWidget* parent = nullptr);

    statusheader::Inputs inputs() const;
    bool showsBatteryCard() const { return statusheader::showsBatteryCard(inputs()); }
    // The bar's fill as drawn now (it moves to a new level over 0.4 s).
    double drawnFillWidth() const;
    QRectF barRect() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void batteryChanged();
    void paintBatteryCard(QPainter& painter, const statusheader::Inputs& in);
    void paintNoBatteryCard(QPainter& painter);
    int batteryCardHeight() const;
    int noBatteryCardHeight(int width) const;

    battery::BatteryService& battery_;
    const charging::ChargingService* charging_;
    const foundation::LocalizationManager* localization_;
    kit::AnimatedValue fillPercent_;
};

} // namespace onboarding
