/*
 * Builds the battery section's card and keeps it in step with the battery service, the
 * application's notifications and its own visibility. Most triggers end in one of two methods:
 * render(), which redraws from the service's current values, or setDetailsExpanded(), which opens
 * and closes the body. Live sampling needs the card to be both expanded and visible, so
 * setDetailsExpanded() and the show and hide events all lead to claimLivePower() or
 * releaseLivePower(), with isLive_ recording the claim. The draining state is worked out by
 * drainingNow() and cached in draining_, which the header icon reads when it paints and render()
 * compares to detect a change.
 */
#include "ui/dropdown/battery/BatterySpecsView.h"

#include "battery/BatteryService.h"
#include "charging/ChargingService.h"
#include "foundation/KeyboardShortcut.h"
#include "foundation/Localized.h"
#include "ui/dropdown/battery/BatteryCapacityView.h"
#include "ui/dropdown/battery/BatteryDetailRules.h"
#include "ui/dropdown/battery/BatteryElectricalView.h"
#include "ui/dropdown/battery/BatteryHealthView.h"
#include "ui/dropdown/battery/BatteryTemperatureView.h"
#include "ui/dropdown/battery/DimmedInLightEffect.h"
#include "ui/kit/Animation.h"
#include "ui/kit/OpenSettingsOnceKeys.h"
#include "ui/kit/SymbolGlyph.h"
#include "ui/kit/SymbolProvider.h"
#include "ui/kit/SystemFont.h"
#include "ui/kit/WhileShown.h"
#include "ui/settings/SettingsWindowView.h"

#include <QtCore/QEvent>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace charging;
using namespace kit;
using namespace settings;
using namespace foundation;
using namespace battery;
namespace dropdownbattery {

namespace {

// Used both for the header icon's box and for the symbol painted into it, so the two stay matched.
constexpr double kIconPointSize = 12;
// The detail blocks' colour multiply in light appearance; dark multiplies by white.
constexpr double kLightWhiteLevel = 0.85;

// Starting and stopping live power both take their owner from here; the two names must be equal
// for the release to match the claim.
QString ownerName()
{
    return QString::fromLatin1(BatteryService::dropdownOwner);
}

AnimationCurve drainingChange()
{
    return AnimationCurve::easeInOut(0.25);
}

// A label that is part of a row button: it lets the row take every click and show its tooltip.
QLabel* rowLabel(const QString& text, const QFont& font, SystemColor color, double opacity, QWidget* parent)
{
    QLabel* label = systemColorLabel(text, font, color, parent);
    // Inside a button a child inherits the button's ButtonText role, which the system colour does not set.
    label->setForegroundRole(QPalette::WindowText);
    // Full opacity needs no second call, as systemColorLabel() was already given the colour; the
    // insights link's label passes 0.75 and takes this path.
    if (opacity < 1) setTextSystemColor(label, color, opacity);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// Like rowLabel(), leaves the mouse to the parent, so a click on the symbol counts as a click on
// the row button.
SymbolGlyph* rowSymbol(SymbolName symbol, SymbolStyle style, SystemColor color, QWidget* parent)
{
    auto* glyph = new SymbolGlyph(std::move(symbol), style, color, SymbolGlyph::Fill::plain, parent);
    glyph->setAttribute(Qt::WA_TransparentForMouseEvents);
    return glyph;
}

} // namespace

// "Draining" after a bolt, in orange, on a capsule of orange at 14 %: it enters and leaves scaling from 0.9 about its
// centre as it fades. It draws itself, so the whole pill scales and fades as one; clicks go through to the header.
class BatterySpecsView::DrainingPill final : public QWidget {
public:
    // Starts with presence 0 and hidden, so the pill takes no room in the header until
    // setPresent(true) shows it.
    explicit DrainingPill(QWidget* parent)
        : QWidget(parent), presence_(this, 0),
          text_(localized(QStringLiteral("Draining"), "Pill in the dropdown's battery section header"))
    {
        setObjectName(QStringLiteral("drainingPill"));
        setAccessibleName(text_);
        setToolTip(localized(QStringLiteral("Plugged in, but the battery is losing charge. Open for details."),
                             "Tooltip of the Draining pill in the dropdown's battery section"));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        hide();
    }

