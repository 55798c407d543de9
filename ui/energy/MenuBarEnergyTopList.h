#pragma once

#include "platform/NotificationCenter.h"
#include "platform/Setting.h"
#include "ui/kit/CollapsibleSectionCard.h"

class EnergySamplerService;
class QLabel;

namespace platform {
class UserDefaults;
}

// The dropdown's "Apps Using Significant Energy" section: a collapsible card whose expansion is the stored setting
// "menuBarEnergyExpanded" (false when absent), so it survives restarts and follows a write from anywhere. Its
// header flips the setting (not while a section is dragged), and so does ambrelShortcutToggleEnergyApps. Opening
// springs; closing is immediate. Until the sampler publishes per-app rows the body shows the empty state.
// Main thread; the sampler, the defaults and the centre must outlive the view.
class MenuBarEnergyTopList : public CollapsibleSectionCard {
    Q_OBJECT

public:
    // Read as the Mac reads a Boolean.
    static constexpr platform::SettingKey<bool> kExpanded{"menuBarEnergyExpanded", false,
                                                          platform::settingread::macBool};

    MenuBarEnergyTopList(EnergySamplerService& sampler, platform::UserDefaults& defaults,
                         platform::NotificationCenter& notifications, int topN, QWidget* parent = nullptr);

    // At most this many apps are listed.
    int topN() const { return topN_; }
    // The stored setting.
    bool isExpandedSetting() const;

    // The header's action: flips the stored setting.
    void toggleExpanded();

protected:
    void changeEvent(QEvent* event) override;

private:
    void followSetting(bool animated);
    void render();

    EnergySamplerService& sampler_;
    platform::Setting<bool> expanded_;
    int topN_;
    QLabel* emptyTitle_ = nullptr;
    QLabel* collecting_ = nullptr;
    platform::ObserverToken settingObserver_;
    platform::ObserverToken toggleObserver_;
};
