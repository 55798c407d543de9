#pragma once

#include "ui/settings/charging/ChargingStatusRules.h"

#include <QtWidgets/QWidget>

namespace charging {
class ChargingService;
} // namespace charging
class QLabel;
namespace kit {
class PushButton;
} // namespace kit

namespace chargingpage {

// The strip that closes the Charge Limit card while the helper runs: the state's symbol badge, title and subtitle on
// the state colour at 7 %, bottom corners rounded. Built from the service's state at that moment; the page rebuilds
// it on every change of the service.
class ChargingStatusCard final : public QWidget {
    Q_OBJECT

public:
    explicit ChargingStatusCard(const charging::ChargingService& service, QWidget* parent = nullptr);

    ChargingState state() const { return state_; }
    QLabel* titleLabel() const { return title_; }
    QLabel* subtitleLabel() const { return subtitle_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ChargingState state_;
    kit::SystemColor color_;
    QLabel* title_ = nullptr;
    QLabel* subtitle_ = nullptr;
};

// The framed box that stands in for the limit controls while the helper does not run: the state's badge, title and
// subtitle, the one action that fixes it and "Recheck". Either button calls the service again on every press, never
// disabled; the banner then follows the service's helperStatus as the page rebuilds it.
class HelperBanner final : public QWidget {
    Q_OBJECT

public:
    explicit HelperBanner(charging::ChargingService& service, QWidget* parent = nullptr);

    ChargingState state() const { return state_; }
    BannerAction action() const { return action_; }
    QLabel* titleLabel() const { return title_; }
    QLabel* subtitleLabel() const { return subtitle_; }
    kit::PushButton* actionButton() const { return actionButton_; }
    kit::PushButton* recheckButton() const { return recheckButton_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    charging::ChargingService& service_;
    ChargingState state_;
    BannerAction action_;
    kit::SystemColor color_;
    QLabel* title_ = nullptr;
    QLabel* subtitle_ = nullptr;
    kit::PushButton* actionButton_ = nullptr;
    kit::PushButton* recheckButton_ = nullptr;
};

// Runs the banner's action on the service: reinstall, open the Login Items pane, or register the helper.
void performBannerAction(BannerAction action, charging::ChargingService& service);

inline ChargingStatusCard* chargingStatusCard(const charging::ChargingService& service, QWidget* parent = nullptr)
{
    return new ChargingStatusCard(service, parent);
}
inline HelperBanner* helperBanner(charging::ChargingService& service, QWidget* parent = nullptr)
{
    return new HelperBanner(service, parent);
}

} // namespace chargingpage
