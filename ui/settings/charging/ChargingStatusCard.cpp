/*
 * Draws the helper and charging state in two forms, a tinted strip and a framed banner with
 * buttons. Both constructors take one StatusInputs snapshot from the service and derive the state,
 * colour, symbol and texts from it, so these agree with each other. Nothing here listens to the
 * service, so a widget keeps showing the state it was built with until it is replaced. The banner
 * also stores its action at that time and passes it to performBannerAction() on a click.
 */
#include "ui/settings/charging/ChargingStatusCard.h"

#include "charging/ChargingService.h"
#include "foundation/Localized.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/PushButton.h"
#include "ui/kit/RowTextColumn.h"
#include "ui/kit/ShapePath.h"
#include "ui/kit/SymbolProvider.h"
#include "ui/kit/SystemFont.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

using namespace charging;
using namespace kit;
using namespace foundation;

namespace chargingpage {

namespace {

// The state's symbol in the standard gradient of its colour, centred on a rounded square of that colour at low
// opacity.
class StateBadge final : public QWidget {
public:
    // Sizes for one badge: the symbol's point size, the side of the square, its corner radius and
    // the opacity of its fill. The card uses 13, 24, 6 and 0.18, the banner 18, 30, 8 and 0.15.
    struct Look {
        double pointSize;
        int side;
        double radius;
        double fillOpacity;
    };

    StateBadge(SymbolName symbol, SystemColor color, Look look, QWidget* parent)
        : QWidget(parent), symbol_(std::move(symbol)), color_(color), look_(look)
    {
        setFixedSize(look.side, look.side);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The tint is looked up at paint time, not stored, so a repaint after a switch between
        // light and dark uses the right shade.
        const QColor tint = systemColor(color_, colorSchemeOf(this));
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(continuousRoundedRect(QRectF(rect()), look_.radius), withOpacity(tint, look_.fillOpacity));

        // The gradient spans the symbol's own box, not the badge.
        const SymbolStyle style{look_.pointSize, FontWeight::semibold, tint};
        // Measured with the same style that is painted below; a different size or weight would put
        // the symbol off centre.
        const QSizeF size = SymbolProvider::shared().naturalSize(symbol_, style);
        // Half of the spare room goes on either side: a symbol 16 wide in a badge of 24 starts at
        // (24 - 16) / 2 = 4. A symbol larger than the badge gets a negative offset and stays
        // centred.
        const QRectF box(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
        SymbolProvider::shared().paintGradient(painter, box, symbol_, style);
    }

private:
    SymbolName symbol_;
    SystemColor color_;
    Look look_;
};

// A line of `texts`; with `wraps` it keeps its natural height, wrapping onto as many lines as the width needs.
QLabel* addLabel(RowTextColumn* texts, const QString& text, const QFont& font, SystemColor color, bool wraps)
{
    QLabel* label = systemColorLabel(text, font, color, texts);
    texts->addText(label, wraps);
    return label;
}

} // namespace

// The service is read here and not kept; after construction the card needs just state_ and color_.
ChargingStatusCard::ChargingStatusCard(const ChargingService& service, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("chargingStatusCard"));
    const StatusInputs inputs = statusInputs(service);
    state_ = chargingState(inputs);
    color_ = statusColor(inputs);

    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(16, 12, 16, 12);
    line->setSpacing(12);
    // Aligned to the top so that the badge stays beside the title when the subtitle wraps onto
    // more lines.
    line->addWidget(new StateBadge(statusIcon(inputs), color_, {13, 24, 6, 0.18}, this), 0, Qt::AlignTop);

    auto* texts = new RowTextColumn(2, this);
    title_ = addLabel(texts, statusTitle(inputs), systemFont(13, FontWeight::semibold), SystemColor::label, false);
    title_->setObjectName(QStringLiteral("statusTitle"));
    subtitle_ = addLabel(texts, statusSubtitle(inputs), systemFont(11.5), SystemColor::secondaryLabel, true);
    subtitle_->setObjectName(QStringLiteral("statusSubtitle"));
    texts->placeIn(line, Qt::AlignTop);
    line->addSpacing(8);
}

// Paints the background alone; the badge and labels are child widgets and draw themselves on top.
void ChargingStatusCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor tint = systemColor(color_, colorSchemeOf(this));
    // The radius of 12 applies to the two bottom corners. The top ones stay square, where the
    // strip meets the content above it.
    painter.fillPath(roundedCornersPath(QRectF(rect()), 12, RectCorner::bottomLeft | RectCorner::bottomRight),
                     withOpacity(tint, 0.07));
}

