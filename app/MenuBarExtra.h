#pragma once

#include "platform/Scheduler.h"
#include "platform/StatusBar.h"
#include "ui/kit/TemplateImage.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <memory>
#include <optional>
#include <vector>

namespace battery {
class BatteryService;
} // namespace battery
namespace foundation {
class LocalizationManager;
class LogManager;
} // namespace foundation
namespace kit {
class WindowAppearancePinner;
} // namespace kit
namespace dropdown {
class DropdownPanel;
struct DropdownEnvironment;
} // namespace dropdown

namespace app {

class MenuBarPreferences;
class OnboardingManager;

// The menu-bar extra: the application's status item, in the bar while "menuBarIconInserted" is true,
// whose label is the status-item image (or, before there is one, the battery percentage as text) and
// whose content opens below it on a click: the dropdown panel once onboarding is done, before that a click
// only brings the onboarding window back. The panel is built kPanelPreparationDelay after the label first appears
// (or at the first opening, if that comes sooner) and kept, so every opening, the first included, only shows it and
// its views keep their state; a new language or appearance builds it afresh (reopened if it was open), and
// onboarding starting over drops it. Main thread only; every reference must outlive it.
class MenuBarExtra final : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kAutosaveName = "Item-0";
    // Building the panel loads the fonts, symbols and layouts every opening shares, which a first click would
    // otherwise wait for; done once start-up's own work is over. A closed panel follows nothing.
    static constexpr platform::Duration kPanelPreparationDelay = std::chrono::seconds(3);

    struct Services {
        platform::StatusBar& statusBar;
        platform::Scheduler& scheduler;
        foundation::LogManager& log;
        battery::BatteryService& battery;
        OnboardingManager& onboarding;
        foundation::LocalizationManager& localization;
        MenuBarPreferences& preferences;
        // What the dropdown's views read and act through.
        dropdown::DropdownEnvironment& dropdown;
    };

    explicit MenuBarExtra(Services services, QObject* parent = nullptr);
    ~MenuBarExtra() override;

    platform::StatusItem* statusItem() const { return item_.get(); }
    // The label's image, or none to show labelText().
    void setLabelImage(const std::optional<kit::TemplateImage>& image);
    const std::optional<kit::TemplateImage>& labelImage() const { return image_; }
    // The battery's effective percentage, "85%".
    QString labelText() const;

    // The content window while it is open, else null.
    QWidget* contentWindow() const;
    // Whether the label shows an image (else its text fallback).
    bool hasLabelImage() const { return image_ && !image_->image.isNull(); }
    dropdown::DropdownEnvironment& dropdownEnvironment() const { return services_.dropdown; }
    // The dropdown panel once built (it stays built while closed), else null.
    dropdown::DropdownPanel* panel() const { return panel_.get(); }
    void closeContent();
    // Builds the panel a first opening would build, without opening it; nothing once built, or during onboarding.
    void preparePanel();
    // The appear action of the placeholder shown while onboarding is not done.
    void revealOnboardingFromMenuBarClick();

Q_SIGNALS:
    // The label came on screen: the item entered the bar (at start and after it was put back).
    void labelAppeared();

private:
    void handleClick(const QRect& anchor);
    void applyInsertion();
    void rebuildContent();
    // Closes the panel and lets it go after the current turn.
    void retirePanel();
    void applyAppearance();

    Services services_;
    std::unique_ptr<platform::StatusItem> item_;
    std::optional<kit::TemplateImage> image_;
    std::unique_ptr<dropdown::DropdownPanel> panel_;
    std::vector<std::unique_ptr<dropdown::DropdownPanel>> retiredPanels_;
    QPointer<kit::WindowAppearancePinner> pinner_;
    QRect lastAnchor_;
    bool appearedOnce_ = false;
    platform::TimerHandle preparation_;
};

} // namespace app
