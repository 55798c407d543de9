/*
 * Assembles the closing page from a painted badge, three cards and a usage-data row, and runs its
 * entrance once. The constructor builds all of these parts before it first sets their opacity,
 * because the fade walks over header, cards and row together. Showing the page starts the fade,
 * and a scheduled call then animates the scale that the badge reads while painting. User choices
 * are written to the pager through the bindings, and refresh reads the pager's values back into
 * the controls.
 */
#include "ui/onboarding/AmbrelCompletionPage.h"

#include "foundation/LocalizationManager.h"
#include "foundation/Localized.h"
#include "ui/kit/SettingsSwitch.h"
#include "ui/kit/ShapeEffects.h"
#include "ui/kit/ShapePath.h"
#include "ui/kit/SymbolProvider.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"
#include "ui/onboarding/OnboardingActionsCard.h"
#include "ui/onboarding/OnboardingMenuBarCard.h"
#include "ui/onboarding/OnboardingRules.h"
#include "ui/onboarding/OnboardingStatusCard.h"
#include "ui/settings/TelemetryInfoPopover.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

using namespace settings;
using namespace tutorial;
using namespace kit;
using namespace foundation;
using namespace battery;

namespace onboarding {

namespace {

// Shared by both outer cards and by the slot of the usage-data row, which is how that row lines up
// under the actions card. Change it for all of them together.
constexpr int kSideCardWidth = 255;
constexpr int kCardsHeight = 220;

// The green badge; only its checkmark scales.
class CheckmarkBadge final : public QWidget {
public:
    // Margin on each side of the 64 pt square, so that the shadow (radius 12, moved 6 down) has
    // somewhere to fall inside the widget. The widget is therefore 64 + 2 * 20 = 104 pt square.
    static constexpr int kRoom = 20;

    // Keeps a reference to the page's animated value, not a copy, so each paint sees the current
    // scale. The value has to outlive every paint of the badge.
    CheckmarkBadge(const AnimatedValue& scale, QWidget* parent) : QWidget(parent), scale_(scale)
    {
        setFixedSize(64 + 2 * kRoom, 64 + 2 * kRoom);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor green = colorFromHex(u"04BB66");
        const QRectF square(kRoom, kRoom, 64, 64);
        const QPainterPath shape = continuousRoundedRect(square, 16);
        paintShadow(painter, shape, ShadowStyle{withOpacity(green, 0.4), 12, QPointF(0, 6)});
        painter.fillPath(shape, standardGradient(green, square.topLeft(), square.bottomLeft()));
        const double scale = scale_.value();
        // Before the checkmark's step has run the scale is 0, so the green square stands alone.
        // Returning here also avoids painting through a transform that collapses everything to a
        // point.
        if (scale <= 0) return;
        // Moving the centre to the origin, scaling and moving back makes the checkmark grow from
        // the middle of the square. Scaling alone would make it slide in from the widget's top
        // left corner.
        painter.translate(square.center());
        painter.scale(scale, scale);
        painter.translate(-square.center());
        const SymbolStyle style{32, FontWeight::bold, Qt::white};
        const QSizeF size = SymbolProvider::shared().naturalSize("checkmark"_sym, style);
        SymbolProvider::shared().paint(
            painter, QRectF(square.center() - QPointF(size.width(), size.height()) / 2, size), "checkmark"_sym, style);
    }

private:
    const AnimatedValue& scale_;
};

// A label whose whole rectangle takes taps.
class TappableLabel final : public QLabel {
public:
    TappableLabel(const QString& text, std::function<void()> onTap, QWidget* parent)
        : QLabel(text, parent), onTap_(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Qt delivers the release to the label that was pressed even when the pointer has left it,
        // so the rectangle test lets the user cancel by dragging away. An empty callback is
        // skipped, as calling it would throw.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) onTap_();
    }

private:
    std::function<void()> onTap_;
};

// "info.circle" without chrome.
class InfoButton final : public QAbstractButton {
public:
    explicit InfoButton(QWidget* parent) : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        // Rounded up, since a widget has whole-number sides and rounding down could crop the
        // symbol.
        const int side = static_cast<int>(std::ceil(SymbolProvider::boxHeight(11)));
        setFixedSize(side, side);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        SymbolProvider::shared().paintFitted(painter, QRectF(rect()), "info.circle"_sym,
                                             SymbolStyle{11, FontWeight::regular, withOpacity(Qt::white, 0.45)});
    }
};

} // namespace

