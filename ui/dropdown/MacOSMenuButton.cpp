/*
 * Lays out and paints a menu-style row whose height depends on its width, because a subtitle too
 * wide for its column wraps. The size hints and the frame functions go through the same chain:
 * textColumnWidth gives the column, subtitleHeight and textBlockHeight measure the text in it, and
 * rowHeight adds the padding. Changing a gap or font in one place only would make the height asked
 * for differ from the one painted. The contents are set at construction, and a click runs the
 * stored callback.
 */
#include "ui/dropdown/MacOSMenuButton.h"

#include "ui/kit/SymbolProvider.h"
#include "ui/kit/SystemFont.h"

#include <QtCore/QEvent>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

using namespace kit;

namespace dropdown {

namespace {

constexpr double kIconPointSize = 14;
constexpr double kTitlePointSize = 13;
constexpr double kSubtitlePointSize = 11;
constexpr double kChevronPointSize = 11;

QFont titleFont()
{
    return systemFont(kTitlePointSize, FontWeight::medium);
}
QFont subtitleFont()
{
    return systemFont(kSubtitlePointSize);
}
// Built on first use and kept for the program's life, so the returned reference stays valid.
const SymbolName& chevronSymbol()
{
    static const SymbolName name = "chevron.right"_sym;
    return name;
}

} // namespace

// The light appearance fades the label colour itself for the subtitle and chevron; otherwise the
// subtitle takes the system's secondary label and the chevron a fainter shade of it.
MacOSMenuButtonColors macOSMenuButtonColors(ColorScheme scheme)
{
    const QColor primary = systemColor(SystemColor::label, scheme);
    const QColor secondary = systemColor(SystemColor::secondaryLabel, scheme);
    if (scheme == ColorScheme::light) return {primary, withOpacity(primary, 0.65), withOpacity(primary, 0.5)};
    return {primary, secondary, withOpacity(secondary, 0.6)};
}

MacOSMenuButton::MacOSMenuButton(SymbolName icon, QString title, std::optional<QString> subtitle,
                                 DynamicColor iconColor, bool showChevron, std::function<void()> action,
                                 QWidget* parent)
    : QAbstractButton(parent), icon_(std::move(icon)), title_(std::move(title)), subtitle_(std::move(subtitle)),
      iconColor_(iconColor), showChevron_(showChevron), action_(std::move(action))
{
    // Reads the member because the `title` parameter has been moved from by now. Painting uses
    // title_ as well, not text().
    setText(title_);
    // A plain menu row: the panel's own key handler owns the keyboard.
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover, false);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // Calling an empty std::function would throw, hence the test.
        if (action_) action_();
    });
}

// What remains between the icon's gap and the trailing parts. For a row 300 wide the column starts
// at 42; without a chevron it ends at 276 and is 234 wide, and with one 8 wide it ends at 256 and
// is 214 wide.
qreal MacOSMenuButton::textColumnWidth(qreal rowWidth) const
{
    const qreal left = kHorizontalPadding + kIconFrame + kSpacing;
    const qreal right = showChevron_ ? rowWidth - kHorizontalPadding - chevronSize().width() - 2 * kSpacing
                                     : rowWidth - kHorizontalPadding - kSpacing;
    return std::max<qreal>(0, right - left);
}

// Counts one line when the text fits or the column has no width, so a row squeezed to nothing does
// not ask for a huge height. Otherwise the text is wrapped in a rectangle 1e6 high, in effect
// unlimited, with the same word wrap that paintEvent uses.
qreal MacOSMenuButton::subtitleHeight(qreal columnWidth) const
{
    const QFontMetricsF metrics(subtitleFont());
    if (!subtitle_ || columnWidth <= 0 || metrics.horizontalAdvance(*subtitle_) <= columnWidth) return metrics.height();
    return metrics.boundingRect(QRectF(0, 0, columnWidth, 1e6), Qt::AlignLeft | Qt::TextWordWrap, *subtitle_).height();
}

// A 16-point title over two 14-point subtitle lines gives 16 + 1 + 28 = 45.
qreal MacOSMenuButton::textBlockHeight(qreal rowWidth) const
{
    qreal height = QFontMetricsF(titleFont()).height();
    if (subtitle_) height += kTextSpacing + subtitleHeight(textColumnWidth(rowWidth));
    return height;
}

// The tallest part sets the height, so the icon's 18 points are the least content. A text block of
// 45 that is the tallest part makes the row 45 + 20 = 65.
qreal MacOSMenuButton::rowHeight(qreal textBlock) const
{
    const qreal content = std::max<qreal>({kIconFrame, textBlock, showChevron_ ? chevronSize().height() : 0});
    return std::ceil(content + 2 * kVerticalPadding);
}

