/*
 * Fills the dropdown's collapsible battery card with text figures and keeps live power sampling
 * claimed while the card is both expanded and on screen. Readings go one way: the service signals
 * a change, render() reads its values, batterySpecsFigures() turns them into strings and a tint,
 * and the labels take them. Expansion can change through a header click or two notifications,
 * which meet in setDetailsExpanded(). That method and the show and hide events decide between
 * claiming and releasing, and isLive_ records which state the view is in.
 */
#include "ui/insights/BatterySpecsView.h"

#include "battery/BatteryService.h"
#include "foundation/KeyboardShortcut.h"
#include "foundation/Localized.h"
#include "ui/kit/SymbolProvider.h"
#include "ui/kit/SystemFont.h"

#include <QtCore/QEvent>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace {

constexpr double kIconPointSize = 12;
constexpr double kCaptionPointSize = 11;
constexpr double kFigurePointSize = 14;
constexpr double kConditionPointSize = 10;

const QString kMissing = QStringLiteral("—");

// The claim on live power is keyed by this name, so start and stop must both take it from here; a
// stop under another name would leave the claim standing.
QString ownerName()
{
    return QString::fromLatin1(BatteryService::dropdownOwner);
}

// Changes one role in a copy of the label's palette and leaves the others as they were. The
// palette change event goes to the label, not to the view around it, so render() can call this
// without setting itself off again through changeEvent().
void setTextColor(QLabel* label, const QColor& color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

QLabel* makeLabel(QWidget* parent, const QString& objectName, const QFont& font)
{
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setFont(font);
    return label;
}

} // namespace

// Depends on its argument alone, so the wording can be checked without a widget or a service. With
// no health data the condition stays empty, which render() takes as the sign to hide that label.
BatterySpecsFigures batterySpecsFigures(const BatterySpecsInputs& in)
{
    BatterySpecsFigures f;
    if (in.hasHealthData) {
        f.health = QString::number(in.batteryHealth) + u'%';
        // The branches run from the highest bound down, so each needs only its lower limit: 80
        // gives "80%" and Good, 79 falls through to Fair, and 59 to Service Needed.
        if (in.batteryHealth >= 80) {
            f.condition = localized(QStringLiteral("Good"), "Battery condition in the dropdown: health 80 % or more");
            f.conditionTint = SystemColor::green;
        } else if (in.batteryHealth >= 60) {
            f.condition = localized(QStringLiteral("Fair"), "Battery condition in the dropdown: health 60 to 79 %");
            f.conditionTint = SystemColor::yellow;
        } else {
            f.condition =
                localized(QStringLiteral("Service Needed"), "Battery condition in the dropdown: health below 60 %");
            f.conditionTint = SystemColor::red;
        }
    } else {
        f.health = kMissing;
    }
    f.cycles = QString::number(in.cycleCount);
    // Zero or a negative capacity counts as no reading and shows the dash, while a cycle count of
    // 0 above is a real figure and is shown as it is.
    f.capacity = in.currentMaxCapacity > 0 ? QString::number(in.currentMaxCapacity) + QStringLiteral(" mAh") : kMissing;
    // The registry reports exactly 0 until the first reading; no Mac runs at 0 °C.
    f.temperature = in.temperature == 0 ? kMissing : QString::number(in.temperature, 'f', 1) + QStringLiteral("°C");
    // One decimal is kept, so 12.34 reads "12.3 W", and zero is shown as "0.0 W" rather than as
    // missing.
    f.power = QString::number(in.powerUsage, 'f', 1) + QStringLiteral(" W");
    return f;
}

