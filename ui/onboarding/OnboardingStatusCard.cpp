/*
 * Shows the battery header and, beneath it, the alert that would come next for the current battery
 * state. The constructor builds the widgets once; afterwards refresh rewrites the caption, dot and
 * line. Battery changes, language changes and setAlerts all lead to refresh, which asks
 * nextLikelyAlert, and that passes the live battery values and the card's own alert list to the
 * rule in OnboardingRules. The list is a copy, so edits made elsewhere show only after setAlerts.
 */
#include "ui/onboarding/OnboardingStatusCard.h"

#include "battery/BatteryService.h"
#include "foundation/LocalizationManager.h"
#include "foundation/Localized.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"
#include "ui/onboarding/CompletionCard.h"
#include "ui/onboarding/ModernBatteryStatusHeaderView.h"
#include "ui/onboarding/OnboardingRules.h"
#include "ui/settings/alerts/AlertCardRules.h"

#include <QtGui/QPainter>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

using namespace alertspage;
using namespace kit;
using namespace charging;
using namespace foundation;
using namespace battery;

namespace onboarding {

namespace {

// The coloured dot in front of the alert line. It has no colour of its own until refresh sets one,
// and it is hidden while there is no alert.
class Dot final : public QWidget {
public:
    explicit Dot(QWidget* parent) : QWidget(parent) { setFixedSize(8, 8); }
    void setColor(QColor color)
    {
        color_ = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color_);
        painter.drawEllipse(QRectF(rect()));
    }

private:
    QColor color_;
};

// Takes the dark variant of the colour outright, so the text does not follow a light system
// appearance. The label's palette is copied, changed and set back, which leaves its other roles as
// they were.
void setTextColor(QLabel* label, SystemColor color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, dynamicColor(color).dark);
    label->setPalette(palette);
}

} // namespace

OnboardingStatusCard::OnboardingStatusCard(BatteryService& battery, const ChargingService* charging,
                                           const LocalizationManager* localization, std::vector<BatteryAlert> alerts,
                                           QWidget* parent)
    : QWidget(parent), battery_(battery), localization_(localization), alerts_(std::move(alerts))
{
    setObjectName(QStringLiteral("onboardingStatusCard"));
    // Created without a parent because the CompletionCard that receives it is made only after the
    // content is filled.
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    header_ = new ModernBatteryStatusHeaderView(battery_, charging, localization_, content);
    column->addWidget(header_);
    auto* divider = new QFrame(content);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: rgba(255,255,255,26);"));
    column->addWidget(divider);

    auto* section = new QVBoxLayout;
    section->setSpacing(6);
    caption_ = new QLabel(content);
    caption_->setFont(systemFont(10, FontWeight::semibold, FontDesign::rounded));
    setTextColor(caption_, SystemColor::secondaryLabel);
    section->addWidget(caption_);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    dot_ = new Dot(content);
    row->addWidget(dot_, 0, Qt::AlignVCenter);
    line_ = new QLabel(content);
    line_->setObjectName(QStringLiteral("nextLikelyAlertLine"));
    line_->setWordWrap(true);
    row->addWidget(line_, 1);
    section->addLayout(row);
    column->addLayout(section);
    // Takes up spare height below the alert line, so the header and the line stay together at the
    // top.
    column->addStretch(1);

    auto* card = new CompletionCard(content, std::nullopt, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card);

    // With this card as the receiver, Qt drops the connection when the card is destroyed.
    connect(&battery_, &BatteryService::changed, this, &OnboardingStatusCard::refresh);
    // Localization is optional; without it the texts are still fetched anew on each battery change
    // or setAlerts.
    if (localization_)
        connect(localization_, &LocalizationManager::languageChanged, this, &OnboardingStatusCard::refresh);
    // The caption and line are still empty here, and no signal need arrive before the card is
    // first shown.
    refresh();
}

void OnboardingStatusCard::setAlerts(std::vector<BatteryAlert> alerts)
{
    alerts_ = std::move(alerts);
    refresh();
}

std::optional<BatteryAlert> OnboardingStatusCard::nextLikelyAlert() const
{
    // The namespace is required: inside this method the plain name finds the member, which takes
    // no arguments. isCharging decides the direction, so charged thresholds are tried first while
    // it is true and low-battery ones otherwise.
    return onboarding::nextLikelyAlert(battery_.percent(), battery_.isCharging(), alerts_);
}

QString OnboardingStatusCard::alertLineText() const
{
    const auto alert = nextLikelyAlert();
    if (!alert)
        return localized(QStringLiteral("No upcoming alerts configured."),
                         "Onboarding status card: no alert would fire");
    const QString type = alert->type == AlertType::lowBattery
                             ? localized(QStringLiteral("Low Battery Alert"), "Alert type name")
                             : localized(QStringLiteral("Charged Alert"), "Alert type name");
    // The format's %lld takes the threshold, %% prints one percent sign and %@ takes the type. The
    // cast gives the argument the type %lld expects.
    return formatLocalized(
        localized(QStringLiteral("%lld%% %@"),
                  "Onboarding status card: an alert's threshold and type, e.g. '15% Low Battery Alert'"),
        {static_cast<long long>(alert->percentage), type});
}

void OnboardingStatusCard::refresh()
{
    caption_->setText(localized(QStringLiteral("NEXT LIKELY ALERT"), "Onboarding status card caption"));
    const auto alert = nextLikelyAlert();
    // The dot is hidden rather than recoloured when no alert is found, so its last colour does not
    // matter then.
    dot_->setVisible(alert.has_value());
    // dot_ is declared as a plain QWidget because Dot is local to this file; the constructor puts
    // nothing but a Dot there, which the cast relies on.
    if (alert) static_cast<Dot*>(dot_)->setColor(dynamicColor(alertSystemColor(alert->color)).dark);
    line_->setText(alertLineText());
    // The font is built anew each time, so the medium weight of an alert does not remain when the
    // line turns to the no-alert text.
    QFont font = textStyleFont(TextStyle::subheadline);
    if (alert) font.setWeight(QFont::Medium);
    line_->setFont(font);
    setTextColor(line_, alert ? SystemColor::label : SystemColor::secondaryLabel);
}

} // namespace onboarding
