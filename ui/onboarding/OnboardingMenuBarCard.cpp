/*
 * Wraps one MenuBarPreviewCard in a layout without margins, so the card fills this widget; the
 * binding is moved into the card, which as a child widget is deleted together with this one.
 */
#include "ui/onboarding/OnboardingMenuBarCard.h"

#include <QtWidgets/QVBoxLayout>

using namespace tutorial;

namespace onboarding {

OnboardingMenuBarCard::OnboardingMenuBarCard(MenuBarIconTypeBinding menuBarIconType, platform::UserDefaults& defaults,
                                             const TutorialEnvironment& env, QWidget* parent)
    : QWidget(parent), card_(new MenuBarPreviewCard(std::move(menuBarIconType), true, defaults, env, nullptr, this))
{
    setObjectName(QStringLiteral("onboardingMenuBarCard"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(card_);
}

} // namespace onboarding
