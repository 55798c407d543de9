/*
 * Assembles a titled settings section: a header line with icon, title and optional trailing
 * widget, above a card that holds the caller's content. Both widgets handed in are reparented into
 * the section, which then owns them through Qt's parent chain. The card's background is painted by
 * a free function, so another widget can draw the same surface from its own paint event.
 */
#include "ui/settings/SettingsCardSection.h"

#include "foundation/Localized.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/SettingsContainerRules.h"
#include "ui/kit/SettingsIcon.h"
#include "ui/kit/ShapeEffects.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

using namespace kit;
using namespace foundation;

namespace settings {

namespace {

using namespace settings_layout;

// The card behind the rows.
class CardSurface final : public QWidget {
public:
    explicit CardSurface(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TranslucentBackground); }

protected:
    void paintEvent(QPaintEvent*) override { paintSettingsCard(*this); }
};

} // namespace

// Call this only from the card's own paint event, as Qt does not let a painter work on a widget
// outside it. The scheme is looked up on each call, so colours follow the card's current
// appearance.
void paintSettingsCard(QWidget& card)
{
    QPainter painter(&card);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = colorSchemeOf(&card);
    // Leave a pixel below for the shadow that falls 1 pt downwards.
    const QRectF shape = QRectF(card.rect()).adjusted(0.5, 0.5, -0.5, -1.5);
    // For a card 100 wide and 51 high the shape spans x 0.5 to 99.5 and y 0.5 to 49.5. The
    // half-point inset leaves room for the outer half of a 1 pt stroke, which would otherwise be
    // cut off at the widget's edge.
    QPainterPath path;
    path.addRoundedRect(shape, kCardCornerRadius, kCardCornerRadius);
    // Shadow, fill and stroke go in this order: the fill then covers the shadow's inner part and
    // the outline stays on top of both.
    paintShadow(painter, path, {withOpacity(Qt::black, kCardShadowOpacity), 1, QPointF(0, 1)});
    painter.fillPath(path, withOpacity(systemColor(SystemColor::controlBackground, scheme), kCardFillOpacity));
    strokeRoundedRect(painter, shape, kCardCornerRadius,
                      withOpacity(systemColor(SystemColor::secondaryLabel, scheme), kCardStrokeOpacity),
                      kCardStrokeWidth);
}

// The title is copied into titleKey_, not moved, because the body still needs fields.title for the
// label. The member keeps the key as given, while the label shows its localized text.
SettingsCardSection::SettingsCardSection(Fields fields, QWidget* parent)
    : QWidget(parent), titleKey_(fields.title), content_(fields.content), headerTrailing_(fields.headerTrailing)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kSectionSpacing);

    header_ = new QWidget(this);
    header_->setObjectName(QStringLiteral("cardHeader"));
    auto* headerLine = new QHBoxLayout(header_);
    headerLine->setContentsMargins(kHeaderSideInset, 0, kHeaderSideInset, 0);
    headerLine->setSpacing(kHeaderSpacing);
    icon_ = new SettingsIcon(fields.icon, fields.iconColor, fields.customAsset, cardHeaderIconLook(fields.customAsset),
                             false, header_);
    headerLine->addWidget(icon_, 0, Qt::AlignVCenter);
    titleLabel_ = new QLabel(localized(fields.title, "Settings card title"), header_);
    titleLabel_->setObjectName(QStringLiteral("cardTitle"));
    titleLabel_->setFont(systemFont(17, FontWeight::semibold));
    headerLine->addWidget(titleLabel_, 0, Qt::AlignVCenter);
    if (headerTrailing_) {
        // The stretch pushes the trailing widget to the right edge. It can shrink to nothing in a
        // narrow window, so the fixed spacing after it is what keeps the title and the widget
        // apart.
        headerLine->addStretch(1);
        headerLine->addSpacing(kHeaderTrailingMinGap);
        headerTrailing_->setParent(header_);
        headerLine->addWidget(headerTrailing_, 0, Qt::AlignVCenter);
    } else {
        // Takes up the spare width, so the icon and title stay at the left.
        headerLine->addStretch(1);
    }
    column->addWidget(header_);

    card_ = new CardSurface(this);
    card_->setObjectName(QStringLiteral("card"));
    auto* rows = new QVBoxLayout(card_);
    rows->setContentsMargins(0, 0, 0, 1); // the shadow's pixel
    rows->setSpacing(0);
    // Null content is allowed and leaves a card with no rows, only the bottom margin.
    if (content_) {
        content_->setParent(card_);
        rows->addWidget(content_);
    }
    column->addWidget(card_);
}

// Shorthand for the plain case: no custom icon asset and nothing trailing in the header. Fields is
// filled by position, so its members' order matters here.
SettingsCardSection::SettingsCardSection(const QString& title, SymbolName icon, QColor iconColor, QWidget* content,
                                         QWidget* parent)
    : SettingsCardSection(Fields{title, std::move(icon), std::move(iconColor), std::nullopt, content, nullptr}, parent)
{
}

} // namespace settings
