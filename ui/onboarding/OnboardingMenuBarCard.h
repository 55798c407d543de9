#pragma once

#include "ui/tutorial/MenuBarPreviewCard.h"

#include <QtWidgets/QWidget>

namespace onboarding {

// The completion page's middle card: the menu-bar preview card with its own style picker on, bound to the stored
// "menuBarIconType", so a choice takes effect at once (and stays if the window closes without Finish).
class OnboardingMenuBarCard final : public QWidget {
    Q_OBJECT

public:
    OnboardingMenuBarCard(tutorial::MenuBarIconTypeBinding menuBarIconType, platform::UserDefaults& defaults,
                          const tutorial::TutorialEnvironment& env, QWidget* parent = nullptr);

    tutorial::MenuBarPreviewCard* previewCard() const { return card_; }

private:
    tutorial::MenuBarPreviewCard* card_;
};

} // namespace onboarding
