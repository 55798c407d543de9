#pragma once

#include "platform/NotificationCenter.h"
#include "ui/developer/DeveloperTests.h"
#include "ui/kit/DeveloperSettingKeys.h"

#include <QtWidgets/QWidget>

#include <memory>

class QLabel;
class QVBoxLayout;
namespace kit {
class ModernSlider;
} // namespace kit

namespace developer {

struct DeveloperEnvironment;

// The developer section of the dropdown, built only in a build with the developer tools and only while
// "developerModeVisible" is true: a 360-point-high scrolling box on the dropdown's card, 8 points below the rows
// card. One stack, 6 points apart: the header rows (title with Hide, the badge, the test alert delay), the seven
// testing cards and the six data cards. Main thread; the environment must outlive the section.
class DeveloperSection : public QWidget {
    Q_OBJECT

public:
    static constexpr const char* kVisibleKey = kit::developersettings::kDeveloperModeVisible.name;
    static constexpr int kScrollHeight = 360;
    static constexpr int kStackSpacing = 6;

    explicit DeveloperSection(DeveloperEnvironment& env, QWidget* parent = nullptr);
    ~DeveloperSection() override;

    // The state the cards share and the alert tests' firing step.
    DeveloperTests& tests() const { return *tests_; }
    // The stack the header rows and the cards sit in.
    QVBoxLayout* stackLayout() const { return stack_; }

private:
    QWidget* makeHeader();
    void showDelay();

    DeveloperEnvironment& env_;
    std::unique_ptr<DeveloperTests> tests_;
    QVBoxLayout* stack_ = nullptr;
    QLabel* delayLabel_ = nullptr;
    kit::ModernSlider* delaySlider_ = nullptr;
    platform::ObserverToken delayObserver_;
};

} // namespace developer
