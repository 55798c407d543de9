/*
 * Draws the Charging page as one column holding the introduction, an optional beta disclaimer and
 * a card stack that is rebuilt whole instead of being patched. A change signal leads to
 * scheduleRelayout, which posts a single relayout; that takes a snapshot, replaces the disclaimer
 * and the stack, and starts the helper flip if the running state differs from the one last shown.
 * The pointers to the group, the content and their opacity effects belong to the current stack and
 * are replaced together in buildStack. Callbacks that can fire late hold a weak reference to
 * lifetime_ and do nothing once the page is gone.
 */
#include "ui/settings/charging/ChargingSettingsView.h"

#include "battery/BatteryService.h"
#include "charging/ChargingService.h"
#include "foundation/Localized.h"
#include "ui/kit/Animation.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/SystemFont.h"
#include "ui/settings/charging/ChargingFeatureCards.h"
#include "ui/settings/charging/ChargingSliders.h"
#include "ui/settings/charging/ChargingStatusCard.h"
#include "ui/settings/charging/ChargingStatusRows.h"
#include "ui/settings/charging/FirmwareCards.h"
#include "ui/settings/charging/NativeLimitCard.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QShowEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

using namespace charging;
using namespace kit;
using namespace foundation;
using namespace battery;

namespace chargingpage {

using features::FeatureSwitch;

namespace {

// A rounded rectangle behind its content, filled with a tone of the current appearance.
class ToneBox final : public QWidget {
public:
    ToneBox(DynamicColor fill, qreal radius, QWidget* parent) : QWidget(parent), fill_(fill), radius_(radius) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), radius_, radius_);
        // The tone is resolved at each paint, so a change of appearance needs no more than a
        // repaint.
        painter.fillPath(path, fill_.resolve(colorSchemeOf(this)));
    }

private:
    DynamicColor fill_;
    qreal radius_;
};

// Adding the content to the layout reparents it to the holder, so a widget made without a parent
// is owned from here on. The 30 at each side matches the card stack's margins and keeps the edges
// in line.
QWidget* sidePadded(QWidget* content, QWidget* parent, int bottom = 0)
{
    auto* holder = new QWidget(parent);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(30, 0, 30, bottom);
    layout->setSpacing(0);
    layout->addWidget(content);
    return holder;
}

} // namespace