    QString text() const { return text_; }

    // Adds up the padding, the bolt, the gap and the text: the width is 7 + bolt + 4 + text + 7,
    // and the height is the taller of the two plus 6. The black passed to boltStyle() is not
    // painted; the point size and weight match those used in paintEvent(). Both sums are rounded
    // up so that a fractional width, such as 70.2 becoming 71, does not clip the text. The result
    // depends on font(), which the section sets before adding the pill to its header.
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        const QSizeF bolt = SymbolProvider::shared().naturalSize("bolt.fill"_sym, boltStyle(Qt::black));
        const qreal width = kHorizontalPadding * 2 + bolt.width() + kSpacing + metrics.horizontalAdvance(text_);
        const qreal height = kVerticalPadding * 2 + std::max(bolt.height(), metrics.height());
        return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height))};
    }

    // Moves the pill to shown or hidden, at once when no curve is given and animated otherwise. It
    // is made visible before entering, since a hidden widget would paint none of the animation,
    // and is hidden after leaving, so the fade can be seen.
    void setPresent(bool present, std::optional<AnimationCurve> curve)
    {
        if (present) show();
        if (!curve) {
            presence_.set(present ? 1 : 0);
            if (!present) hide();
            return;
        }
        presence_.animateTo(present ? 1 : 0, *curve, [this] {
            // The callback is shared by both directions: after entering, the value is 1 and the
            // pill has to stay; hiding is right only once the presence has reached 0.
            if (presence_.value() <= 0) hide();
        });
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Keeps the opacity and scale in range should the animated value pass either end.
        const double p = std::clamp(presence_.value(), 0.0, 1.0);
        if (p <= 0) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(p);
        // Moving the origin to the centre, scaling and moving back keeps the centre fixed, so the
        // pill grows evenly on all sides. At a presence of 0.5 it is drawn at 0.95 of its size and
        // at half opacity.
        const QPointF centre = QRectF(rect()).center();
        const double scale = 0.9 + 0.1 * p;
        painter.translate(centre);
        painter.scale(scale, scale);
        painter.translate(-centre);
        const ColorScheme scheme = colorSchemeOf(this);
        const QColor orange = systemColor(SystemColor::orange, scheme);
        QPainterPath capsule;
        capsule.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        painter.fillPath(capsule, withOpacity(orange, 0.14));
        const SymbolStyle bolt = boltStyle(orange);
        const QSizeF boltSize = SymbolProvider::shared().naturalSize("bolt.fill"_sym, bolt);
        const QRectF boltBox(kHorizontalPadding, (height() - boltSize.height()) / 2, boltSize.width(),
                             boltSize.height());
        SymbolProvider::shared().paint(painter, boltBox, "bolt.fill"_sym, bolt);
        painter.setFont(font());
        painter.setPen(orange);
        // The text starts 4 past the bolt and may use the rest of the width, right padding
        // included, so small rounding differences in the text's width do not cut it off.
        const QRectF textBox(boltBox.right() + kSpacing, 0, width() - boltBox.right() - kSpacing, height());
        painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter, text_);
    }

private:
    static constexpr qreal kHorizontalPadding = 7;
    static constexpr qreal kVerticalPadding = 3;
    static constexpr qreal kSpacing = 4;

    static SymbolStyle boltStyle(const QColor& color) { return {9, FontWeight::semibold, color}; }

    AnimatedValue presence_;
    QString text_;
};

// A plain-style button whose whole padded row takes the tap; its children only draw.
class BatterySpecsView::RowButton final : public QAbstractButton {
public:
    explicit RowButton(QWidget* parent) : QAbstractButton(parent)
    {
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    // Takes the size from the row's layout, whose margins are the row's padding. With the fixed
    // vertical policy this is also the row's height.
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QAbstractButton::sizeHint(); }

protected:
    // QAbstractButton leaves this pure virtual, so an override is required; it stays empty because
    // the child labels and symbols do the drawing.
    void paintEvent(QPaintEvent*) override {}
};