AmbrelCompletionPage::AmbrelCompletionPage(Services services, Bindings bindings, std::vector<BatteryAlert> alerts,
                                           QWidget* parent)
    : QWidget(parent), services_(std::move(services)), bindings_(std::move(bindings)), contentOpacity_(this, 0),
      checkmarkScale_(this, 0)
{
    setObjectName(QStringLiteral("completionPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(32);
    // This stretch and the equal one at the end share the spare height, which keeps the content
    // vertically centred.
    column->addStretch(1);

    header_ = buildHeader();
    column->addWidget(header_, 0, Qt::AlignHCenter);

    cards_ = new QWidget(this);
    cards_->setFixedHeight(kCardsHeight);
    auto* cards = new QHBoxLayout(cards_);
    cards->setContentsMargins(40, 0, 40, 0);
    cards->setSpacing(20);
    // The list is moved into the card, so `alerts` must not be read after this. Later lists reach
    // the card through refresh.
    statusCard_ = new OnboardingStatusCard(services_.battery, services_.charging, services_.localization,
                                           std::move(alerts), cards_);
    statusCard_->setFixedWidth(kSideCardWidth);
    cards->addWidget(statusCard_);
    menuBarCard_ = new OnboardingMenuBarCard(MenuBarIconTypeBinding::stored(services_.defaults), services_.defaults,
                                             services_.tutorial, cards_);
    // The only card with a stretch factor, so it takes the width its fixed neighbours leave. On a
    // page 900 wide that is 900 - 2 * 40 (margins) - 2 * 20 (gaps) - 2 * 255 = 270.
    cards->addWidget(menuBarCard_, 1);
    actionsCard_ = new OnboardingActionsCard(
        OnboardingActionsCard::Bindings{bindings_.openAtLogin.get, bindings_.openAtLogin.set,
                                        [this] { bindings_.showStartAtLoginNudge.set(false); },
                                        [this] {
                                            // Turning start at login on also answers the nudge, so
                                            // this callback writes both flags. Its neighbours on
                                            // either side clear the nudge and leave the
                                            // start-at-login choice alone.
                                            bindings_.openAtLogin.set(true);
                                            bindings_.showStartAtLoginNudge.set(false);
                                        },
                                        [this] { bindings_.showStartAtLoginNudge.set(false); }},
        services_.makerProfileUrl, services_.openURL, cards_);
    actionsCard_->setFixedWidth(kSideCardWidth);
    cards->addWidget(actionsCard_);
    column->addWidget(cards_);

    telemetryRow_ = buildTelemetryRow();
    // 16 pt closer to the cards than the stack's spacing.
    column->addSpacing(-16);
    column->addWidget(telemetryRow_);
    column->addStretch(1);
    // Has to come after header, cards and row exist, because applyOpacity dereferences all of
    // them. It keeps the content invisible until appear starts the fade.
    applyOpacity(0);
}

AmbrelCompletionPage::~AmbrelCompletionPage()
{
    // The pointer is a QPointer, so it is null if the popover has already been destroyed, and
    // deleting null does nothing. Doing it here removes the popover while the button it was opened
    // from still exists.
    delete telemetryInfo_.data();
}

QWidget* AmbrelCompletionPage::buildHeader()
{
    auto* header = new QWidget(this);
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16 - CheckmarkBadge::kRoom);
    column->addWidget(new CheckmarkBadge(checkmarkScale_, header), 0, Qt::AlignHCenter);
    auto* title = new QLabel(localized(QStringLiteral("You're All Set!"), "Onboarding completion page title"), header);
    title->setFont(systemFont(32, FontWeight::bold));
    title->setAlignment(Qt::AlignHCenter);
    QPalette palette = title->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    title->setPalette(palette);
    column->addWidget(title);
    return header;
}

QWidget* AmbrelCompletionPage::buildTelemetryRow()
{
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(40, 0, 40, 0);
    // The stretch pushes the slot to the right edge. With the same 40 pt margin and the same width
    // as the actions card, it sits exactly below that card, and the slot's own two stretches
    // centre the items within it.
    layout->addStretch(1);
    auto* slot = new QWidget(row);
    slot->setFixedWidth(kSideCardWidth);
    auto* items = new QHBoxLayout(slot);
    items->setContentsMargins(0, 0, 0, 0);
    items->setSpacing(7);
    items->addStretch(1);
    telemetrySwitch_ =
        new SettingsSwitch(withOpacity(dynamicColor(SystemColor::green).dark, 0.85), SettingsSwitch::Size::mini, slot);
    telemetrySwitch_->setObjectName(QStringLiteral("telemetrySwitch"));
    // The starting value is set before the handler is connected, so filling in the switch cannot
    // write back to the pager.
    telemetrySwitch_->setCheckedSilently(bindings_.telemetryOptIn.get());
    connect(telemetrySwitch_, &QAbstractButton::toggled, this, [this](bool on) { bindings_.telemetryOptIn.set(on); });
    items->addWidget(telemetrySwitch_);
    auto* label = new TappableLabel(
        localized(QStringLiteral("Share anonymous usage data"), "Onboarding: usage-data opt-in switch label"),
        [this] { toggleTelemetry(); }, slot);
    label->setObjectName(QStringLiteral("telemetryLabel"));
    label->setFont(systemFont(11));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, withOpacity(Qt::white, 0.4));
    label->setPalette(palette);
    items->addWidget(label);
    auto* info = new InfoButton(slot);
    info->setObjectName(QStringLiteral("telemetryInfoButton"));
    connect(info, &QAbstractButton::clicked, this, &AmbrelCompletionPage::showTelemetryInfo);
    infoButton_ = info;
    items->addWidget(info);
    items->addStretch(1);
    layout->addWidget(slot);
    return row;
}