// Unlike the card, the banner keeps the service, because its buttons call it later. The service
// must therefore outlive the banner.
HelperBanner::HelperBanner(ChargingService& service, QWidget* parent) : QWidget(parent), service_(service)
{
    setObjectName(QStringLiteral("helperBanner"));
    const StatusInputs inputs = statusInputs(service);
    state_ = chargingState(inputs);
    // Taken from the same snapshot as the button title below, so the press does what the label
    // says even if the service has moved on since.
    action_ = bannerAction(inputs);
    color_ = statusColor(inputs);

    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(16, 16, 16, 16);
    line->setSpacing(14);
    line->addWidget(new StateBadge(statusIcon(inputs), color_, {18, 30, 8, 0.15}, this), 0, Qt::AlignTop);

    auto* texts = new RowTextColumn(5, this);
    title_ = addLabel(texts, statusTitle(inputs), systemFont(14, FontWeight::semibold), SystemColor::label, false);
    title_->setObjectName(QStringLiteral("statusTitle"));
    subtitle_ = addLabel(texts, statusSubtitle(inputs), systemFont(12), SystemColor::secondaryLabel, true);
    subtitle_->setObjectName(QStringLiteral("statusSubtitle"));

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 3, 0, 0);
    buttons->setSpacing(8);
    // The title is already localized; it is shown as it comes.
    // The bordered-prominent style, filled with the state colour; the neutral state's secondary label colour would
    // read as a disabled button, so it keeps the accent.
    actionButton_ =
        new PushButton(bannerActionTitle(inputs), PushButton::Style::borderedProminent, ControlSize::small, this);
    actionButton_->setObjectName(QStringLiteral("bannerAction"));
    if (color_ != SystemColor::secondaryLabel) actionButton_->setTint(color_);
    recheckButton_ =
        new PushButton(localized(QStringLiteral("Recheck"), ""), PushButton::Style::bordered, ControlSize::small, this);
    recheckButton_->setObjectName(QStringLiteral("recheck"));
    buttons->addWidget(actionButton_, 0, Qt::AlignVCenter);
    buttons->addWidget(recheckButton_, 0, Qt::AlignVCenter);
    buttons->addStretch(1);
    texts->addLine(buttons);
    texts->placeIn(line, Qt::AlignTop);

    // Reads action_ when clicked, but the value dates from construction. The banner is the
    // receiver, so the connection ends with it.
    connect(actionButton_, &PushButton::clicked, this, [this] { performBannerAction(action_, service_); });
    connect(recheckButton_, &PushButton::clicked, this,
            [this] { service_.helperHealth().probeHelperAgain(QStringLiteral("user-recheck"), true); });
}

void HelperBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor tint = systemColor(color_, colorSchemeOf(this));
    // The 1 wide outline is centred on the path and reaches 0.5 to either side. Drawing the path
    // half a unit inside the widget keeps the outer half from being clipped.
    const QPainterPath path = continuousRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12);
    painter.fillPath(path, withOpacity(tint, 0.10));
    painter.strokePath(path, QPen(withOpacity(tint, 0.35), 1));
}

// Each action maps to one call and nothing is returned. The outcome reaches the user through the
// service's state, not from here.
void performBannerAction(BannerAction action, ChargingService& service)
{
    switch (action) {
    case BannerAction::reinstallHelper:
        service.helperHealth().reinstallHelper();
        return;
    case BannerAction::openLoginItemsSettings:
        service.openLoginItemsSettings();
        return;
    // A retry and a first setup are the same operation, registering the helper; they differ in the
    // button's title alone.
    case BannerAction::tryAgain:
    case BannerAction::setUpHelper:
        service.registerHelper();
        return;
    }
}

} // namespace chargingpage