BatterySpecsView::BatterySpecsView(BatteryService& battery, platform::NotificationCenter& notifications,
                                   QWidget* parent)
    : CollapsibleSectionCard(parent), battery_(battery)
{
    setObjectName(QStringLiteral("BatterySpecsView"));
    setTitle(localized(QStringLiteral("Battery Information"), "Title of the battery details section in the dropdown"));
    setIcon(QSizeF(SymbolProvider::boxHeight(kIconPointSize), SymbolProvider::boxHeight(kIconPointSize)),
            [](QPainter& painter, const QRectF& box, ColorScheme scheme) {
                // The tint is picked at paint time from the scheme handed in, so render() has no
                // need to recolour the icon as it does the labels.
                const QColor tint =
                    systemColor(scheme == ColorScheme::light ? SystemColor::blue : SystemColor::cyan, scheme);
                SymbolProvider::shared().paint(painter, box, "info.circle.fill"_sym,
                                               {kIconPointSize, FontWeight::medium, tint});
            });

    bodyLayout()->addWidget(new SectionDivider(0, 0, body()));
    auto* grid = new QGridLayout;
    grid->setContentsMargins(kHorizontalInset, 16, kHorizontalInset, 12);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(12);
    // Builds one grid cell, with the caption above a line holding the figure and an optional
    // accessory. The caption label is also kept in captions_, since render() must recolour it
    // later; the figure labels are reached through their own members.
    const auto addCell = [&](int row, int column, const QString& caption, QLabel* figure, QLabel* accessory) {
        auto* cell = new QVBoxLayout;
        cell->setSpacing(2);
        QLabel* captionLabel = makeLabel(body(), QString(), systemFont(kCaptionPointSize, FontWeight::medium));
        captionLabel->setText(caption);
        captions_.push_back(captionLabel);
        cell->addWidget(captionLabel);
        auto* line = new QHBoxLayout;
        line->setSpacing(6);
        // Baseline alignment lets the 14-point figure and the 10-point condition beside it sit on
        // one line of text despite their different heights.
        line->addWidget(figure, 0, Qt::AlignBaseline);
        if (accessory != nullptr) line->addWidget(accessory, 0, Qt::AlignBaseline);
        line->addStretch(1);
        cell->addLayout(line);
        grid->addLayout(cell, row, column);
    };
    const QFont figureFont = systemFont(kFigurePointSize, FontWeight::semibold);
    health_ = makeLabel(body(), QStringLiteral("health"), figureFont);
    condition_ = makeLabel(body(), QStringLiteral("condition"), systemFont(kConditionPointSize, FontWeight::semibold));
    cycles_ = makeLabel(body(), QStringLiteral("cycles"), figureFont);
    capacity_ = makeLabel(body(), QStringLiteral("capacity"), figureFont);
    temperature_ = makeLabel(body(), QStringLiteral("temperature"), figureFont);
    power_ = makeLabel(body(), QStringLiteral("power"), figureFont);
    addCell(0, 0, localized(QStringLiteral("Battery Health"), "Caption of the battery health figure in the dropdown"),
            health_, condition_);
    addCell(0, 1, localized(QStringLiteral("Cycle Count"), "Caption of the charge cycle count in the dropdown"),
            cycles_, nullptr);
    addCell(
        1, 0,
        localized(QStringLiteral("Current Full"), "Caption of the capacity a full charge holds today, in the dropdown"),
        capacity_, nullptr);
    addCell(1, 1, localized(QStringLiteral("Temperature"), "Caption of the battery temperature in the dropdown"),
            temperature_, nullptr);
    addCell(2, 0, localized(QStringLiteral("Power Usage"), "Caption of the battery's power in watts in the dropdown"),
            power_, nullptr);
    // Equal stretch on both columns shares spare width evenly, whichever figure is longer.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    bodyLayout()->addLayout(grid);

    connect(this, &CollapsibleSectionCard::headerActivated, this, &BatterySpecsView::toggleDetails);
    connect(&battery_, &BatteryService::changed, this, &BatterySpecsView::render);
    // Neither handler reads the sender or the user information.
    toggleObserver_ = notifications.addObserver(QString::fromLatin1(ambrelShortcutToggleBatteryInfo), nullptr,
                                                [this](const platform::Notification&) { toggleDetails(); });
    expandObserver_ = notifications.addObserver(QString::fromLatin1(ambrelExpandBatteryInfo), nullptr,
                                                [this](const platform::Notification&) { expandDetails(); });
    // Fills the labels without waiting for the service's first change signal. It has to come after
    // the labels are made, because render() writes to them all.
    render();
}

