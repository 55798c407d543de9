/*
 * Measures and paints one clickable row with two lines of text and a check symbol. The base button
 * handles the click, which runs the stored callback; after construction isSelected_ changes only
 * in setSelected, so the mark stays as it was until the owner answers. sizeHint() and paintEvent()
 * each work out the layout from the same fonts, spacing and padding, so a change to one has to be
 * made in the other.
 */
#include "ui/menubar/MenuBarIconSelectionRow.h"

#include "ui/kit/SymbolProvider.h"
#include "ui/kit/SystemColor.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include <cmath>

using namespace kit;

namespace menubar {

namespace {

constexpr double kNameSize = 14;
constexpr double kDescriptionSize = 11;
constexpr double kCheckSize = 18;
constexpr double kLineSpacing = 2;

SymbolName checkSymbol(bool selected)
{
    return selected ? "checkmark.circle.fill"_sym : "circle"_sym;
}

} // namespace

MenuBarIconSelectionRow::MenuBarIconSelectionRow(MenuBarIconType iconType, bool isSelected, bool isLast,
                                                 std::function<void()> onSelect, QWidget* parent)
    : QAbstractButton(parent), iconType_(iconType), isSelected_(isSelected), isLast_(isLast),
      onSelect_(std::move(onSelect))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The base class does not draw this text, as paintEvent is overridden, but Qt's accessibility
    // support can use it as the button's name.
    setText(displayName(iconType_));
    connect(this, &QAbstractButton::clicked, this, [this] {
        // The callback may be empty; calling an empty std::function would throw.
        if (onSelect_) onSelect_();
    });
}

void MenuBarIconSelectionRow::setSelected(bool selected)
{
    if (selected == isSelected_) return;
    isSelected_ = selected;
    update();
}

QMargins MenuBarIconSelectionRow::padding() const
{
    // The order is left, top, right, bottom, so the last row is 10 shorter than the others.
    return {kHorizontalPadding, kVerticalPadding, kHorizontalPadding, isLast_ ? 0 : kVerticalPadding};
}

QSize MenuBarIconSelectionRow::sizeHint() const
{
    const QFontMetricsF name(systemFont(kNameSize, FontWeight::medium));
    const QFontMetricsF caption(systemFont(kDescriptionSize));
    const QSizeF check = SymbolProvider::shared().naturalSize(checkSymbol(isSelected_), {kCheckSize});
    const double texts = name.height() + kLineSpacing + caption.height();
    const QMargins p = padding();
    const double width =
        std::max(name.horizontalAdvance(displayName(iconType_)), caption.horizontalAdvance(description(iconType_))) +
        kSpacing + check.width() + p.left() + p.right();
    // The taller of the texts and the check sets the height. With line heights of 17 and 14 and a
    // check 18 high, the texts take 17 + 2 + 14 = 33, which makes a row of 53, or 43 for the last
    // one.
    return {static_cast<int>(std::ceil(width)),
            static_cast<int>(std::ceil(std::max(texts, check.height()))) + p.top() + p.bottom()};
}

QSize MenuBarIconSelectionRow::minimumSizeHint() const
{
    const QSize hint = sizeHint();
    // Leaves 80 for the texts, the gap and the check besides the side padding, 104 in all. Texts
    // that don't fit are elided when painted.
    return {padding().left() + padding().right() + 80, hint.height()};
}

void MenuBarIconSelectionRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = colorSchemeOf(this);
    // Centring below is within this padded area, not the widget: in a last row 43 high it spans 10
    // to 43, so its middle is at 26.5.
    const QRectF content = QRectF(rect()).marginsRemoved(QMarginsF(padding()));

    const SymbolName check = checkSymbol(isSelected_);
    const QColor checkColor = isSelected_ ? systemColor(SystemColor::green, scheme)
                                          : withOpacity(systemColor(SystemColor::secondaryLabel, scheme), 0.6);
    const SymbolStyle checkStyle{kCheckSize, FontWeight::regular, checkColor};
    const QSizeF checkSize = SymbolProvider::shared().naturalSize(check, checkStyle);
    // The check is placed first, against the right edge, because the texts get the width left over
    // beside it.
    const QRectF checkRect(content.right() - checkSize.width(), content.center().y() - checkSize.height() / 2,
                           checkSize.width(), checkSize.height());
    SymbolProvider::shared().paint(painter, checkRect, check, checkStyle);

    const QFont nameFont = systemFont(kNameSize, FontWeight::medium);
    const QFont captionFont = systemFont(kDescriptionSize);
    const QFontMetricsF name(nameFont);
    const QFontMetricsF caption(captionFont);
    // With content from 12 to 288 and a check 18 wide, the check starts at 270 and the texts get
    // 270 - 12 - 12 = 246. The floor of 0 keeps a very narrow row from yielding a negative width.
    const double textWidth = std::max(0.0, checkRect.left() - kSpacing - content.left());
    const double textsHeight = name.height() + kLineSpacing + caption.height();
    double y = content.center().y() - textsHeight / 2;
    painter.setFont(nameFont);
    painter.setPen(systemColor(SystemColor::label, scheme));
    painter.drawText(QRectF(content.left(), y, textWidth, name.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     name.elidedText(displayName(iconType_), Qt::ElideRight, textWidth));
    // This step has to match the sum in textsHeight, or the pair would no longer be centred.
    y += name.height() + kLineSpacing;
    painter.setFont(captionFont);
    painter.setPen(systemColor(SystemColor::secondaryLabel, scheme));
    painter.drawText(QRectF(content.left(), y, textWidth, caption.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     caption.elidedText(description(iconType_), Qt::ElideRight, textWidth));
}

} // namespace menubar