QSizeF MacOSMenuButton::chevronSize() const
{
    return SymbolProvider::shared().naturalSize(chevronSymbol(), {kChevronPointSize, FontWeight::medium});
}

// Takes the width at which no text needs to wrap. Passing it through textColumnWidth gives back
// the text width, so the height is that of a one-line subtitle.
QSize MacOSMenuButton::sizeHint() const
{
    qreal textWidth = QFontMetricsF(titleFont()).horizontalAdvance(title_);
    if (subtitle_) textWidth = std::max(textWidth, QFontMetricsF(subtitleFont()).horizontalAdvance(*subtitle_));
    // The flexible space between the text and the chevron has no minimum, but the stack's spacing sits on both of
    // its sides.
    qreal width = kHorizontalPadding + kIconFrame + kSpacing + textWidth + kSpacing + kHorizontalPadding;
    if (showChevron_) width += kSpacing + chevronSize().width();
    return {static_cast<int>(std::ceil(width)), static_cast<int>(rowHeight(textBlockHeight(std::ceil(width))))};
}

// Without a subtitle the height is the same at every width, so the layout need not ask.
bool MacOSMenuButton::hasHeightForWidth() const
{
    return subtitle_.has_value();
}

int MacOSMenuButton::heightForWidth(int width) const
{
    return static_cast<int>(rowHeight(textBlockHeight(width)));
}

// Only the icon and side padding are guaranteed, 42 points; the text column is empty there.
QSize MacOSMenuButton::minimumSizeHint() const
{
    return {kHorizontalPadding * 2 + kIconFrame, sizeHint().height()};
}

QRectF MacOSMenuButton::iconFrame() const
{
    return {static_cast<qreal>(kHorizontalPadding), (height() - kIconFrame) / 2.0, static_cast<qreal>(kIconFrame),
            static_cast<qreal>(kIconFrame)};
}

std::optional<QRectF> MacOSMenuButton::chevronFrame() const
{
    if (!showChevron_) return std::nullopt;
    const QSizeF size = chevronSize();
    return QRectF(width() - kHorizontalPadding - size.width(), (height() - size.height()) / 2.0, size.width(),
                  size.height());
}

// Title and subtitle are centred as one block: in a row 65 high, a block of 45 starts at 10.
QRectF MacOSMenuButton::titleFrame() const
{
    const qreal left = iconFrame().right() + kSpacing;
    const qreal top = (height() - textBlockHeight(width())) / 2.0;
    return {left, top, textColumnWidth(width()), QFontMetricsF(titleFont()).height()};
}

// Hangs below the title and reuses its width, so the wrapping measured here is the wrapping
// painted.
std::optional<QRectF> MacOSMenuButton::subtitleFrame() const
{
    if (!subtitle_) return std::nullopt;
    const QRectF title = titleFrame();
    return QRectF(title.left(), title.bottom() + kTextSpacing, title.width(), subtitleHeight(title.width()));
}

void MacOSMenuButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const ColorScheme scheme = colorSchemeOf(this);
    const MacOSMenuButtonColors colors = macOSMenuButtonColors(scheme);

    SymbolProvider::shared().paint(painter, iconFrame(), icon_,
                                   {kIconPointSize, FontWeight::medium, iconColor_.resolve(scheme)});

    // Cuts the text with an ellipsis at the frame's width, as the title never wraps.
    const auto drawLine = [&painter](const QRectF& frame, const QFont& font, const QColor& color, const QString& text) {
        painter.setFont(font);
        painter.setPen(color);
        const QString shown = QFontMetricsF(font).elidedText(text, Qt::ElideRight, frame.width());
        painter.drawText(frame, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    };
    drawLine(titleFrame(), titleFont(), colors.title, title_);
    if (const auto frame = subtitleFrame()) {
        // Not elided, since the frame is already as high as the wrapped text. The font has to be
        // the one subtitleHeight measured with.
        painter.setFont(subtitleFont());
        painter.setPen(colors.subtitle);
        painter.drawText(*frame, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, *subtitle_);
    }

    if (const auto frame = chevronFrame())
        SymbolProvider::shared().paint(painter, *frame, chevronSymbol(),
                                       {kChevronPointSize, FontWeight::medium, colors.chevron});
}

void MacOSMenuButton::changeEvent(QEvent* event)
{
    // The window's pinned appearance arrives as a palette change.
    if (event->type() == QEvent::PaletteChange) update();
    QAbstractButton::changeEvent(event);
}

} // namespace dropdown
