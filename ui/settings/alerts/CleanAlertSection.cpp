/*
 * Lays out one titled section of alert cards with an add button, and keeps the cards matched to
 * the alerts by id. Changes go to the alert manager, not into alerts_; the section shows them once
 * its owner calls setAlerts() with the new list. expandedAlertId_ is the one record of which card
 * is open, and both new and kept cards take their state from it, so at most one alert is open at a
 * time.
 */
#include "ui/settings/alerts/CleanAlertSection.h"

#include "battery/AlertManager.h"
#include "battery/BatteryService.h"
#include "foundation/Localized.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/HoverTracker.h"
#include "ui/kit/SettingsContainerRules.h"
#include "ui/kit/SettingsIcon.h"
#include "ui/kit/ShapePath.h"
#include "ui/kit/SymbolGlyph.h"
#include "ui/kit/SymbolProvider.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"
#include "ui/settings/SettingsPlateButton.h"
#include "ui/settings/alerts/AlertsPageServices.h"
#include "ui/settings/alerts/ModernAlertCard.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <cmath>

using namespace settings;
using namespace kit;
using namespace foundation;
using namespace battery;

namespace alertspage {

namespace {

constexpr int kSectionSpacing = 16;
constexpr int kHeaderSpacing = 10;
constexpr int kSideInset = 4;
constexpr int kBodySpacing = 12;
constexpr int kSubtitleSpacing = 6;
constexpr std::chrono::milliseconds kNewCardOpenDelay{100};

} // namespace

CleanAlertSection::CleanAlertSection(Fields fields, std::vector<BatteryAlert> alerts,
                                     const AlertsPageServices& services, QWidget* parent)
    : QWidget(parent), fields_(std::move(fields)), services_(services)
{
    setObjectName(QStringLiteral("alertSection"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kSectionSpacing);

    auto* header = new QHBoxLayout;
    // The header and the subtitle are inset by 4 pt, while the cards below use the section's full
    // width.
    header->setContentsMargins(kSideInset, 0, kSideInset, 0);
    header->setSpacing(kHeaderSpacing);
    header->addWidget(
        new SettingsIcon(fields_.icon, fields_.iconColor, std::nullopt, cardHeaderIconLook(std::nullopt), false, this),
        0, Qt::AlignVCenter);
    auto* title = systemColorLabel(localized(fields_.title, "Alert section title"),
                                   systemFont(17, FontWeight::semibold), SystemColor::label, this);
    title->setObjectName(QStringLiteral("sectionTitle"));
    header->addWidget(title, 0, Qt::AlignVCenter);
    header->addStretch(1);
    column->addLayout(header);

    auto* body = new QVBoxLayout;
    body->setSpacing(kBodySpacing);
    auto* subtitleRow = new QHBoxLayout;
    subtitleRow->setContentsMargins(kSideInset, 0, kSideInset, 0);
    subtitleRow->setSpacing(kSubtitleSpacing);
    const QFont caption = textStyleFont(TextStyle::caption1);
    subtitleRow->addWidget(new SymbolGlyph("info.circle.fill"_sym, {textStylePointSize(TextStyle::caption1)},
                                           SystemColor::secondaryLabel, SymbolGlyph::Fill::plain, this),
                           0, Qt::AlignVCenter);
    auto* subtitle = systemColorLabel(localized(fields_.subtitle, "Alert section subtitle"), caption,
                                      SystemColor::secondaryLabel, this);
    subtitle->setObjectName(QStringLiteral("sectionSubtitle"));
    subtitleRow->addWidget(subtitle, 0, Qt::AlignVCenter);
    subtitleRow->addStretch(1);
    body->addLayout(subtitleRow);

    cardsLayout_ = new QVBoxLayout;
    cardsLayout_->setContentsMargins(0, 0, 0, 0);
    cardsLayout_->setSpacing(kBodySpacing);
    body->addLayout(cardsLayout_);

    // The type's name is a finished text: it fills the format, it is not looked up again.
    const QString addText = formatLocalized(
        localized(QStringLiteral("Add %@"), "Button to add a new alert of the given type, e.g. 'Add Charged Alert'"),
        {displayName(fields_.alertType)});
    // It looks exactly like the page's "Reset All Alerts".
    addButton_ = new SettingsPlateButton(addText, {"plus"_sym}, this);
    addButton_->setObjectName(QStringLiteral("addAlertButton"));
    connect(addButton_, &QAbstractButton::clicked, this, [this] { addAlert(); });
    auto* addRow = new QHBoxLayout;
    addRow->addStretch(1);
    addRow->addWidget(addButton_);
    addRow->addStretch(1);
    body->addLayout(addRow);
    column->addLayout(body);

    // Needs cardsLayout_, so it runs after the layout is built. cards_ is still empty, and each
    // alert gets a new card.
    setAlerts(std::move(alerts));
}

bool CleanAlertSection::isCharging() const
{
    return services_.battery && services_.battery->isCharging();
}

ModernAlertCard* CleanAlertSection::makeCard(const BatteryAlert& alert)
{
    // The callbacks capture the id rather than the alert, so they act on the version drawn at the
    // time of the call. If the id is no longer drawn, expanding and deleting do nothing.
    const QUuid id = alert.id;
    ModernAlertCard::Callbacks callbacks{
        [this, id](bool expanded) {
            if (const auto drawn = drawnAlert(id)) setExpanded(expanded, *drawn);
        },
        // The store finds the alert the card hands over by its id; one deleted meanwhile changes nothing.
        [this](const BatteryAlert& edited) { services_.alertManager.updateAlert(edited); },
        [this, id] {
            if (const auto drawn = drawnAlert(id)) deleteAlert(*drawn);
        },
        [this, id](bool link) { services_.alertManager.toggleUseAsChargeLimit(id, link); },
    };
    auto* card =
        new ModernAlertCard(alert, expandedAlertId_ == id, isCharging(), std::move(callbacks), services_, this);
    return card;
}

// Reuses cards by id, so a card that stays keeps its widget. With cards for B and C and the new
// alerts A and B, A gets a new card, B's card is updated and C's is removed; the layout then shows
// A, B.
void CleanAlertSection::setAlerts(std::vector<BatteryAlert> alerts)
{
    alerts_ = std::move(alerts);
    const bool charging = isCharging();
    std::vector<std::pair<QUuid, ModernAlertCard*>> kept;
    kept.reserve(alerts_.size());
    for (const BatteryAlert& alert : alerts_) {
        const auto found = std::find_if(cards_.begin(), cards_.end(),
                                        [&](const auto& entry) { return entry.first == alert.id && entry.second; });
        ModernAlertCard* card = nullptr;
        if (found != cards_.end()) {
            card = found->second;
            // Marks the card as taken. What is still non-null after the loop belongs to alerts
            // that are gone, and a second alert with the same id would get a card of its own.
            found->second = nullptr;
            card->setAlert(alert);
            card->setExpanded(expandedAlertId_ == alert.id);
            card->setCharging(charging);
        } else {
            card = makeCard(alert);
        }
        kept.emplace_back(alert.id, card);
    }
    // A card whose alert is gone may be the one whose delete button led here: it goes later.
    for (auto& [id, card] : cards_) {
        if (!card) continue;
        cardsLayout_->removeWidget(card);
        card->hide();
        card->deleteLater();
    }
    cards_ = std::move(kept);
    // addWidget() appends, so the cards all leave the layout before they are added again in the
    // order of the alerts. For a new card, which is not in the layout yet, the removal does
    // nothing.
    for (const auto& [id, card] : cards_)
        cardsLayout_->removeWidget(card);
    for (const auto& [id, card] : cards_) {
        cardsLayout_->addWidget(card);
        // A child made after its parent is on screen starts hidden in Qt, so new cards need this
        // call.
        card->show();
    }
}

bool CleanAlertSection::isAddButtonHovered() const
{
    return addButton_->isHovered();
}

QList<ModernAlertCard*> CleanAlertSection::cards() const
{
    QList<ModernAlertCard*> list;
    for (const auto& [id, card] : cards_)
        list << card;
    return list;
}

ModernAlertCard* CleanAlertSection::card(const QUuid& id) const
{
    for (const auto& [cardId, card] : cards_)
        if (cardId == id) return card;
    return nullptr;
}

// Returns a copy, so the alert a callback works with stays valid even if setAlerts() replaces
// alerts_ during that call.
std::optional<BatteryAlert> CleanAlertSection::drawnAlert(const QUuid& id) const
{
    for (const BatteryAlert& alert : alerts_)
        if (alert.id == id) return alert;
    return std::nullopt;
}

void CleanAlertSection::expand(std::optional<QUuid> id)
{
    // The id is remembered even when it has no card yet; makeCard() then opens that card as soon
    // as setAlerts() brings the alert. An empty optional equals no id, so passing none closes
    // every card.
    expandedAlertId_ = std::move(id);
    for (const auto& [cardId, card] : cards_)
        card->setExpanded(expandedAlertId_ == cardId);
}

void CleanAlertSection::setExpanded(bool expanded, const BatteryAlert& alert)
{
    expand(expanded ? std::optional<QUuid>(alert.id) : std::nullopt);
}

void CleanAlertSection::deleteAlert(const BatteryAlert& alert)
{
    AlertManager& manager = services_.alertManager;
    // Starts from the manager's full list, because alerts_ holds just the alerts this section was
    // given and writing it back would drop the others. Matching by id also finds an alert whose
    // other fields have changed since it was drawn.
    std::vector<BatteryAlert> remaining = manager.batteryAlerts();
    std::erase_if(remaining, [&](const BatteryAlert& stored) { return stored.id == alert.id; });
    manager.setBatteryAlerts(std::move(remaining));
    manager.saveAlerts();
    manager.logState(QStringLiteral("after deleting alert"));
    // Forgets the deleted id, so that expandedAlertId_ does not go on naming an alert that is
    // gone.
    if (expandedAlertId_ == alert.id) expand(std::nullopt);
}

void CleanAlertSection::addAlert()
{
    const QUuid id = services_.alertManager.addAlert(fields_.alertType);
    // Drops the handles of timers that are done, so the list does not grow with each added alert.
    // Pending ones stay: after two quick clicks both opens run, and the second closes the first
    // card again.
    std::erase_if(delayedOpens_, [](const platform::TimerHandle& handle) { return !handle.isActive(); });
    // Opened a moment later, once the page has drawn the new card; the last open wins. The handle dies with the
    // section, and the guard covers a section already being torn down.
    QPointer<CleanAlertSection> self(this);
    delayedOpens_.push_back(services_.scheduler.schedule(kNewCardOpenDelay, [self, id] {
        if (self) self->expand(id);
    }));
}

} // namespace alertspage