BatterySpecsView::BatterySpecsView(Dependencies deps, QWidget* parent)
    : CollapsibleSectionCard(parent), env_(std::move(deps))
{
    setObjectName(QStringLiteral("BatterySpecsView"));
    setTitle(localized(QStringLiteral("Battery Information"), "Title of the battery details section in the dropdown"));
    // The painter callback reads draining_ each time it runs, so a change of state needs only
    // updateIcon() to recolour the icon. Orange for draining takes precedence over the light and
    // dark colours.
    setIcon(QSizeF(SymbolProvider::boxHeight(kIconPointSize), SymbolProvider::boxHeight(kIconPointSize)),
            [this](QPainter& painter, const QRectF& box, ColorScheme scheme) {
                const SystemColor color = draining_                      ? SystemColor::orange
                                          : scheme == ColorScheme::light ? SystemColor::blue
                                                                         : SystemColor::cyan;
                SymbolProvider::shared().paint(painter, box, "info.circle.fill"_sym,
                                               {kIconPointSize, FontWeight::medium, systemColor(color, scheme)});
            });
    pill_ = new DrainingPill(this);
    // Set before the pill joins the header, because its size hint measures the text in this font.
    pill_->setFont(systemFont(10, FontWeight::semibold));
    addHeaderAccessory(pill_);

    bodyLayout()->addWidget(new SectionDivider(0, 0, body()));
    bodyLayout()->addSpacing(16);

    auto* details = new QWidget(body());
    details->setObjectName(QStringLiteral("details"));
    auto* blocks = new QVBoxLayout(details);
    blocks->setContentsMargins(kHorizontalInset, 0, kHorizontalInset, 12);
    blocks->setSpacing(16);
    health_ = new BatteryHealthView(env_.battery, details);
    temperature_ = new BatteryTemperatureView(env_.battery, details);
    electrical_ = new BatteryElectricalView(
        {env_.battery, env_.isDischargingByUs, env_.peripherals, env_.chargerCheck, env_.scheduler}, details);
    capacity_ = new BatteryCapacityView(env_.battery, details);
    blocks->addWidget(health_);
    blocks->addWidget(new SectionDivider(0, 0, details));
    blocks->addWidget(temperature_);
    blocks->addWidget(new SectionDivider(0, 0, details));
    blocks->addWidget(electrical_);
    blocks->addWidget(new SectionDivider(0, 0, details));
    blocks->addWidget(capacity_);
    bodyLayout()->addWidget(details);
    // The effect is attached to the container of the four blocks, so the refresh row and the
    // insights link below it keep their full colours. render() switches it on and off with the
    // appearance.
    dimmed_ = new DimmedInLightEffect(kLightWhiteLevel, details);
    details->setGraphicsEffect(dimmed_);

    refreshRow_ = new RowButton(body());
    refreshRow_->setObjectName(QStringLiteral("refreshRow"));
    refreshRow_->setToolTip(refreshRowTooltip());
    auto* refresh = new QHBoxLayout(refreshRow_);
    refresh->setContentsMargins(kHorizontalInset, 0, kHorizontalInset, 12);
    refresh->setSpacing(8);
    lastUpdated_ = rowLabel(QString(), systemFont(10, FontWeight::medium), SystemColor::secondaryLabel, 1, refreshRow_);
    lastUpdated_->setObjectName(QStringLiteral("lastUpdated"));
    refresh->addWidget(lastUpdated_, 0, Qt::AlignVCenter);
    refresh->addStretch(1);
    refresh->addSpacing(8);
    refresh->addWidget(rowSymbol("arrow.clockwise"_sym, {9, FontWeight::medium}, SystemColor::blue, refreshRow_), 0,
                       Qt::AlignVCenter);
    // The layout's own spacing is 8, so this adds 3 - 8 = -5 to bring the symbol and its text
    // closer, towards a gap of 3.
    refresh->addSpacing(3 - refresh->spacing());
    refresh->addWidget(rowLabel(localized(QStringLiteral("Tap to refresh now"), "Refresh row of the dropdown's battery"
                                                                                " section"),
                                systemFont(10, FontWeight::medium), SystemColor::blue, 1, refreshRow_),
                       0, Qt::AlignVCenter);
    bodyLayout()->addWidget(refreshRow_);
    connect(refreshRow_, &QAbstractButton::clicked, this, [this] {
        // The service's read comes back through the scheduler and redraws the section when it lands.
        env_.battery.refreshHealthMetrics();
    });

    bodyLayout()->addWidget(new SectionDivider(0, 0, body()));

    insightsLink_ = new RowButton(body());
    insightsLink_->setObjectName(QStringLiteral("insightsLink"));
    auto* link = new QHBoxLayout(insightsLink_);
    link->setContentsMargins(kHorizontalInset, 10, kHorizontalInset, 10);
    link->setSpacing(6);
    link->addWidget(rowSymbol("chart.xyaxis.line"_sym, {10, FontWeight::medium}, SystemColor::label, insightsLink_), 0,
                    Qt::AlignVCenter);
    link->addWidget(rowLabel(localized(QStringLiteral("Open Battery Insights"), "Link from the dropdown's battery "
                                                                                "section to the Battery page"),
                             systemFont(11, FontWeight::medium), SystemColor::label, 0.75, insightsLink_),
                    0, Qt::AlignVCenter);
    link->addStretch(1);
    link->addWidget(rowSymbol("chevron.right"_sym, {9, FontWeight::medium}, SystemColor::label, insightsLink_), 0,
                    Qt::AlignVCenter);
    // Runs after both symbols have been added, since findChildren() sees only children that exist
    // by now. rowSymbol() takes no opacity, so the 75 % that matches the link's text is applied
    // here and again in render().
    for (auto* glyph : insightsLink_->findChildren<SymbolGlyph*>())
        glyph->setColor(withOpacity(systemColor(SystemColor::label, colorSchemeOf(this)), 0.75));
    bodyLayout()->addWidget(insightsLink_);
    connect(insightsLink_, &QAbstractButton::clicked, this, &BatterySpecsView::openBatteryInsights);

    connect(this, &CollapsibleSectionCard::headerActivated, this, &BatterySpecsView::toggleDetails);
    auto* whileShown = new WhileShown(this, [this] { render(); });
    whileShown->connect(&env_.battery, &BatteryService::changed, [this] { render(); });
    // None of the handlers reads the sender or the user information.
    toggleObserver_ = env_.notifications.addObserver(QString::fromLatin1(ambrelShortcutToggleBatteryInfo), nullptr,
                                                     [this](const platform::Notification&) { toggleDetails(); });
    expandObserver_ = env_.notifications.addObserver(QString::fromLatin1(ambrelExpandBatteryInfo), nullptr,
                                                     [this](const platform::Notification&) { expandDetails(); });
    // render() does not redraw the detail blocks, so the electrical block, which also receives the
    // discharge callback, is redrawn explicitly.
    dischargeObserver_ = env_.notifications.addObserver(QString::fromLatin1(kDischargeStateDidChangeNotification),
                                                        nullptr, [this](const platform::Notification&) {
                                                            render();
                                                            electrical_->render();
                                                        });
    // Settles the first state without animation. With draining_ already current, the render()
    // below finds no difference and starts no fade.
    draining_ = drainingNow();
    pill_->setPresent(draining_, std::nullopt);
    render();
}

