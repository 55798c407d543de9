/*
 * Shows the battery's temperature in Celsius and Fahrenheit beside either a verdict with advice or
 * a "Not available" label. The constructor creates both alternatives in the same row, and render()
 * shows one and hides the other. render() reads the temperature once and derives the texts,
 * colours and visibility from it through the shared rule functions, so it can be called again at
 * any time after construction.
 */
#include "ui/dropdown/battery/BatteryTemperatureView.h"

#include "battery/BatteryService.h"
#include "foundation/Localized.h"
#include "ui/dropdown/battery/BatteryDetailRules.h"
#include "ui/dropdown/battery/InfoButton.h"
#include "ui/kit/SymbolGlyph.h"
#include "ui/kit/SystemFont.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

using namespace kit;
using namespace foundation;
using namespace battery;

namespace dropdownbattery {

BatteryTemperatureView::BatteryTemperatureView(BatteryService& battery, QWidget* parent) : DetailBlock(battery, parent)
{
    setObjectName(QStringLiteral("BatteryTemperatureView"));
    // The green check mark here and in the status column is a starting value; render() replaces
    // both with the symbol and colour of the current status.
    icon_ = new SymbolGlyph("checkmark.circle.fill"_sym, {16, FontWeight::medium}, SystemColor::green,
                            SymbolGlyph::Fill::plain, this);
    info_ = new InfoButton("thermometer"_sym,
                           localized(QStringLiteral("Battery Temperature"), "Title of the temperature popover"),
                           temperaturePopoverText(), this);
    addTitleRow(icon_, localized(QStringLiteral("Temperature"), "Title of the dropdown's temperature block"), info_);

    auto* values = new QHBoxLayout;
    values->setSpacing(8);
    auto* readings = new QVBoxLayout;
    readings->setSpacing(8);
    auto* reading = new QHBoxLayout;
    reading->setSpacing(6);
    // Always green, whatever the verdict.
    reading->addWidget(new SymbolGlyph("thermometer"_sym, {16, FontWeight::medium}, SystemColor::green,
                                       SymbolGlyph::Fill::plain, this),
                       0, Qt::AlignVCenter);
    celsius_ = makeLabel("celsius", systemFont(20, FontWeight::bold, FontDesign::rounded));
    reading->addWidget(celsius_, 0, Qt::AlignVCenter);
    reading->addStretch(1);
    readings->addLayout(reading);
    fahrenheit_ = makeLabel("fahrenheit", systemFont(14, FontWeight::medium, FontDesign::rounded));
    readings->addWidget(fahrenheit_);
    values->addLayout(readings);
    values->addStretch(1);

    // Shares the trailing end of the row with the status column. As render() keeps one of the two
    // hidden, they never compete for the space.
    notAvailable_ = makeLabel("notAvailable", systemFont(12, FontWeight::medium));
    notAvailable_->setText(localized(QStringLiteral("Not available"), "No battery temperature reading yet"));
    values->addWidget(notAvailable_, 0, Qt::AlignVCenter);

    // A widget of its own rather than a bare layout, so that the verdict and its advice can be
    // hidden with a single call.
    statusColumn_ = new QWidget(this);
    statusColumn_->setObjectName(QStringLiteral("statusColumn"));
    auto* status = new QVBoxLayout(statusColumn_);
    status->setContentsMargins(0, 0, 0, 0);
    status->setSpacing(2);
    auto* statusLine = new QHBoxLayout;
    statusLine->setSpacing(4);
    statusLine->addStretch(1);
    statusIcon_ = new SymbolGlyph("checkmark.circle.fill"_sym, {12, FontWeight::medium}, SystemColor::green,
                                  SymbolGlyph::Fill::plain, statusColumn_);
    statusLine->addWidget(statusIcon_, 0, Qt::AlignVCenter);
    statusLabel_ = makeLabel("statusLabel", systemFont(12, FontWeight::medium));
    // The label has to be a child of the column, as the advice label below does, or hiding the
    // column would leave it on screen.
    statusLabel_->setParent(statusColumn_);
    statusLine->addWidget(statusLabel_, 0, Qt::AlignVCenter);
    status->addLayout(statusLine);
    advice_ = makeLabel("advice", systemFont(10));
    advice_->setParent(statusColumn_);
    advice_->setWordWrap(true);
    advice_->setAlignment(Qt::AlignTrailing | Qt::AlignTop);
    status->addWidget(advice_, 0, Qt::AlignTrailing);
    values->addWidget(statusColumn_, 0, Qt::AlignVCenter);
    column()->addLayout(values);
    // Both alternatives are visible by default, so this first pass is needed to pick one; it must
    // follow the creation of the widgets it uses.
    render();
}

// Refills the whole block from one reading, including parts that are hidden at the moment, so no
// old text or colour is left behind when they appear.
void BatteryTemperatureView::render()
{
    const double t = battery_.temperature();
    const DetailStatus status = temperatureStatus(t);
    const ColorScheme scheme = colorSchemeOf(this);
    // Exactly 0 stands for no reading: the Celsius text turns secondary grey and "Not available"
    // replaces the verdict. Any other value, such as 0.5 or -5, takes the status colour and shows
    // the status column.
    const bool noReading = t == 0;

    icon_->setSymbol(status.icon);
    icon_->setColor(status.color);
    celsius_->setText(celsiusText(t));
    setLabelColor(celsius_, systemColor(noReading ? SystemColor::secondaryLabel : status.color, scheme));
    // The rule may give no Fahrenheit text. The label is then emptied and hidden, so the Celsius
    // line stands alone without a gap beneath it.
    const std::optional<QString> fahrenheit = fahrenheitText(t);
    fahrenheit_->setText(fahrenheit.value_or(QString()));
    setLabelColor(fahrenheit_, secondaryTextColor(0.65));
    fahrenheit_->setVisible(fahrenheit.has_value());

    setLabelColor(notAvailable_, systemColor(SystemColor::secondaryLabel, scheme));
    notAvailable_->setVisible(noReading);
    statusColumn_->setVisible(!noReading);
    statusIcon_->setSymbol(status.icon);
    statusIcon_->setColor(status.color);
    statusLabel_->setText(status.label);
    setLabelColor(statusLabel_, systemColor(status.color, scheme));
    advice_->setText(status.advice);
    setLabelColor(advice_, secondaryTextColor(0.65));
}

} // namespace dropdownbattery
