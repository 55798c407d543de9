#pragma once

#include "energy/EnergySamplerService.h"
#include "platform/NotificationCenter.h"
#include "platform/Setting.h"
#include "ui/kit/CollapsibleSectionCard.h"
#include "ui/kit/SystemColor.h"

#include <functional>
#include <optional>
#include <span>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace platform {
class UserDefaults;
}

namespace energyui {

class EnergyRow;

// The rules of the list, as plain functions.
namespace energytoplist {
// The first topN rows of the sample, in the sampler's order: neither sorted nor filtered.
std::span<const energy::LiveEnergyRow> shownRows(const std::vector<energy::LiveEnergyRow>& liveTop, int topN);
// The largest share among rows; 1 when there are none.
double maxShare(std::span<const energy::LiveEnergyRow> rows);
// How much of the bar a share fills: min(share / maxShare, 1), 0 when maxShare is not above 0.
double barFraction(double share, double maxShare);
// The bar's colour follows the row's own share of the sample: green below 10 %, yellow below 25 %, orange below
// 50 %, red from there.
kit::SystemColor shareColor(double share);
} // namespace energytoplist

// The dropdown's "Apps Using Significant Energy" section: a collapsible card whose expansion is the stored setting
// "menuBarEnergyExpanded" (false when absent), so it survives restarts and follows a write from anywhere. Its
// header flips the setting (not while a section is dragged), and so does ambrelShortcutToggleEnergyApps. Opening
// springs; closing is immediate. The body lists the first topN apps of the sampler's latest sample, each with its
// icon, name, a share bar and its percentage, then "Open App Usage"; without rows it shows the empty state, with
// "Collecting data…" until the first sample. The dropdown places the section only while the sampler is available,
// so one that is not has no section listening. Main thread; the sampler, the defaults and the centre must outlive
// the view.
class MenuBarEnergyTopList : public kit::CollapsibleSectionCard {
    Q_OBJECT

public:
    // Read as the Mac reads a Boolean.
    static constexpr platform::SettingKey<bool> kExpanded{"menuBarEnergyExpanded", false,
                                                          platform::settingread::macBool};

    // What "Open App Usage" reaches outside the dropdown; an empty function does nothing (a missing
    // settingsWindowShown answers false).
    struct AppUsageOpening {
        std::function<void()> closeKeyWindow;
        // A settings window is on screen now.
        std::function<bool()> settingsWindowShown;
        // Shows the settings window, or brings the open one forward, and activates the application.
        std::function<void()> openSettingsWindow;
        // Tells the settings window on screen to show the App Usage page.
        std::function<void()> showAppUsageInOpenWindow;
    };

    MenuBarEnergyTopList(energy::EnergySamplerService& sampler, platform::UserDefaults& defaults,
                         platform::NotificationCenter& notifications, int topN, QWidget* parent = nullptr);
    ~MenuBarEnergyTopList() override;

    void setAppUsageOpening(AppUsageOpening opening) { opening_ = std::move(opening); }

    // At most this many apps are listed.
    int topN() const { return topN_; }
    // The stored setting.
    bool isExpandedSetting() const;

    // The header's action: flips the stored setting.
    void toggleExpanded();
    // The "Open App Usage" button's action: closes the dropdown; an open settings window is brought forward and
    // switched to App Usage at once, otherwise the open-once flag is set and the window opens on that page.
    void openAppUsage();

    // The rows shown now, in order.
    const std::vector<EnergyRow*>& rows() const { return rows_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void followSetting(bool animated);
    void render();
    void rebuildRows();

    energy::EnergySamplerService& sampler_;
    platform::UserDefaults& defaults_;
    platform::Setting<bool> expanded_;
    int topN_;
    AppUsageOpening opening_;
    QWidget* empty_ = nullptr;
    QLabel* emptyTitle_ = nullptr;
    QLabel* collecting_ = nullptr;
    QWidget* list_ = nullptr;
    QVBoxLayout* rowsLayout_ = nullptr;
    std::vector<EnergyRow*> rows_;
    // What the rows show now, so an equal list (and each showing of the dropdown) builds no new rows.
    std::optional<std::vector<energy::LiveEnergyRow>> shownRows_;
    platform::ObserverToken settingObserver_;
    platform::ObserverToken toggleObserver_;
};

// One app of the list: its icon (22 points), its name on one line cut with an ellipsis, the share bar (4 points
// high, the fraction of maxShare, in its share's colour) and the percentage in a column at least 42 points wide.
// Not interactive.
class EnergyRow final : public QWidget {
    Q_OBJECT

public:
    EnergyRow(energy::LiveEnergyRow row, double maxShare, QWidget* parent = nullptr);

    const energy::LiveEnergyRow& row() const { return row_; }
    double fraction() const;
    kit::SystemColor barColor() const { return energytoplist::shareColor(row_.share); }
    QString percentText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    energy::LiveEnergyRow row_;
    double maxShare_;
};

} // namespace energyui