BatterySpecsView::~BatterySpecsView()
{
    // QWidget's own teardown hides the view after this class is gone, so the hide event would not reach it.
    if (isLive_) releaseLivePower();
}

void BatterySpecsView::toggleDetails()
{
    setDetailsExpanded(!isExpanded());
}

// Repeated requests to expand leave an open card alone, so the opening motion is not asked for
// twice.
void BatterySpecsView::expandDetails()
{
    if (!isExpanded()) setDetailsExpanded(true);
}

// Every change of expansion made here passes through this method, which keeps the power claim in
// step with it. Only opening is given a motion; closing passes none.
void BatterySpecsView::setDetailsExpanded(bool expanded)
{
    setExpanded(expanded, expanded ? std::optional(Motion::sectionExpand()) : std::nullopt);
    if (!expanded) {
        releaseLivePower();
    } else if (isVisible()) {
        // Off screen, the claim waits for the show event.
        claimLivePower();
    }
}

// Expanding and being shown can both lead here for the same claim, so the flag makes the second
// call do nothing, without another sample or start.
void BatterySpecsView::claimLivePower()
{
    if (isLive_) return;
    // One sample at once, so the power figure is fresh before the first tick.
    battery_.sampleLivePower();
    battery_.startLivePower(ownerName());
    isLive_ = true;
}

// Collapsing and hiding both call this, whether or not a claim is held. Clearing the flag is what
// lets the next show or expansion claim again.
void BatterySpecsView::releaseLivePower()
{
    // The service ignores an owner it does not hold.
    battery_.stopLivePower(ownerName());
    isLive_ = false;
}

void BatterySpecsView::showEvent(QShowEvent* event)
{
    CollapsibleSectionCard::showEvent(event);
    // The expanded state outlasts a hide but the claim does not, so an open card takes it anew
    // here, and a collapsed one waits for setDetailsExpanded().
    if (isExpanded()) claimLivePower();
}

void BatterySpecsView::hideEvent(QHideEvent* event)
{
    CollapsibleSectionCard::hideEvent(event);
    releaseLivePower();
}

void BatterySpecsView::changeEvent(QEvent* event)
{
    CollapsibleSectionCard::changeEvent(event);
    // The labels carry colours set explicitly for one scheme, which would not follow a switch
    // between light and dark unless written again.
    if (event->type() == QEvent::PaletteChange) render();
}

void BatterySpecsView::render()
{
    // The readings are passed by position, so their order must match the fields of
    // BatterySpecsInputs.
    const BatterySpecsFigures f =
        batterySpecsFigures({battery_.hasHealthData(), battery_.batteryHealth(), battery_.cycleCount(),
                             battery_.currentMaxCapacity(), battery_.temperature(), battery_.powerUsage()});
    const ColorScheme scheme = colorSchemeOf(this);
    const QColor caption = scheme == ColorScheme::light ? withOpacity(systemColor(SystemColor::label, scheme), 0.6)
                                                        : systemColor(SystemColor::secondaryLabel, scheme);
    for (QLabel* label : captions_)
        setTextColor(label, caption);
    const QColor primary = systemColor(SystemColor::label, scheme);
    // The condition label is left out because its colour comes from the health tint instead.
    for (QLabel* label : {health_, cycles_, capacity_, temperature_, power_})
        setTextColor(label, primary);
    setTextColor(condition_, systemColor(f.conditionTint, scheme));
    health_->setText(f.health);
    condition_->setText(f.condition);
    // A hidden label takes no room in the line, so the health figure stands alone when there is no
    // condition to show.
    condition_->setVisible(!f.condition.isEmpty());
    cycles_->setText(f.cycles);
    capacity_->setText(f.capacity);
    temperature_->setText(f.temperature);
    power_->setText(f.power);
}
