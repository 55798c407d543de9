/*
 * Lays out three buttons that pass their clicks straight to the tests: the guide and the reset
 * share a row, and the help card's button sits below them. The card keeps no state and follows no
 * service, so nothing is refreshed after construction.
 */
#include "ui/developer/DevOnboardingCard.h"

#include "foundation/Localized.h"
#include "ui/developer/DevCardLayout.h"
#include "ui/developer/DeveloperTests.h"

#include <QtWidgets/QVBoxLayout>

using namespace kit;
using namespace foundation;

namespace developer {

using devcardlayout::hbox;

// The handlers hold the tests by reference, so the tests must outlive the buttons.
DevOnboardingCard::DevOnboardingCard(DeveloperTests& tests, QWidget* parent)
    : DevSectionCard("hand.wave.fill"_sym, QStringLiteral("Onboarding & Help"), SystemColor::blue, {}, parent)
{
    setObjectName(QStringLiteral("onboardingCard"));
    // The guide and the reset are made without a parent and get one from the row's layout; the
    // help button is given the card directly.
    auto* guide = new DevActionButton("info.circle.fill"_sym, QStringLiteral("Welcome Guide"), SystemColor::blue, false,
                                      [&tests] { tests.showWelcomeGuide(); });
    guide->setObjectName(QStringLiteral("welcomeGuide"));
    auto* reset = new DevActionButton("arrow.clockwise.circle.fill"_sym, QStringLiteral("Reset"), SystemColor::orange,
                                      false, [&tests] { tests.resetOnboarding(); });
    reset->setObjectName(QStringLiteral("resetOnboarding"));
    reset->setToolTip(
        localized(QStringLiteral("Resets the app to show the welcome onboarding flow again on next launch"),
                  "Tooltip of the developer section's onboarding reset"));
    contentLayout()->addWidget(hbox(this, 4, {guide, reset}));
    auto* help = new DevActionButton(
        "menubar.arrow.up.rectangle"_sym, QStringLiteral("Menu Bar Help Card"), SystemColor::teal, false,
        [&tests] { tests.showMenuBarHelpCardForTest(); }, this);
    help->setObjectName(QStringLiteral("menuBarHelpCard"));
    help->setToolTip(
        localized(QStringLiteral("Shows the hidden-icon help card (bypasses visibility checks; celebrates after ~8s)"),
                  "Tooltip of the developer section's help card test"));
    contentLayout()->addWidget(help);
}

} // namespace developer