// Runs while the child widgets still exist, which matters because releasing also calls the
// electrical block; QWidget deletes its children later, in its own destructor.
BatterySpecsView::~BatterySpecsView()
{
    // QWidget's own teardown hides the view after this class is gone, so the hide event would not reach it.
    releaseLivePower();
}

QWidget* BatterySpecsView::drainingPill() const
{
    return pill_;
}

QAbstractButton* BatterySpecsView::refreshRow() const
{
    return refreshRow_;
}

QAbstractButton* BatterySpecsView::insightsLink() const
{
    return insightsLink_;
}

void BatterySpecsView::toggleDetails()
{
    setDetailsExpanded(!isExpanded());
}

// Repeated requests are harmless: when the section is already open this does nothing, so the
// spring does not start again.
void BatterySpecsView::expandDetails()
{
    if (!isExpanded()) setDetailsExpanded(true);
}

// The single place where the section opens or closes. It prepares the content, changes the state,
// then settles the live claim, which needs the new state to be in place.
void BatterySpecsView::setDetailsExpanded(bool expanded)
{
    // Before the body grows, so its height has the card in it and its lines are current.
    if (expanded) {
        electrical_->ensurePowerFlow();
        render();
    }
    // An empty curve makes closing immediate, while opening gets the section spring.
    setExpanded(expanded, expanded ? std::optional(Motion::sectionExpand()) : std::nullopt);
    if (!expanded) {
        releaseLivePower();
    } else if (isVisible()) {
        // Off screen, the claim waits for the show event.
        claimLivePower();
    }
}