void AmbrelCompletionPage::toggleTelemetry()
{
    // Flips the value the pager holds, not the one the switch displays, then brings the switch
    // into line. The silent setter is used because an ordinary change would emit toggled, whose
    // handler would write the binding a second time.
    const bool on = !bindings_.telemetryOptIn.get();
    bindings_.telemetryOptIn.set(on);
    telemetrySwitch_->setCheckedSilently(on);
}

void AmbrelCompletionPage::showTelemetryInfo()
{
    // While a popover is open, further clicks on the info button do nothing. Once it is destroyed
    // the QPointer reads null and the next click opens a new one.
    if (telemetryInfo_) return;
    // The localization manager may be null; the application's default locale then stands in.
    const QLocale locale = services_.localization ? services_.localization->locale() : QLocale();
    telemetryInfo_ = TelemetryInfoPopover::showBelow(infoButton_, locale, services_.openURL, [] {});
}

void AmbrelCompletionPage::refresh(const std::vector<BatteryAlert>& alerts)
{
    telemetrySwitch_->setCheckedSilently(bindings_.telemetryOptIn.get());
    actionsCard_->refresh();
    // The constructor does not pass the nudge's state to the card, so it is this call that brings
    // it there.
    actionsCard_->setNudgeShown(bindings_.showStartAtLoginNudge.get());
    statusCard_->setAlerts(alerts);
}

void AmbrelCompletionPage::appear()
{
    // Qt sends a show event every time the page becomes visible, and appear is public as well. The
    // flag makes the entrance, the stored style and the scheduled step happen once per page
    // object.
    if (appeared_) return;
    appeared_ = true;
    // Registered before the animation starts, so that no step of the fade goes by without reaching
    // the widgets.
    contentOpacity_.onChange([this](double opacity) { applyOpacity(opacity); });
    contentOpacity_.animateTo(1.0, AnimationCurve::easeIn(0.6));
    applyOpacity(contentOpacity_.value());
    onboarding::storeLogoStyleIfAbsent(services_.defaults);
    // The start-at-login choice is the pager's and stays as it holds it.
    checkmarkStep_ = services_.scheduler.schedule(platform::durationFromSeconds(0.3), [this] {
        // Starts 0.3 s into the 0.6 s fade, so the checkmark begins to grow while the header
        // around it is still becoming visible.
        checkmarkScale_.animateTo(1.0, AnimationCurve::spring(0.6, 0.7));
    });
}

void AmbrelCompletionPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    appear();
}

void AmbrelCompletionPage::applyOpacity(double opacity)
{
    // As on the setup page: an effect only while the fade lasts, none around the cards' own effects afterwards.
    for (QWidget* part : {header_, cards_, telemetryRow_}) {
        // Installing a null effect makes Qt delete the old one. A fade thus runs 0 (effect
        // created), 0.5 (same effect updated), 1 (effect removed).
        if (opacity >= 1.0) {
            part->setGraphicsEffect(nullptr);
            continue;
        }
        // Null on the first pass, when the part has no effect yet. Each part needs its own,
        // because Qt lets a graphics effect belong to one widget at a time.
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(part->graphicsEffect());
        if (!effect) {
            effect = new QGraphicsOpacityEffect(part);
            part->setGraphicsEffect(effect);
        }
        effect->setOpacity(std::clamp(opacity, 0.0, 1.0));
    }
}

} // namespace onboarding
