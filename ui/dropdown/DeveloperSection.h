#pragma once

#include "platform/NotificationCenter.h"
#include "platform/Setting.h"
#include "ui/kit/DeveloperSettingKeys.h"

#include <QtWidgets/QWidget>

struct DropdownEnvironment;
class QLabel;
class QSlider;
class QVBoxLayout;

// The developer section of the dropdown, shown while "developerModeVisible" is true: a 360-point-high scrolling box
// on the dropdown's card, 8 points below the rows card. It holds the section's header ("Developer Testing", the
// Hide button, the delay before test alerts) and the testing cards; the tools inside the cards and the data cards
// come with the developer tools and are added to cardsLayout(). Main thread; the environment must outlive the
// section.
class DeveloperSection : public QWidget {
    Q_OBJECT

public:
    static constexpr const char* kVisibleKey = developersettings::kDeveloperModeVisible.name;
    // seconds; read as the Mac reads a number (a numeric string counts), 0 while never written.
    static constexpr platform::SettingKey<double> kTestAlertDelay{"testAlertDelay", 0.0,
                                                                  platform::settingread::macDouble};
    static constexpr int kScrollHeight = 360;
    // Whole seconds, as the delay slider offers them.
    static constexpr int kMaximumTestAlertDelay = 10;

    explicit DeveloperSection(DropdownEnvironment& env, QWidget* parent = nullptr);

    // The stack the header and the cards sit in, 8 points apart.
    QVBoxLayout* cardsLayout() const { return cards_; }

private:
    QWidget* makeHeader();
    QWidget* makeEnergyDataCard(QWidget* parent);
    void showDelay();

    DropdownEnvironment& env_;
    QVBoxLayout* cards_ = nullptr;
    QLabel* delayLabel_ = nullptr;
    QSlider* delaySlider_ = nullptr;
    platform::ObserverToken delayObserver_;
};