void BatterySpecsView::openBatteryInsights()
{
    if (env_.closeKeyWindow) env_.closeKeyWindow();
    opensettingsonce::kBattery.writeTo(env_.defaults, true);
    if (env_.openSettingsWindow) env_.openSettingsWindow();
    // An open window switches at once (and clears the flag); a window that opened just now has read the flag.
    SettingsWindowView::navigate(env_.notifications, SettingsPage::battery);
}

// Can be asked for twice, by expanding and by a show event, so the guard keeps one claim and one
// timer. Without a scheduler the sampling still starts, but the last-updated line then changes
// only through render().
void BatterySpecsView::claimLivePower()
{
    if (isLive_) return;
    // One sample at once, so the figures are fresh before the first tick.
    env_.battery.sampleLivePower();
    env_.battery.startLivePower(ownerName());
    setLive(true);
    if (env_.scheduler)
        lineTimer_ = env_.scheduler->scheduleRepeating(
            BatteryService::livePowerInterval, [this] { lastUpdated_->setText(env_.battery.lastUpdatedText()); });
}

// Undoes the claim without checking isLive_, so it may run more than once: collapsing, then
// hiding, then destroying the view calls it three times.
void BatterySpecsView::releaseLivePower()
{
    // The service ignores an owner it does not hold.
    env_.battery.stopLivePower(ownerName());
    lineTimer_.cancel();
    setLive(false);
}

// Changes the flag and the electrical block's copy together; setting isLive_ directly would leave
// the block out of step.
void BatterySpecsView::setLive(bool live)
{
    isLive_ = live;
    electrical_->setIsLive(live);
}

// Hiding does not collapse the card, so a section left open claims live power again when the
// dropdown reappears.
void BatterySpecsView::showEvent(QShowEvent* event)
{
    CollapsibleSectionCard::showEvent(event);
    if (isExpanded()) claimLivePower();
}

void BatterySpecsView::hideEvent(QHideEvent* event)
{
    CollapsibleSectionCard::hideEvent(event);
    releaseLivePower();
}

// A palette change is how a switch between light and dark arrives here; render() then picks the
// link's colour and the dimming anew.
void BatterySpecsView::changeEvent(QEvent* event)
{
    CollapsibleSectionCard::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) render();
}

// An empty callback counts as not discharging. The answer is computed on each call, and render()
// is what stores it in draining_.
bool BatterySpecsView::drainingNow() const
{
    const bool discharging = env_.isDischargingByUs && env_.isDischargingByUs();
    return isDrainingOnCharger(env_.battery.isCharging(), env_.battery.isDrainingOnAC(), discharging);
}

// Redraws what the card itself owns: the pill, the icon, the last-updated line, the dimming and
// the link's symbols. The first two are touched only when the draining state differs from the
// cached one, so frequent service changes do not restart the pill's animation.
void BatterySpecsView::render()
{
    const bool draining = drainingNow();
    if (draining != draining_) {
        // Stored before updateIcon(), because the icon's painter callback takes its colour from
        // this field.
        draining_ = draining;
        pill_->setPresent(draining, drainingChange());
        updateIcon();
    }
    lastUpdated_->setText(env_.battery.lastUpdatedText());
    const ColorScheme scheme = colorSchemeOf(this);
    dimmed_->setEnabled(scheme == ColorScheme::light);
    const QColor linkColor = withOpacity(systemColor(SystemColor::label, scheme), 0.75);
    for (auto* glyph : insightsLink_->findChildren<SymbolGlyph*>())
        glyph->setColor(linkColor);
}

} // namespace dropdownbattery
