#pragma once

#include "battery/BatteryAlert.h"

#include <QtWidgets/QWidget>

#include <optional>
#include <vector>

class QLabel;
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

class CompletionCard;
class ModernBatteryStatusHeaderView;

// The completion page's first card: the battery status header, a divider, and "NEXT LIKELY ALERT" with the alert of
// the prepared list the battery would raise next (onboarding::nextLikelyAlert), or "No upcoming alerts
// configured.". Reads only; follows the battery model and the language. Main thread only; the services must
// outlive the card.
class OnboardingStatusCard final : public QWidget {
    Q_OBJECT

public:
    OnboardingStatusCard(battery::BatteryService& battery, const charging::ChargingService* charging,
                         const foundation::LocalizationManager* localization, std::vector<battery::BatteryAlert> alerts,
                         QWidget* parent = nullptr);

    void setAlerts(std::vector<battery::BatteryAlert> alerts);
    std::optional<battery::BatteryAlert> nextLikelyAlert() const;
    // The alert line as shown ("15% Low Battery Alert"), or the no-alert text.
    QString alertLineText() const;
    ModernBatteryStatusHeaderView* header() const { return header_; }

private:
    void refresh();

    battery::BatteryService& battery_;
    const foundation::LocalizationManager* localization_;
    std::vector<battery::BatteryAlert> alerts_;
    ModernBatteryStatusHeaderView* header_ = nullptr;
    QLabel* caption_ = nullptr;
    QWidget* dot_ = nullptr;
    QLabel* line_ = nullptr;
};

} // namespace onboarding
