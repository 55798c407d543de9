/*
 * Draws one clickable sidebar row from its page, its selected and dimmed flags and the colour
 * scheme in effect. The setters store a flag and ask for a repaint; painting then goes straight to
 * the widget or, for a dimmed row, through an off-screen image that is turned grey and blended in.
 * The row's colours come from sidebarRowStyle. Measuring and drawing share the padding constants
 * and the title font, so the hint and the layout change together.
 */
#include "ui/settings/SettingsSidebarItem.h"

#include "ui/kit/ColorScheme.h"
#include "ui/kit/ShapePath.h"
#include "ui/kit/SystemFont.h"
#include "ui/kit/VisualEffectView.h"
#include "ui/settings/SettingsPageBadge.h"
#include "ui/settings/SettingsWindowRules.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

using namespace kit;

namespace settings {

namespace {

constexpr int kHorizontalPadding = 12;
constexpr int kVerticalPadding = 8;
constexpr int kSpacing = 12;
constexpr qreal kCornerRadius = 10;

// The widget's own font is not set, so both measuring and drawing must use this one.
QFont titleFont()
{
    return systemFont(14, FontWeight::medium);
}

// Greyscale keeping alpha, as a view's .grayscale(1) does.
void desaturate(QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            // Premultiplied components stay consistent: the grey is a weighted sum of them.
            const int grey = (qRed(p) * 299 + qGreen(p) * 587 + qBlue(p) * 114) / 1000;
            // The weights add up to 1000, so the grey is at most the largest component and stays
            // within alpha, as a premultiplied pixel requires: red 128 at alpha 128 becomes 38 in
            // all three.
            line[x] = qRgba(grey, grey, grey, qAlpha(p));
        }
    }
}

} // namespace

// The title is looked up once, so an existing row keeps its text if the language changes later.
SettingsSidebarItem::SettingsSidebarItem(SettingsPage page, QWidget* parent)
    : QAbstractButton(parent), page_(page), title_(localizedTitle(page))
{
    // Built from the raw value and not the title, so the row can be found by the same name in
    // every language.
    setObjectName(QStringLiteral("settingsSidebarItem-") + rawValue(page));
    setText(title_);
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SettingsSidebarItem::setSelected(bool selected)
{
    if (selected_ == selected) return;
    selected_ = selected;
    update();
}

void SettingsSidebarItem::setDimmed(bool dimmed)
{
    if (dimmed_ == dimmed) return;
    dimmed_ = dimmed;
    update();
}

QSize SettingsSidebarItem::sizeHint() const
{
    const QFontMetrics metrics(titleFont());
    // With a font line lower than the 28 of the badge, the row is 28 + 2 × 8 = 44 high.
    const int height = std::max(static_cast<int>(kSettingsPageBadgeSide), metrics.height()) + 2 * kVerticalPadding;
    const int width = 2 * kHorizontalPadding + static_cast<int>(kSettingsPageBadgeSide) + kSpacing +
                      metrics.horizontalAdvance(title_);
    return {width, height};
}

void SettingsSidebarItem::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!dimmed_) {
        paintRow(painter);
        return;
    }
    const qreal ratio = devicePixelRatioF();
    // Allocated in device pixels and then given the ratio, so paintRow can keep its logical
    // coordinates: a 200 × 44 row at ratio 2 uses 400 × 88 pixels.
    QImage image(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    // A new QImage holds undefined pixels, and the row does not cover all of them.
    image.fill(Qt::transparent);
    {
        // The enclosing block ends this painter before desaturate edits the pixels it was drawing
        // on.
        QPainter offscreen(&image);
        paintRow(offscreen);
    }
    desaturate(image);
    // The opacity applies to the finished picture at once; set on each layer instead, the badge's
    // gradient would show through its symbol.
    painter.setOpacity(kDimmedSidebarRowOpacity);
    painter.drawImage(QPointF(0, 0), image);
}

void SettingsSidebarItem::paintRow(QPainter& painter) const
{
    const ColorScheme scheme = colorSchemeOf(this);
    const SidebarRowStyle style = sidebarRowStyle(selected_, scheme);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect());
    const QPainterPath shape = continuousRoundedRect(bounds, kCornerRadius);
    if (style.materialBackground) {
        painter.save();
        painter.setOpacity(0.7);
        paintMaterial(painter, shape, VisualEffectMaterial::ultraThin, VisualEffectBlendingMode::withinWindow, scheme);
        painter.restore();
        // Filled after the restore, so the tint keeps its own alpha and is not weakened by the
        // material's 0.7.
        painter.fillPath(shape, style.tint);
    }
    if (style.borderTop.alpha() > 0 || style.borderBottom.alpha() > 0) {
        QLinearGradient border(bounds.topLeft(), bounds.bottomLeft());
        border.setColorAt(0, style.borderTop);
        border.setColorAt(1, style.borderBottom);
        painter.setPen(QPen(QBrush(border), 1));
        painter.setBrush(Qt::NoBrush);
        // Inset by half the pen's width so the whole stroke lies inside the row; the radius
        // shrinks by the same amount to stay parallel to the edge.
        painter.drawPath(continuousRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius - 0.5));
    }
    const QRectF badge(kHorizontalPadding, (height() - kSettingsPageBadgeSide) / 2, kSettingsPageBadgeSide,
                       kSettingsPageBadgeSide);
    paintSettingsPageBadge(painter, badge, page_);
    painter.setFont(titleFont());
    painter.setPen(style.title);
    // In a row 200 wide the badge ends at 40, so the text starts at 52 and has 200 − 40 − 12 − 12
    // = 136; a longer title is elided.
    const QRectF text(badge.right() + kSpacing, 0, width() - badge.right() - kSpacing - kHorizontalPadding, height());
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                     painter.fontMetrics().elidedText(title_, Qt::ElideRight, static_cast<int>(text.width())));
}

} // namespace settings
