/*
 * Ties the charging features' cards and the cable light row to the charging service, and assembles
 * the content of the charge limit card. A user's flip runs through writeSwitch, which checks that
 * it may be written, stores it, reads it back and starts the follow-up steps left to the caller;
 * the service's changed signal also brings the controls up to date. The limit card's content
 * starts from a snapshot of facts, which the rules turn into an ordered list of blocks, each built
 * here or by a factory the caller supplies. Callbacks hold the service through a QPointer and
 * check it first, so they may outlive it.
 */
#include "ui/settings/charging/ChargingFeatureCards.h"

#include "battery/BatteryService.h"
#include "charging/ChargingService.h"
#include "foundation/Localized.h"
#include "ui/kit/CollapsibleSectionCard.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/ModernSettingsRow.h"
#include "ui/kit/SettingsSwitch.h"
#include "ui/kit/SystemColor.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

using namespace kit;
using namespace charging;
using namespace foundation;
using namespace battery;

namespace chargingpage {

namespace features {

namespace {

constexpr int kInsetDividerLeading = 16;

// Resolves the colour for the scheme in force at the time of the call. The result is a plain
// QColor, so a card or row built with it keeps that shade until it is built again.
QColor named(SystemColor color)
{
    return systemColor(color, applicationColorScheme());
}

// Only stores the value, with no check and no follow-up. User changes belong in writeSwitch, which
// wraps this call with both.
void store(ChargingService& service, FeatureSwitch which, bool value)
{
    switch (which) {
    case FeatureSwitch::chargeLimit:
        service.setManageEnabled(value);
        break;
    case FeatureSwitch::sailingMode:
        service.setSailingModeEnabled(value);
        break;
    case FeatureSwitch::heatProtection:
        service.setHeatProtectionEnabled(value);
        break;
    case FeatureSwitch::sleepPrevention:
        service.setSleepPreventionEnabled(value);
        break;
    case FeatureSwitch::autoDischarge:
        service.setAutoDischargeEnabled(value);
        break;
    case FeatureSwitch::cableLight:
        service.setCableLEDEnabled(value);
        break;
    }
}

// `content` padded on each side.
QWidget* padded(QWidget* content, int left, int top, int right, int bottom, int spacing, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(left, top, right, bottom);
    layout->setSpacing(spacing);
    // The box becomes the parent, so deleting the box, or the content widget that holds it,
    // deletes the padded widget too.
    content->setParent(box);
    layout->addWidget(content);
    return box;
}

// A factory that is not set and one that returns null both give null here, and
// makeChargeLimitContent then leaves the block out. No empty padded box is created in either case.
QWidget* paddedEvenly(const std::function<QWidget*()>& make, QWidget* parent)
{
    if (!make) return nullptr;
    QWidget* content = make();
    return content ? padded(content, 12, 12, 12, 12, 0, parent) : nullptr;
}

} // namespace

// The initializers are positional and must keep the order of Fields: title, icon, colour, beta,
// subtitle, info. The texts are looked up on each call, so a card built later picks up whatever
// the lookup returns then.
ChargingFeatureCard::Fields cardFields(FeatureSwitch which)
{
    switch (which) {
    case FeatureSwitch::chargeLimit:
        return {localized(QStringLiteral("Charge Limit"), "Charge Limit feature card title"),
                "bolt.heart.fill"_sym,
                named(SystemColor::green),
                false,
                localized(QStringLiteral("Pause charging at your target so the battery sits in a healthier range."),
                          "Charge Limit card subtitle"),
                InfoPopoverContent{
                    localized(QStringLiteral("Charge Limit"), "Charge Limit info popover title"),
                    localized(QStringLiteral("Sets a ceiling on how far your battery charges. Staying in the 50–80% "
                                             "band can roughly double the number of healthy cycles your battery "
                                             "sees. When you hit the limit, Ambrel tells the hardware to stop "
                                             "accepting power so the adapter runs the Mac directly."),
                              "Charge Limit info popover body"),
                    localized(QStringLiteral("You set the limit to 80%. The battery climbs from 60% → 80%, at which "
                                             "point Ambrel pauses charging. The Mac keeps running off the adapter, "
                                             "and the battery sits flat at 80% until you unplug or lower the limit."),
                              "Charge Limit info popover example")}};
    case FeatureSwitch::sailingMode:
        return {localized(QStringLiteral("Sailing Mode"), "Sailing Mode feature card title"),
                "sailboat.fill"_sym,
                named(SystemColor::cyan),
                false,
                localized(QStringLiteral("Let the battery drift a little below the limit before topping it back up."),
                          "Sailing Mode card subtitle"),
                InfoPopoverContent{
                    localized(QStringLiteral("Sailing Mode"), "Sailing Mode info popover title"),
                    localized(QStringLiteral("Without Sailing Mode, Ambrel would toggle charging on and off every "
                                             "time the battery drifts even a single percent below the limit. A tiny "
                                             "power spike drops you from 80% to 79%, charging kicks back on, and the "
                                             "cycle repeats. That constant churn is real wear.\n\nSailing Mode "
                                             "introduces a comfort zone: once you hit the limit, Ambrel keeps "
                                             "charging paused and lets the battery quietly drift down by the "
                                             "configured amount before resuming. You choose how much drift is OK "
                                             "(1–20%)."),
                              "Sailing Mode info popover body"),
                    localized(QStringLiteral("Limit is 80%, sailing threshold is 5%. You hit 80%, charging pauses. "
                                             "Over a few hours the battery drifts to 77%, then 76%, still within the "
                                             "comfort zone, still paused. When it reaches 75%, Ambrel resumes "
                                             "charging back up to 80%."),
                              "Sailing Mode info popover example")}};
    case FeatureSwitch::heatProtection:
        return {localized(QStringLiteral("Heat Protection"), "Heat Protection feature card title"),
                "thermometer.sun.fill"_sym,
                named(SystemColor::orange),
                false,
                localized(QStringLiteral("Pause charging when the battery gets too hot, regardless of percent."),
                          "Heat Protection card subtitle"),
                InfoPopoverContent{
                    localized(QStringLiteral("Heat Protection"), "Heat Protection info popover title"),
                    localized(QStringLiteral("Charging a hot battery accelerates long-term degradation. Heat "
                                             "Protection watches the battery's internal temperature and pauses "
                                             "charging whenever it crosses your threshold, regardless of how full "
                                             "the battery is. Charging resumes automatically once the battery "
                                             "cools.\n\nApple recommends avoiding ambient temperatures above 35°C. A "
                                             "battery-side limit of 35–40°C is a reasonable starting point; lower is "
                                             "more conservative."),
                              "Heat Protection info popover body"),
                    localized(QStringLiteral("Your Mac is at 60% charging toward 80%. You kick off a demanding video "
                                             "export and the battery climbs to 42°C. With Heat Protection set to "
                                             "40°C, Ambrel pauses charging. The Mac keeps running off the adapter, "
                                             "and once the battery cools below 40°C, charging resumes "
                                             "automatically."),
                              "Heat Protection info popover example")}};
    case FeatureSwitch::sleepPrevention:
        return {localized(QStringLiteral("Sleep Prevention"), "Sleep Prevention feature card title"),
                "moon.zzz.fill"_sym,
                named(SystemColor::indigo),
                false,
                localized(QStringLiteral("Keep the Mac awake until the limit is reached, even with the lid closed."),
                          "Sleep Prevention card subtitle"),
                InfoPopoverContent{
                    localized(QStringLiteral("Sleep Prevention"), "Sleep Prevention info popover title"),
                    localized(QStringLiteral("By default, macOS puts your Mac to sleep when you close the lid. While "
                                             "asleep, Ambrel can't manage charging, so the battery may end up at "
                                             "100% before you open it again.\n\nSleep Prevention holds an IOKit "
                                             "power assertion that keeps the Mac awake (display off) until the "
                                             "charge limit is reached. Once you hit the limit, or unplug, the "
                                             "assertion releases and the Mac sleeps normally."),
                              "Sleep Prevention info popover body"),
                    localized(QStringLiteral("You plug in at 60% with a limit of 80% and close the lid for the "
                                             "night. Normally the Mac would sleep and wake at 100%. With Sleep "
                                             "Prevention on, it stays lightly awake until 80%, hits the limit, "
                                             "releases the assertion, and sleeps at exactly 80%, where it stays "
                                             "until morning."),
                              "Sleep Prevention info popover example")}};
    // Automatic discharge takes its fields from the return after the switch, which also gives the
    // function a result on every path. The cable light ends up there too; its own texts are in
    // cableLightInfo and makeCableLightRow, which show it as a row and not as a card.
    case FeatureSwitch::autoDischarge:
    case FeatureSwitch::cableLight:
        break;
    }
    // The one set of fields with beta set to true, so among these cards only this one carries the
    // badge.
    return {localized(QStringLiteral("Automatic Discharge"), "Automatic Discharge feature card title"),
            "arrow.down.to.line"_sym,
            named(SystemColor::purple),
            true,
            localized(QStringLiteral("Run the Mac off the battery until it reaches your limit, then switch to the "
                                     "adapter."),
                      "Automatic Discharge card subtitle"),
            InfoPopoverContent{
                localized(QStringLiteral("Automatic Discharge"), "Automatic Discharge info popover title"),
                localized(QStringLiteral("When enabled, Ambrel forces the Mac to run on battery power even while "
                                         "plugged in, but only when you're above the charge limit. The battery "
                                         "drains naturally while you work, and once it reaches the limit, Ambrel "
                                         "hands control back to the adapter.\n\nThis eliminates having to manually "
                                         "unplug when you want the battery to come down to your target. Marked "
                                         "beta: the underlying SMC key isn't uniform across every Mac model, so "
                                         "results may vary."),
                          "Automatic Discharge info popover body"),
                localized(QStringLiteral("Your Mac is at 95% and your limit is 80%. You plug in and Auto Discharge is "
                                         "on. Ambrel internally disconnects the charger path and the battery drains "
                                         "down to 80% while the Mac stays plugged in. At 80%, charging is paused and "
                                         "the Mac runs directly from the adapter."),
                          "Automatic Discharge info popover example")}};
}

// Kept apart from cardFields because the row hands this content straight to its info button and
// needs no other card fields.
InfoPopoverContent cableLightInfo()
{
    return {localized(QStringLiteral("Cable Status Light"), "Cable status light info popover title"),
            localized(QStringLiteral("Turns your MagSafe cable into a charge-status indicator. While the battery "
                                     "charges toward your limit the ring glows amber; the moment Ambrel holds it at "
                                     "your limit it switches to green, so the cable tells the truth about *your* "
                                     "healthy charge level, not Apple's 100%.\n\nThis only changes the light, never "
                                     "the charging itself. (LED control is hardware-specific; on some Mac models the "
                                     "color may differ.)"),
                      "Cable status light info popover body"),
            localized(QStringLiteral("Limit set to 80%. You plug in at 60% and the cable glows amber. At 80% Ambrel "
                                     "pauses charging and the cable turns green, even though the battery isn't "
                                     "'full' by Apple's definition."),
                      "Cable status light info popover example")};
}

// Each case must read the same setting that store writes for it. writeSwitch compares the values
// read before and after a store, and a mismatched pair would make it judge the change by another
// setting.
bool readSwitch(const ChargingService& service, FeatureSwitch which)
{
    switch (which) {
    case FeatureSwitch::chargeLimit:
        return service.manageEnabled();
    case FeatureSwitch::sailingMode:
        return service.sailingModeEnabled();
    case FeatureSwitch::heatProtection:
        return service.heatProtectionEnabled();
    case FeatureSwitch::sleepPrevention:
        return service.sleepPreventionEnabled();
    case FeatureSwitch::autoDischarge:
        return service.autoDischargeEnabled();
    case FeatureSwitch::cableLight:
        return service.cableLEDEnabled();
    }
    // Reached only by a value outside the listed enumerators, which then reads as off.
    return false;
}

// The one route for a user's change from both the cards and the cable light row. It returns
// nothing: callers learn whether the value was taken by reading the switch again, as both of them
// do right after the call.
void writeSwitch(ChargingService& service, FeatureSwitch which, bool value)
{
    // Read once, before anything is stored, so the check, the rules and the registration test
    // below all judge the same helper state even if storing the value changes it.
    const bool running = service.helperStatus().isRunning();
    // A refused write leaves the service untouched. The caller's read afterwards then returns the
    // old value, and the switch goes back to it.
    if (!switchWritable(which, running)) return;
    // The order of read, store, read matters, because the service may keep something other than
    // the value asked for. Switching on from off can give before false, value true, after false,
    // and the rules have to see that nothing really changed.
    const bool before = readSwitch(service, which);
    store(service, which, value);
    const bool after = readSwitch(service, which);
    const SwitchWrite write = switchWrite(which, {before, value, after, running, service.effectiveCapabilityMode()});
    switch (write.handler) {
    // The only handler started from here; the remaining ones need no call at this point.
    case SwitchHandler::reevaluate:
        service.reevaluate();
        break;
    case SwitchHandler::manageEnabledDidChange:
    case SwitchHandler::setSailingModeEnabled:
    case SwitchHandler::autoDischargeEnabledDidChange:
        // The service watches its stored settings and runs these handlers with the old value itself, once per
        // real change; an unchanged value leaves them nothing to do.
    case SwitchHandler::none:
        break;
    }
    // Registers the helper only if the service would not do so itself on this change, which avoids
    // a second registration. The test is given capabilityMode, while the rules above were given
    // effectiveCapabilityMode; swapping them would change the outcome wherever the two differ.
    if (write.registersHelper && !serviceRegistersOnManageChange(before, after, running, service.capabilityMode()))
        service.registerHelper();
}

ChargingFeatureCard* makeFeatureCard(ChargingService& service, FeatureSwitch which, QWidget* expanded, QWidget* parent)
{
    // Copied into both lambdas, since the card can still be alive when the service has been
    // destroyed. The pointer then turns null and each lambda tests it before use.
    QPointer<ChargingService> guarded(&service);
    // With the service gone the left side is false, so readSwitch is not called and the switch
    // shows off.
    ChargingFeatureCard::Binding binding{[guarded, which] { return guarded && readSwitch(*guarded, which); },
                                         [guarded, which](bool value) {
                                             // With the service gone the click is dropped, and the
                                             // card's refresh after it shows the switch as off.
                                             if (guarded) writeSwitch(*guarded, which, value);
                                         }};
    // The constructor already ends with a refresh, so the card opens with the service's current
    // value and needs no changed signal first.
    auto* card = new ChargingFeatureCard(cardFields(which), std::move(binding), expanded, parent);
    // The name ends in the enumerator's number, for example "featureCard.0" for the value 0, so
    // reordering FeatureSwitch renames the cards for anything that finds them by name.
    card->setObjectName(QStringLiteral("featureCard.") + QString::number(static_cast<int>(which)));
    // A value the service itself turned back (the discharge safety latch) shows at once.
    QObject::connect(&service, &ChargingService::changed, card, &ChargingFeatureCard::refresh);
    return card;
}

// Does by hand what ChargingFeatureCard does for the other features: write on click, read back,
// and follow the service's changed signal. The switch and its info button share one controls
// widget, which is handed to the row.
ModernSettingsRow* makeCableLightRow(ChargingService& service, QWidget* parent)
{
    auto* controls = new QWidget;
    auto* line = new QHBoxLayout(controls);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    line->addWidget(new InfoPopoverButton(cableLightInfo(), controls), 0, Qt::AlignVCenter);
    // Looked up once and used for both the switch and the row's icon, so the two match.
    const QColor green = named(SystemColor::green);
    auto* toggle = new SettingsSwitch(green, SettingsSwitch::Size::mini, controls);
    toggle->setObjectName(QStringLiteral("cableLightSwitch"));
    line->addWidget(toggle, 0, Qt::AlignVCenter);

    const QString title = localized(QStringLiteral("Show charge status on the cable"), "Cable LED row title");
    toggle->setAccessibleName(title);
    QPointer<ChargingService> guarded(&service);
    toggle->setCheckedSilently(service.cableLEDEnabled());
    // The switch is also the context object, so Qt drops the connection when it is destroyed and
    // the captured raw pointer is valid whenever the lambda runs.
    QObject::connect(toggle, &QAbstractButton::clicked, toggle, [guarded, toggle](bool checked) {
        if (!guarded) return;
        writeSwitch(*guarded, FeatureSwitch::cableLight, checked);
        // Needed even with the changed connection below, because a refused write stores nothing
        // and may bring no signal. If the light is stored as off and the flip to on is refused,
        // this read returns false and the switch goes back to off.
        toggle->setCheckedSilently(guarded->cableLEDEnabled());
    });
    // A change from elsewhere (the developer tools, a defaults write) shows at once.
    QObject::connect(guarded.data(), &ChargingService::changed, toggle, [guarded, toggle] {
        // Only updates what is shown. A change made by code does not emit clicked, so this cannot
        // loop back into writeSwitch.
        if (guarded) toggle->setCheckedSilently(guarded->cableLEDEnabled());
    });

    auto* row = new ModernSettingsRow(
        "cable.connector"_sym, green, title,
        localized(QStringLiteral("Green when held at your limit, amber while charging."), "Cable LED row subtitle"),
        controls, parent);
    row->setObjectName(QStringLiteral("cableLightRow"));
    return row;
}

// Takes a snapshot of everything the override hint depends on, so that the rule itself works on
// plain values. The battery may be null, in which case its two facts fall back to false and 0.
OverrideHintFacts overrideHintFacts(const ChargingService& service, const BatteryService* battery)
{
    OverrideHintFacts facts;
    facts.mode = service.effectiveCapabilityMode();
    facts.emulateMacOSLimitHold = service.debugEmulation().macOSLimitHold;
    facts.manageEnabled = service.manageEnabled();
    facts.helperRunning = service.helperStatus().isRunning();
    facts.macOSChargingInterference = service.macOSChargingInterference();
    // The null test comes first and stops the expression, so a missing battery service counts as
    // not holding the charge.
    facts.systemHoldingCharge = battery && battery->isSystemHoldingCharge();
    facts.heatPausedByUs = service.isHeatPausedByUs();
    facts.dischargingByUs = service.isDischargingByUs();
    // Without a battery service this is 0, which the rule cannot tell apart from an empty battery.
    facts.effectivePercent = battery ? battery->effectivePercent() : 0;
    // While the override is active the limit counts as 100, whatever is configured: a limit of 80
    // is passed on as 100 with the override and as 80 without it.
    facts.effectiveLimit = service.chargeLimitOverrideActive() ? 100 : service.limitPercent();
    return facts;
}

ChargeLimitFacts chargeLimitFacts(const ChargingService& service, const BatteryService* battery)
{
    // Filled by position, so the order must match ChargeLimitFacts. All the facts about the
    // override hint are reduced here to a single yes or no.
    return {service.manageEnabled(), service.helperStatus().isRunning(), service.effectiveCapabilityMode(),
            service.cableLEDSupported(), showsMacOSOverrideHint(overrideHintFacts(service, battery))};
}

// Builds the blocks for the facts as they stand at the call. The set of blocks does not follow
// later changes, so when the facts move on, the content has to be built again and passed to the
// card's setExpanded, which deletes the previous one.
QWidget* makeChargeLimitContent(ChargingService& service, const BatteryService* battery, const ChargeLimitParts& parts,
                                QWidget* parent)
{
    const ChargeLimitFacts facts = chargeLimitFacts(service, battery);
    const std::vector<ChargeLimitBlock> blocks = chargeLimitContent(facts);
    // Null means there is nothing to show, which ChargingFeatureCard accepts as a card with its
    // header alone.
    if (blocks.empty()) return nullptr;

    auto* content = new QWidget(parent);
    content->setObjectName(QStringLiteral("chargeLimitContent"));
    auto* column = new QVBoxLayout(content);
    // No margins or spacing here, so dividers can run to the card's edges and each block brings
    // its own padding.
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The order of the list is the order on screen, from top to bottom.
    for (const ChargeLimitBlock block : blocks) {
        // Stays null when the caller left out a block's factory or the factory returned null, and
        // the block is then skipped. Dividers are blocks of their own, so one next to a skipped
        // block is still added.
        QWidget* widget = nullptr;
        switch (block) {
        case ChargeLimitBlock::insetDivider:
            widget = new SectionDivider(kInsetDividerLeading, 0, content);
            break;
        case ChargeLimitBlock::fullDivider:
            widget = new SectionDivider(0, 0, content);
            break;
        case ChargeLimitBlock::unsupportedCard:
            widget = paddedEvenly(parts.unsupportedCard, content);
            break;
        case ChargeLimitBlock::limitSection:
            // The factory is given the range that fits the capability mode in the facts, so the
            // section and the list of blocks rest on the same reading of the mode. Its padding is
            // wider at the sides than that of the evenly padded cards, 16 against 12.
            if (parts.limitSection)
                if (QWidget* section = parts.limitSection(limitSectionRange(facts.mode)))
                    widget = padded(section, 16, 12, 16, 12, 14, content);
            break;
        case ChargeLimitBlock::intelNote:
            widget = paddedEvenly(parts.intelNote, content);
            break;
        case ChargeLimitBlock::cableLightRow:
            widget = makeCableLightRow(service, content);
            break;
        case ChargeLimitBlock::macOSOverrideHint:
            widget = paddedEvenly(parts.macOSOverrideHint, content);
            break;
        case ChargeLimitBlock::nativeLimitFooter:
            // Added without padding, like the charging status card below, so any inset has to come
            // from the widget the factory returns.
            if (parts.nativeLimitFooter) widget = parts.nativeLimitFooter();
            break;
        case ChargeLimitBlock::chargingStatusCard:
            if (parts.chargingStatusCard) widget = parts.chargingStatusCard();
            break;
        case ChargeLimitBlock::helperBanner:
            widget = paddedEvenly(parts.helperBanner, content);
            break;
        }
        if (!widget) continue;
        // Widgets taken straight from a factory may arrive with no parent or another one, as
        // factories are not told about the content widget. Making the content their parent ensures
        // they are deleted with it.
        if (widget->parent() != content) widget->setParent(content);
        // Marks each widget with the number of its block, so a block can be recognised among the
        // content's children even though skipped blocks shift the positions.
        widget->setProperty("chargeLimitBlock", static_cast<int>(block));
        column->addWidget(widget);
    }
    // Once the list had at least one block this is not null, even if every block was skipped and
    // the column is empty.
    return content;
}

} // namespace features

} // namespace chargingpage
