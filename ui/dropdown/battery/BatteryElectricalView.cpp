/*
 * Lays out the figures, the charge state and the voltage verdict once, then keeps them current by
 * rewriting texts, symbols and colours in place. The constructor builds the widgets and ends with
 * a first render; each render reads the battery service and leaves the verdicts and number formats
 * to the rules in BatteryDetailRules. The power-flow card is separate: ensurePowerFlow appends it
 * later, and the stored live flag lets setIsLive be called before or after that.
 */
#include "ui/dropdown/battery/BatteryElectricalView.h"

#include "battery/BatteryService.h"
#include "foundation/Localized.h"
#include "ui/dropdown/battery/BatteryDetailRules.h"
#include "ui/dropdown/battery/InfoButton.h"
#include "ui/kit/SymbolGlyph.h"
#include "ui/kit/SystemFont.h"
#include "ui/power/PowerFlowView.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

using namespace kit;
using namespace powerui;
using namespace foundation;
using namespace power;

namespace dropdownbattery {

namespace {

// The card's height budget in this block, in points.
constexpr int kPowerFlowHeight = 160;

} // namespace

// The dependencies are taken by value so that the callbacks can be moved out of them. The base
// class is initialised first, from the battery reference, which the moves do not touch.
BatteryElectricalView::BatteryElectricalView(Dependencies deps, QWidget* parent)
    : DetailBlock(deps.battery, parent), isDischargingByUs_(std::move(deps.isDischargingByUs)),
      peripherals_(std::move(deps.peripherals)), chargerCheck_(std::move(deps.chargerCheck)), scheduler_(deps.scheduler)
{
    setObjectName(QStringLiteral("BatteryElectricalView"));
    const QString title = localized(QStringLiteral("Power & Electrical"), "Title of the dropdown's electrical block");
    icon_ = new SymbolGlyph("bolt.circle.fill"_sym, {16, FontWeight::medium}, SystemColor::orange,
                            SymbolGlyph::Fill::plain, this);
    info_ = new InfoButton("bolt.circle.fill"_sym, title, electricalPopoverText(), this);
    addTitleRow(icon_, title, info_);

    const QFont captionFont = systemFont(11, FontWeight::medium);
    const QFont figureFont = systemFont(16, FontWeight::semibold, FontDesign::monospaced);
    // Each caption is also put in captions_, through which render colours it; a label made with
    // makeLabel alone would miss that loop.
    const auto caption = [&](const QString& text) {
        QLabel* label = makeLabel("caption", captionFont);
        label->setText(text);
        captions_.push_back(label);
        return label;
    };
    // The box starts without a parent and is owned once addLayout puts it into its row, so each
    // cell made here must be added.
    const auto cell = [](Qt::Alignment alignment) {
        auto* box = new QVBoxLayout;
        box->setSpacing(8);
        box->setAlignment(alignment);
        return box;
    };

    auto* figures = new QVBoxLayout;
    figures->setSpacing(8);

    auto* first = new QHBoxLayout;
    first->setSpacing(8);
    QVBoxLayout* powerCell = cell(Qt::AlignLeading);
    powerCell->addWidget(
        caption(localized(QStringLiteral("Power Usage"), "Caption of the battery's power in watts in the dropdown")));
    power_ = makeLabel("power", figureFont);
    powerCell->addWidget(power_);
    first->addLayout(powerCell);
    // The stretch takes up the spare width and pushes the voltage cell to the trailing edge.
    first->addStretch(1);
    QVBoxLayout* voltageCell = cell(Qt::AlignTrailing);
    voltageCell->addWidget(
        caption(localized(QStringLiteral("Voltage"), "Caption of the battery voltage in the dropdown")), 0,
        Qt::AlignTrailing);
    voltage_ = makeLabel("voltage", figureFont);
    voltageCell->addWidget(voltage_, 0, Qt::AlignTrailing);
    first->addLayout(voltageCell);
    figures->addLayout(first);

    auto* second = new QHBoxLayout;
    second->setSpacing(8);
    QVBoxLayout* currentCell = cell(Qt::AlignLeading);
    currentCell->addWidget(
        caption(localized(QStringLiteral("Current"), "Caption of the battery current in the dropdown")));
    auto* currentLine = new QHBoxLayout;
    currentLine->setSpacing(4);
    current_ = makeLabel("current", figureFont);
    currentLine->addWidget(current_, 0, Qt::AlignVCenter);
    // Symbol and colour are only starting values, here and for the two status icons below; the
    // render at the end of the constructor replaces them.
    arrow_ = new SymbolGlyph("arrow.down.circle.fill"_sym, {12}, SystemColor::secondaryLabel, SymbolGlyph::Fill::plain,
                             this);
    arrow_->setObjectName(QStringLiteral("currentArrow"));
    currentLine->addWidget(arrow_, 0, Qt::AlignVCenter);
    currentLine->addStretch(1);
    currentCell->addLayout(currentLine);
    second->addLayout(currentCell);
    second->addStretch(1);

    auto* stateCell = new QVBoxLayout;
    stateCell->setSpacing(0);
    auto* stateLine = new QHBoxLayout;
    stateLine->setSpacing(4);
    stateLine->addStretch(1);
    stateIcon_ = new SymbolGlyph("pause.fill"_sym, {10}, SystemColor::secondaryLabel, SymbolGlyph::Fill::plain, this);
    stateIcon_->setObjectName(QStringLiteral("chargeStateIcon"));
    stateLine->addWidget(stateIcon_, 0, Qt::AlignVCenter);
    stateLabel_ = makeLabel("chargeState", systemFont(11, FontWeight::medium));
    stateLine->addWidget(stateLabel_, 0, Qt::AlignVCenter);
    stateCell->addLayout(stateLine);
    auto* voltageLine = new QHBoxLayout;
    voltageLine->setSpacing(3);
    // The stack around this line has no spacing, so this top margin of 3 is the whole gap between
    // the charge state and the voltage verdict.
    voltageLine->setContentsMargins(0, 3, 0, 0);
    voltageLine->addStretch(1);
    voltageIcon_ = new SymbolGlyph("checkmark.circle.fill"_sym, {9, FontWeight::semibold}, SystemColor::green,
                                   SymbolGlyph::Fill::plain, this);
    voltageIcon_->setObjectName(QStringLiteral("voltageStatusIcon"));
    voltageLine->addWidget(voltageIcon_, 0, Qt::AlignVCenter);
    voltageLabel_ = makeLabel("voltageStatus", systemFont(10));
    voltageLine->addWidget(voltageLabel_, 0, Qt::AlignVCenter);
    stateCell->addLayout(voltageLine);
    second->addLayout(stateCell);
    figures->addLayout(second);
    column()->addLayout(figures);

    // Has to stay last, because render dereferences the labels and glyphs made above. The class is
    // final, so the virtual call from the constructor runs this class's own version.
    render();
}

// Can be called repeatedly: once the card exists the first test returns. If a callback yields
// null, nothing is stored, so a later call asks again.
void BatteryElectricalView::ensurePowerFlow()
{
    // The callbacks are tested before use because calling an empty std::function throws.
    if (powerFlow_ || !peripherals_ || !chargerCheck_ || !scheduler_) return;
    USBPeripheralService* peripherals = peripherals_();
    ChargerCheckService* chargerCheck = chargerCheck_();
    if (!peripherals || !chargerCheck) return;
    // The card takes references, hence the null checks above. isDischargingByUs_ is not moved into
    // it, since render goes on calling it.
    powerFlow_ = new PowerFlowView(
        PowerFlowView::Dependencies{battery_, *peripherals, *chargerCheck, isDischargingByUs_, *scheduler_}, this,
        kPowerFlowHeight);
    powerFlow_->setObjectName(QStringLiteral("powerFlow"));
    // Passes on the flag from any setIsLive call made before the card existed.
    powerFlow_->setIsLive(isLive_);
    // The gap is added together with the card, so a block without one has no empty strip at its
    // end.
    column()->addSpacing(8);
    column()->addWidget(powerFlow_);
}

// The flag is stored even when there is no card yet; ensurePowerFlow reads it later.
void BatteryElectricalView::setIsLive(bool live)
{
    isLive_ = live;
    if (powerFlow_) powerFlow_->setIsLive(live);
}

void BatteryElectricalView::render()
{
    const ColorScheme scheme = colorSchemeOf(this);
    const bool discharging = isDischargingByUs_ && isDischargingByUs_();
    // Worked out once for both the title colour and the charge state, so the two cannot disagree
    // within one render.
    const bool draining = isDrainingOnCharger(battery_.isCharging(), battery_.isDrainingOnAC(), discharging);
    // Read once, so the figure, its arrow and the charge state all describe the same current.
    const double amperage = battery_.amperage();

    icon_->setColor(electricalTitleColor(battery_.isCharging(), draining));
    // Colours are set again on each render, not just in the constructor, because they depend on
    // the colour scheme in force.
    for (QLabel* label : captions_)
        setLabelColor(label, secondaryTextColor(0.6));
    const QColor primary = systemColor(SystemColor::label, scheme);
    power_->setText(powerText(battery_.powerUsage()));
    voltage_->setText(voltageText(battery_.voltage()));
    current_->setText(currentText(amperage));
    for (QLabel* figure : {power_, voltage_, current_})
        setLabelColor(figure, primary);
    // The arrow follows the sign alone: at −0.05 A on battery it points down in grey beside "50
    // mA", while the state reads "Idle".
    const bool up = currentArrowUp(amperage);
    arrow_->setSymbol(up ? "arrow.up.circle.fill"_sym : "arrow.down.circle.fill"_sym);
    arrow_->setColor(up ? SystemColor::green : SystemColor::secondaryLabel);

    const DetailStatus state = chargeState({draining, amperage, battery_.powerTelemetry().isPluggedIn});
    stateIcon_->setSymbol(state.icon);
    stateIcon_->setColor(state.color);
    stateLabel_->setText(state.label);
    setLabelColor(stateLabel_, systemColor(state.color, scheme));

    const DetailStatus volts = voltageStatus(battery_.voltage());
    // Icon and label share this slightly faded colour, which sets the voltage line a little behind
    // the charge state, drawn at full strength.
    const QColor voltsColor = withOpacity(systemColor(volts.color, scheme), 0.9);
    voltageIcon_->setSymbol(volts.icon);
    voltageIcon_->setColor(voltsColor);
    voltageLabel_->setText(volts.label);
    setLabelColor(voltageLabel_, voltsColor);
}

} // namespace dropdownbattery
