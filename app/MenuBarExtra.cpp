#include "app/MenuBarExtra.h"

#include "app/MenuBarPreferences.h"
#include "app/OnboardingManager.h"
#include "battery/BatteryService.h"
#include "foundation/LocalizationManager.h"
#include "foundation/Localized.h"
#include "foundation/LogManager.h"
#include "platform/Scheduler.h"
#include "platform/linux/GlibcMallocTuning.h"
#include "ui/dropdown/DropdownPanel.h"
#include "ui/kit/WindowAppearancePinner.h"

using namespace foundation;
using namespace battery;
using namespace kit;
using namespace dropdown;

namespace app {

MenuBarExtra::MenuBarExtra(Services services, QObject* parent) : QObject(parent), services_(services)
{
    item_ = services_.statusBar.createItem(QString::fromLatin1(kAutosaveName));
    item_->setTitle(labelText());
    connect(item_.get(), &platform::StatusItem::clicked, this, &MenuBarExtra::handleClick);
    // The user ⌘-dragged the item off the bar: the binding hears it as the setting turning false.
    connect(item_.get(), &platform::StatusItem::removedByUser, this,
            [this] { services_.preferences.setMenuBarIconInserted(false); });
    connect(&services_.preferences, &MenuBarPreferences::menuBarIconInsertedChanged, this,
            [this] { applyInsertion(); });
    connect(&services_.preferences, &MenuBarPreferences::appAppearanceChanged, this, [this] { applyAppearance(); });
    connect(&services_.battery, &BatteryService::changed, this, [this] {
        if (!image_) item_->setTitle(labelText());
    });
    // The content's identity is the language: a new language builds it afresh.
    connect(&services_.localization, &LocalizationManager::languageChanged, this, &MenuBarExtra::rebuildContent);
    // Onboarding starting over (the developer tools' reset) puts the onboarding placeholder back in its place.
    connect(&services_.onboarding, &OnboardingManager::isOnboardingCompletedChanged, this, [this](bool completed) {
        if (!completed) retirePanel();
    });
    applyInsertion();
}

MenuBarExtra::~MenuBarExtra() = default;

QString MenuBarExtra::labelText() const
{
    return formatLocalized(localized(QStringLiteral("%lld"), "Menu bar percentage"),
                           {static_cast<long long>(services_.battery.effectivePercent())}) +
           u'%';
}

void MenuBarExtra::setLabelImage(const std::optional<TemplateImage>& image)
{
    image_ = image;
    if (image_ && !image_->image.isNull()) {
        item_->setImage(image_->image, image_->isTemplate);
    } else {
        item_->setImage(QImage(), false);
        item_->setTitle(labelText());
    }
}

QWidget* MenuBarExtra::contentWindow() const
{
    return panel_ && panel_->isOpen() ? panel_->window() : nullptr;
}

void MenuBarExtra::closeContent()
{
    if (panel_) panel_->close();
}

void MenuBarExtra::applyInsertion()
{
    const bool inserted = services_.preferences.menuBarIconInserted();
    const bool wasVisible = item_->isVisible();
    if (inserted != wasVisible) item_->setVisible(inserted);
    if (!inserted) closeContent();
    // The label is shown once the item is in the bar; its appear action runs after the current step.
    if (inserted && item_->isVisible() && (!wasVisible || !appearedOnce_)) {
        if (!appearedOnce_)
            preparation_ = services_.scheduler.schedule(kPanelPreparationDelay, [this] { preparePanel(); });
        appearedOnce_ = true;
        services_.scheduler.post([self = QPointer<MenuBarExtra>(this)] {
            if (self) Q_EMIT self->labelAppeared();
        });
    }
}

void MenuBarExtra::handleClick(const QRect& anchor)
{
    lastAnchor_ = anchor;
    if (panel_ && panel_->isOpen()) {
        panel_->close();
        return;
    }
    if (!services_.onboarding.isOnboardingCompleted()) {
        revealOnboardingFromMenuBarClick();
        return;
    }
    preparePanel();
    panel_->openBelow(anchor);
}

void MenuBarExtra::preparePanel()
{
    if (panel_ || !services_.onboarding.isOnboardingCompleted()) return;
    const auto appearance = colorScheme(services_.preferences.appAppearance());
    panel_ = std::make_unique<DropdownPanel>(services_.dropdown, appearance);
    // The panel is kept across openings; what it freed on closing (its pictures, its rows) goes back.
    connect(panel_->window(), &MenuBarExtraWindow::disappeared, this, [] { platform::returnFreedMemoryToTheSystem(); });
    pinner_ = new WindowAppearancePinner(services_.scheduler, appearance, panel_->window());
}

void MenuBarExtra::revealOnboardingFromMenuBarClick()
{
    services_.log.log(QStringLiteral("Menu bar click during onboarding: revealing welcome flow"));
    services_.onboarding.reFrontOnboardingWindow();
}

void MenuBarExtra::rebuildContent()
{
    if (!panel_) return;
    const bool wasOpen = panel_->isOpen();
    retirePanel();
    if (wasOpen) handleClick(lastAnchor_);
}

void MenuBarExtra::retirePanel()
{
    if (!panel_) return;
    panel_->close();
    // What led here may have started in the panel (a button of its developer section): it goes once that returned.
    retiredPanels_.push_back(std::move(panel_));
    services_.scheduler.post([self = QPointer<MenuBarExtra>(this)] {
        if (self) self->retiredPanels_.clear();
    });
}

void MenuBarExtra::applyAppearance()
{
    if (!panel_) return;
    const auto appearance = colorScheme(services_.preferences.appAppearance());
    if (pinner_) pinner_->setAppearance(appearance);
    // The panel's colours are chosen when it is built; build it again in the new appearance.
    rebuildContent();
}

} // namespace app