ChargingSettingsView::ChargingSettingsView(Dependencies dependencies, QWidget* parent)
    : QWidget(parent), deps_(dependencies)
{
    setObjectName(QStringLiteral("chargingSettingsView"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(16);
    column_->setAlignment(Qt::AlignTop);
    // Each tick of the animated value redraws the flip's opacities on the widgets that exist at
    // that moment.
    flip_.onChange([this](double) { stepHelperFlip(); });

    intro_ =
        new NoteText(localized(QStringLiteral("Protect your battery's long-term health with a suite of safeguards."),
                               "Charging settings page introduction"),
                     textStyleFont(TextStyle::subheadline), dynamicColor(SystemColor::secondaryLabel), true);
    intro_->setObjectName(QStringLiteral("chargingIntroduction"));
    column_->addWidget(sidePadded(intro_, this));

    // The connections are kept so that the destructor can cut them itself.
    connections_.push_back(connect(&deps_.service, &ChargingService::changed, this, [this] { scheduleRelayout(); }));
    if (deps_.battery)
        connections_.push_back(connect(deps_.battery, &BatteryService::changed, this, [this] { scheduleRelayout(); }));
    // The first lay-out also passes the hold-back test: with a popup open at this moment, the page
    // begins without a stack and gets one on a later retry.
    relayout();
}

ChargingSettingsView::~ChargingSettingsView()
{
    // Left to the QObject base, disconnection would come only after this class's members were
    // destroyed, and a signal in between would run a handler on dead members.
    for (const auto& connection : connections_)
        disconnect(connection);
}

void ChargingSettingsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only when the page itself comes on screen, not when the window system re-shows a minimised window.
    if (!event->spontaneous()) deps_.service.refreshHelperStatus();
}

void ChargingSettingsView::openBatterySettings()
{
    // The qualification is needed: inside the class the plain name finds this member, which hides
    // the free function.
    chargingpage::openBatterySettings(deps_.workspace, deps_.work);
}

// Clamped so that the opacities worked out from it stay between their end values. No value means
// that no flip is running, which stepHelperFlip reads as finished.
std::optional<double> ChargingSettingsView::animationProgress() const
{
    if (!flipping_) return std::nullopt;
    return std::clamp(flip_.value(), 0.0, 1.0);
}

void ChargingSettingsView::scheduleRelayout()
{
    // Changes that arrive while a re-lay is pending are covered by it, since the state is read
    // only when it runs: three signals in a row post one task.
    if (relayoutPending_) return;
    relayoutPending_ = true;
    // The scheduler outlives the page, so a posted task may run after the page is deleted; the
    // expired reference stops it before it touches a member.
    std::weak_ptr<int> alive = lifetime_;
    deps_.scheduler.post([this, alive] {
        if (alive.expired()) return;
        // Cleared before the re-lay, so a change signalled while it runs posts another one instead
        // of being lost.
        relayoutPending_ = false;
        relayout();
    });
}

// A popup anywhere in the application holds the page back, while a pressed button counts only if
// it concerns this page. The grabber test covers a drag that began on a control here and has left
// the page, where underMouse() is already false. underMouse() covers a press on the page itself,
// which isAncestorOf does not count as its own descendant.
bool ChargingSettingsView::isHeldBack() const
{
    if (QApplication::activePopupWidget()) return true;
    if (QGuiApplication::mouseButtons() == Qt::NoButton) return false;
    const QWidget* grabber = QWidget::mouseGrabber();
    return (grabber && isAncestorOf(grabber)) || underMouse();
}

void ChargingSettingsView::relayout()
{
    if (isHeldBack()) {
        std::weak_ptr<int> alive = lifetime_;
        // The retry goes through scheduleRelayout and so tests again, every 100 ms or so until the
        // hold ends: a press that lasts 350 ms from the first attempt is laid out at about 400 ms.
        // No snapshot has been taken yet, so the retry shows the state of that later moment.
        retryTimer_ = deps_.scheduler.schedule(kHeldBackRetry, [this, alive] {
            if (!alive.expired()) scheduleRelayout();
        });
        return;
    }
    // This pass does the work a waiting retry was meant for.
    retryTimer_.cancel();
    // One snapshot decides the disclaimer, the layout and the flip, so the three cannot disagree
    // about the state they show.
    const ChargingPageSnapshot snapshot = chargingPageSnapshot(deps_.service, deps_.battery);
    rebuildDisclaimer(snapshot);

    // Built while the old stack is still in place, so that it can take over the same position in
    // the column.
    QWidget* fresh = buildStack(snapshot);
    if (stack_) {
        // The layout hands back the old item, which is ours to free.
        delete column_->replaceWidget(stack_, fresh);
        // Deletion waits for the event loop, in case a control of the old stack is still handling
        // an event; hiding takes the stack off the screen until then.
        stack_->hide();
        stack_->deleteLater();
    } else {
        column_->addWidget(fresh);
    }
    stack_ = fresh;

    // helperRunningShown_ is empty on the first lay-out, so the page opens in its final state
    // without animating. Afterwards false to true, or true to false, starts a flip, and an equal
    // value does not.
    const bool flipped = helperRunningShown_ && *helperRunningShown_ != snapshot.helperRunning;
    helperRunningShown_ = snapshot.helperRunning;
    if (flipped)
        startHelperFlip(snapshot.helperRunning);
    else if (flipping_)
        stepHelperFlip(); // a re-lay during the flip carries on from where it stood
}

// An existing disclaimer is always taken out and built again, so its text follows the build string
// in the snapshot. disclaimer_ stays null when none is due.
void ChargingSettingsView::rebuildDisclaimer(const ChargingPageSnapshot& snapshot)
{
    const bool shown = showsBetaDisclaimer(snapshot);
    if (disclaimer_) {
        column_->removeWidget(disclaimer_);
        disclaimer_->hide();
        disclaimer_->deleteLater();
        disclaimer_ = nullptr;
    }
    if (!shown) return;
    auto* box = new ToneBox(dynamicColor(SystemColor::orange).opacity(0.08), 8, nullptr);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(8);
    const QFont font = systemFont(11.5);
    row->addWidget(new NoteSymbol("hammer.circle.fill"_sym, 12, dynamicColor(SystemColor::orange), font, box), 0,
                   Qt::AlignTop);
    auto* text = new NoteText(betaDisclaimerText(snapshot.osBuildString), font,
                              dynamicColor(SystemColor::secondaryLabel), true, box);
    text->setObjectName(QStringLiteral("betaDisclaimerText"));
    row->addWidget(text, 1, Qt::AlignTop);
    disclaimer_ = sidePadded(box, this);
    disclaimer_->setObjectName(QStringLiteral("betaDisclaimer"));
    // Index 0 is the introduction, so this lands between it and the stack. On the first lay-out,
    // when there is no stack yet, it simply appends.
    column_->insertWidget(1, disclaimer_);
}

QWidget* ChargingSettingsView::noteBox(QWidget* content, QWidget* parent)
{
    auto* box = new ToneBox(dynamicColor(SystemColor::label).opacity(0.04), 10, parent);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    layout->addWidget(content, 1, Qt::AlignTop);
    return box;
}

// Hands the card's content builder a set of callbacks, one for each part. They capture the service
// by reference, which holds because it outlives the page; those that open the Battery pane check
// lifetime_ first.
QWidget* ChargingSettingsView::buildChargeLimitCard(QWidget* parent)
{
    ChargingService& service = deps_.service;
    BatteryService* battery = deps_.battery;
    std::weak_ptr<int> alive = lifetime_;
    const auto open = [this, alive] {
        if (!alive.expired()) openBatterySettings();
    };
    features::ChargeLimitParts parts;
    parts.unsupportedCard = [open] { return unsupportedFirmwareCard(open); };
    parts.limitSection = [&service](features::LimitRange range) -> QWidget* {
        return limitSliderSection(service, range.native, range.lower, range.upper);
    };
    parts.intelNote = [] { return firmwareNoteRow(FirmwareNote::intel); };
    parts.macOSOverrideHint = [&service, open] { return macOSOverrideHint(service.macOSChargingInterference(), open); };
    parts.nativeLimitFooter = [&service, battery] { return nativeLimitFooter(service, battery); };
    parts.chargingStatusCard = [&service] { return chargingStatusCard(service); };
    parts.helperBanner = [&service] { return helperBanner(service); };
    // Kept in a member so that buildStack can attach the fade effect to the content alone, leaving
    // the card's header row out of it.
    chargeLimitContent_ = features::makeChargeLimitContent(service, battery, parts);
    return features::makeFeatureCard(service, FeatureSwitch::chargeLimit, chargeLimitContent_, parent);
}

QWidget* ChargingSettingsView::buildStack(const ChargingPageSnapshot& snapshot)
{
    // From here layoutShown() reports the new layout, although the old stack is replaced only
    // after this method returns.
    layout_ = chargingPageLayout(snapshot);
    ChargingService& service = deps_.service;

    auto* stack = new QWidget(this);
    stack->setObjectName(QStringLiteral("chargingCardStack"));
    auto* layout = new QVBoxLayout(stack);
    layout->setContentsMargins(30, 0, 30, 40);
    layout->setSpacing(24);

    // These still point into the stack about to be deleted. Without the reset, a layout with no
    // feature group would leave stepHelperFlip writing to a destroyed effect.
    featureGroup_ = nullptr;
    groupOpacity_ = nullptr;
    contentOpacity_ = nullptr;
    chargeLimitContent_ = nullptr;
    QVBoxLayout* group = nullptr;
    const auto featureCard = [&](FeatureSwitch which, QWidget* expanded) {
        // The group is made with its first card, so a layout without feature cards gets no empty
        // widget and no extra 24 spacing, and the group sits where that first card falls in the
        // order.
        if (!featureGroup_) {
            featureGroup_ = new QWidget(stack);
            featureGroup_->setObjectName(QStringLiteral("chargingFeatureGroup"));
            group = new QVBoxLayout(featureGroup_);
            group->setContentsMargins(0, 0, 0, 0);
            group->setSpacing(24);
            layout->addWidget(featureGroup_);
        }
        group->addWidget(features::makeFeatureCard(service, which, expanded, featureGroup_));
    };

    std::weak_ptr<int> alive = lifetime_;
    for (const ChargingPageBlock block : layout_.cards) {
        switch (block) {
        case ChargingPageBlock::chargeLimitCard: {
            QWidget* card = buildChargeLimitCard(stack);
            card->setObjectName(QStringLiteral("chargeLimitCard"));
            layout->addWidget(card);
            break;
        }
        case ChargingPageBlock::sailingModeCard:
            featureCard(FeatureSwitch::sailingMode, sailingThresholdSection(service));
            break;
        case ChargingPageBlock::heatProtectionCard:
            // The threshold section needs a battery model; without one the card is made with no
            // expanded part.
            featureCard(FeatureSwitch::heatProtection,
                        deps_.battery ? heatThresholdSection(service, *deps_.battery) : nullptr);
            break;
        case ChargingPageBlock::sleepPreventionCard:
            featureCard(FeatureSwitch::sleepPrevention, sleepPreventionActiveRow(service));
            break;
        case ChargingPageBlock::autoDischargeCard:
            featureCard(FeatureSwitch::autoDischarge, autoDischargeStatusRows(service));
            break;
        case ChargingPageBlock::firmwareManagedNote: {
            QWidget* note = noteBox(firmwareNoteRow(FirmwareNote::firmwareManaged), stack);
            note->setObjectName(QStringLiteral("firmwareManagedNote"));
            layout->addWidget(note);
            break;
        }
        case ChargingPageBlock::nativeLimitNote: {
            QWidget* note = noteBox(new NativeLimitNote([this, alive] {
                                        if (!alive.expired()) openBatterySettings();
                                    }),
                                    stack);
            note->setObjectName(QStringLiteral("nativeLimitNoteBox"));
            layout->addWidget(note);
            break;
        }
        }
    }

    if (featureGroup_) {
        // Dimmed, and neither its controls nor the group itself take the pointer: hit testing is off.
        featureGroup_->setEnabled(layout_.featureGroupEnabled);
        featureGroup_->setAttribute(Qt::WA_TransparentForMouseEvents, !layout_.featureGroupEnabled);
        // setGraphicsEffect passes ownership to the group, so the effect is deleted with it and
        // groupOpacity_ is valid only as long as this stack.
        groupOpacity_ = new QGraphicsOpacityEffect(featureGroup_);
        groupOpacity_->setOpacity(featureGroupOpacity(layout_.featureGroupEnabled));
        featureGroup_->setGraphicsEffect(groupOpacity_);
    }
    if (chargeLimitContent_) {
        contentOpacity_ = new QGraphicsOpacityEffect(chargeLimitContent_);
        contentOpacity_->setOpacity(1.0);
        // Disabled at rest, so the content is painted directly; stepHelperFlip turns the effect on
        // for the length of a flip.
        contentOpacity_->setEnabled(false);
        chargeLimitContent_->setGraphicsEffect(contentOpacity_);
    }
    return stack;
}

// Direction, flag and zero value are set before the first step, which replaces the opacities
// buildStack has just given the new widgets; otherwise their resting look could show before the
// animation begins.
void ChargingSettingsView::startHelperFlip(bool helperRunning)
{
    flipTowardsRunning_ = helperRunning;
    flipping_ = true;
    flip_.set(0);
    stepHelperFlip();
    // On landing, the flag is cleared before the last step, so that step draws the end values and
    // disables the content's effect.
    flip_.animateTo(1, AnimationCurve::easeInOut(std::chrono::duration<double>(kHelperFlipDuration).count()), [this] {
        flipping_ = false;
        stepHelperFlip();
    });
}

void ChargingSettingsView::stepHelperFlip()
{
    const double eased = animationProgress().value_or(1.0);
    const double from = featureGroupOpacity(!flipTowardsRunning_);
    const double to = featureGroupOpacity(flipTowardsRunning_);
    if (groupOpacity_) groupOpacity_->setOpacity(from + (to - from) * eased);
    // The Charge Limit card's blocks that came with the flip fade in.
    if (contentOpacity_) {
        contentOpacity_->setEnabled(flipping_);
        // The content fades from 0 to 1 in both directions, because the stack holding it was newly
        // built for the state being flipped to.
        contentOpacity_->setOpacity(eased);
    }
}

} // namespace chargingpage
