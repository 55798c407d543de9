/*
 * Paints one row of the charger history by hand: an icon, a title with an optional badge over a
 * subtitle, a bar and a watts value. The row has no child widgets, so its size hints and
 * paintEvent share the constants and fonts below and have to be changed together. Texts and bar
 * width are derived from the stored inputs during painting, and colours are looked up for the
 * current colour scheme each time. Space is handed out from both edges inwards, and the text
 * column takes what remains.
 */
#include "ui/power/ChargerHistoryRow.h"

#include "foundation/Localized.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/ShapePath.h"
#include "ui/kit/SymbolProvider.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

using namespace kit;
using namespace foundation;

namespace powerui {

namespace {

constexpr qreal kVerticalInset = 8;
constexpr qreal kSpacing = 12;
constexpr qreal kIconWidth = 16;
constexpr qreal kTextSpacing = 2;
constexpr qreal kBadgeSpacing = 6;
constexpr qreal kWattsWidth = 52;

QFont titleFont()
{
    return systemFont(12, FontWeight::semibold);
}
QFont badgeFont()
{
    return systemFont(9, FontWeight::bold);
}
QFont subtitleFont()
{
    return systemFont(10.5);
}
QFont wattsFont()
{
    return systemFont(12, FontWeight::semibold, FontDesign::rounded);
}

// Used for the row's height and again to centre the text block, so the two lines keep the vertical
// inset when the row has its hinted height.
qreal textHeight()
{
    return QFontMetricsF(titleFont()).height() + kTextSpacing + QFontMetricsF(subtitleFont()).height();
}

} // namespace

ChargerHistoryRow::ChargerHistoryRow(const ChargerHistoryRowInputs& inputs, const QDateTime& now, QWidget* parent)
    : QWidget(parent), inputs_(inputs), now_(now)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Follows the same isWeak() as wattsColor, so bar and number turn orange together; otherwise the
// bar is green and the number has the normal label colour.
QColor ChargerHistoryRow::barFillColor() const
{
    return systemColor(isWeak() ? SystemColor::orange : SystemColor::green, colorSchemeOf(this));
}

QColor ChargerHistoryRow::wattsColor() const
{
    return systemColor(isWeak() ? SystemColor::orange : SystemColor::label, colorSchemeOf(this));
}

QSize ChargerHistoryRow::sizeHint() const
{
    // The height is rounded up so that fractional font metrics cannot cut off the last pixel row.
    // The width is just a starting point, as the size policy lets the row grow sideways.
    return QSize(380, static_cast<int>(std::ceil(2 * kVerticalInset + textHeight())));
}

QSize ChargerHistoryRow::minimumSizeHint() const
{
    // The three gaps lie between icon, text, bar and watts, and the last 60 is what the text
    // column keeps at this width. Without the bar the sum is 164; taking off the icon, the watts
    // column and the gaps leaves exactly those 60.
    const qreal fixed = kIconWidth + ChargerHistoryRowRules::kBarWidth + kWattsWidth + 3 * kSpacing + 60;
    return QSize(static_cast<int>(fixed), sizeHint().height());
}

void ChargerHistoryRow::paintEvent(QPaintEvent*)
{
    using namespace ChargerHistoryRowRules;
    const ColorScheme scheme = colorSchemeOf(this);
    const QColor primary = systemColor(SystemColor::label, scheme);
    const QColor secondary = systemColor(SystemColor::secondaryLabel, scheme);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const qreal midY = height() / 2.0;

    qreal x = 0;
    SymbolProvider::shared().paint(painter, QRectF(x, 0, kIconWidth, height()),
                                   SymbolName::fromString(iconName(inputs_)),
                                   SymbolStyle{12, FontWeight::medium, secondary});
    x += kIconWidth + kSpacing;

    // Counted from the right edge, so bars line up across rows of equal width whatever their
    // texts. At width 380 the bar starts at 316 minus its own width, and the text gets 276 minus
    // that width.
    const qreal barLeft = width() - kWattsWidth - kSpacing - kBarWidth;
    // A row narrower than its fixed columns would give a negative width here; zero makes the texts
    // elide instead.
    const qreal textWidth = std::max<qreal>(0, barLeft - kSpacing - x);
    const QFont title = titleFont();
    const QFont subtitleF = subtitleFont();
    const QFontMetricsF titleMetrics(title);
    const QFontMetricsF subtitleMetrics(subtitleF);
    const qreal top = midY - textHeight() / 2;

    QString badge;
    qreal badgeWidth = 0;
    const QFont badgeF = badgeFont();
    // The badge is measured before the title is drawn, because the title has to give up room for
    // it. An empty badge string stands for no badge in the steps below.
    if (inputs_.isCurrent) {
        badge = localized(QStringLiteral("Now"), "Charger Check: badge on the charger that is plugged in right now")
                    .toUpper();
        badgeWidth = QFontMetricsF(badgeF).horizontalAdvance(badge);
    }
    // The title shrinks so that the badge stays inside the column: with 200 of text width and a
    // badge 24 wide, the title may use 170.
    const QString shownTitle =
        titleMetrics.elidedText(displayTitle(), Qt::ElideRight,
                                std::max<qreal>(0, textWidth - (badge.isEmpty() ? 0 : badgeWidth + kBadgeSpacing)));
    painter.setFont(title);
    painter.setPen(primary);
    const qreal titleBaseline = top + titleMetrics.ascent();
    painter.drawText(QPointF(x, titleBaseline), shownTitle);
    if (!badge.isEmpty()) {
        const QFontMetricsF badgeMetrics(badgeF);
        painter.setFont(badgeF);
        painter.setPen(systemColor(SystemColor::green, scheme));
        // Centred on the title line, as a row with centred items places it.
        const qreal badgeBaseline = top + (titleMetrics.height() + badgeMetrics.ascent() - badgeMetrics.descent()) / 2;
        // Placed after the elided title's real width, so the badge sits right behind short titles
        // instead of at the column's end.
        painter.drawText(QPointF(x + titleMetrics.horizontalAdvance(shownTitle) + kBadgeSpacing, badgeBaseline), badge);
    }
    painter.setFont(subtitleF);
    painter.setPen(secondary);
    painter.drawText(QPointF(x, top + titleMetrics.height() + kTextSpacing + subtitleMetrics.ascent()),
                     subtitleMetrics.elidedText(subtitle(), Qt::ElideRight, textWidth));

    const QRectF track(barLeft, midY - kBarHeight / 2, kBarWidth, kBarHeight);
    painter.fillPath(capsulePath(track), withOpacity(primary, 0.08));
    // The filled part starts at the track's left edge and is painted over the faint track, which
    // stays visible as the unfilled rest.
    const QRectF fill(track.left(), track.top(), barFillWidth(inputs_, track.width()), track.height());
    painter.fillPath(capsulePath(fill), barFillColor());

    const QFont watts = wattsFont();
    const QFontMetricsF wattsMetrics(watts);
    const QString wattsValue = ChargerHistoryRowRules::wattsText(inputs_);
    painter.setPen(wattsColor());
    drawMonospacedDigits(painter,
                         QPointF(width() - monospacedDigitsWidth(watts, wattsValue),
                                 midY + (wattsMetrics.ascent() - wattsMetrics.descent()) / 2),
                         watts, wattsValue);
}

} // namespace powerui
