/*
 * Lays out and paints the note and the footer strip of the macOS charge-limit mode. The note
 * stacks two paragraphs and a wrapping link, and a click on the link runs the callback given to
 * the note. One function both measures and draws the link's text, so the height a layout reserves
 * agrees with the lines painted later. The footer takes its symbol, colour and texts from a row
 * computed once from a snapshot of the services. The link also changes state of the whole
 * application, the override cursor stack, and a flag pairs each push with one pop.
 */
#include "ui/settings/charging/NativeLimitCard.h"

#include "charging/ChargingService.h"
#include "foundation/Localized.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/SymbolProvider.h"
#include "ui/kit/SystemFont.h"
#include "ui/settings/charging/FirmwareCards.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QTextLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

using namespace kit;
using namespace charging;
using namespace foundation;
using namespace battery;

namespace chargingpage {

namespace {

// Wrapping, measuring and painting share this font. With a different one in sizeHint(), the
// natural width would no longer match the text that layoutLink() sets.
QFont linkFont()
{
    return systemFont(11.5);
}

// Lays the link's text out at `width`; answers the height and, with a painter, draws each line and its underline.
qreal layoutLink(const QString& text, qreal width, QPainter* painter, const QColor& textColor, const QColor& lineColor)
{
    const QFont font = linkFont();
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // A width of 0 or less becomes 1, so a link that has no room yet still gets a usable
        // layout; word wrap then puts each word on its own line.
        line.setLineWidth(std::max<qreal>(1, width));
        line.setPosition(QPointF(0, y));
        // The running y is the top of the next line and, after the loop, the height of the whole
        // text.
        y += line.height();
    }
    layout.endLayout();
    // Measuring passes no painter and stops here, so the colours may be invalid in that case.
    if (painter) {
        painter->setPen(textColor);
        layout.draw(painter, QPointF(0, 0));
        painter->setPen(QPen(lineColor, 1));
        for (int i = 0; i < layout.lineCount(); ++i) {
            const QTextLine line = layout.lineAt(i);
            // The line's top plus its ascent is the baseline, and the underline runs 1.5 below it:
            // a line at y 14 with an ascent of 11 is underlined at 26.5. The natural text width
            // ends it with the words instead of at the widget's edge.
            const qreal under = line.y() + line.ascent() + 1.5;
            painter->drawLine(QPointF(0, under), QPointF(line.naturalTextWidth(), under));
        }
    }
    return y;
}

// The footer's icon badge: the symbol in the standard gradient of its colour on the colour at 18 %.
class FooterBadge final : public QWidget {
public:
    FooterBadge(SymbolName name, SystemColor color, QWidget* parent) : QWidget(parent), name_(name), color_(color)
    {
        setFixedSize(24, 24);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Resolved at each paint, so a change between light and dark shows at the next repaint.
        const QColor color = systemColor(color_, colorSchemeOf(this));
        QPainterPath badge;
        badge.addRoundedRect(QRectF(rect()), 6, 6);
        painter.fillPath(badge, withOpacity(color, 0.18));
        // The gradient spans the symbol's own box, not the badge.
        const SymbolStyle style{13, FontWeight::semibold, color};
        const QSizeF size = SymbolProvider::shared().naturalSize(name_, style);
        // Centres the symbol by its own size: one 14 wide in the 24-wide badge starts at x 5.
        const QRectF box(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
        SymbolProvider::shared().paintGradient(painter, box, name_, style);
    }

private:
    SymbolName name_;
    SystemColor color_;
};

} // namespace

// --- the link

NativeLimitLink::NativeLimitLink(const QString& text, QWidget* parent) : QAbstractButton(parent)
{
    setText(text);
    setObjectName(QStringLiteral("nativeLimitLink"));
    setFont(linkFont());
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Lets a layout ask heightForWidth() for the width it settles on; the one-line height of
    // sizeHint() would cut off wrapped text.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

NativeLimitLink::~NativeLimitLink()
{
    // ~QWidget can no longer reach this class's hideEvent(), so a link destroyed while hovered has
    // to give the cursor back here. If it was already popped, the flag makes this do nothing.
    popCursor();
}

int NativeLimitLink::heightForWidth(int width) const
{
    // Rounded up so the last line is not clipped: 27.2 becomes 28.
    return qCeil(layoutLink(text(), width, nullptr, {}, {}));
}

QSize NativeLimitLink::sizeHint() const
{
    // An advance of 210.3 gives 211 + 1 = 212. The spare unit keeps the text on one line if the
    // layout measures slightly wider than the metrics.
    const int natural = qCeil(QFontMetricsF(linkFont()).horizontalAdvance(text())) + 1;
    return {natural, heightForWidth(natural)};
}

QSize NativeLimitLink::minimumSizeHint() const
{
    // The link may shrink to 40 wide, and then asks for the height its text needs when wrapped
    // there.
    return {40, heightForWidth(40)};
}

void NativeLimitLink::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor secondary = systemColor(SystemColor::secondaryLabel, colorSchemeOf(this));
    layoutLink(text(), width(), &painter, withOpacity(secondary, 0.8), withOpacity(secondary, 0.35));
}

void NativeLimitLink::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    pushCursor();
}

void NativeLimitLink::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    popCursor();
}

void NativeLimitLink::hideEvent(QHideEvent* event)
{
    // A hidden widget gets no leave event, so a note that goes away under the pointer would leave the hand behind.
    popCursor();
    QAbstractButton::hideEvent(event);
}

void NativeLimitLink::pushCursor()
{
    // A second enter without a leave must not push again: one pop would then leave a hand cursor
    // on the stack.
    if (pushed_) return;
    QGuiApplication::setOverrideCursor(QCursor(Qt::PointingHandCursor));
    pushed_ = true;
}

void NativeLimitLink::popCursor()
{
    // restoreOverrideCursor() removes whatever is on top of the stack, so a pop without a push of
    // our own could take away a cursor set elsewhere.
    if (!pushed_) return;
    QGuiApplication::restoreOverrideCursor();
    pushed_ = false;
}

// --- the note

NativeLimitNote::NativeLimitNote(std::function<void()> openSettings, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("nativeLimitNote"));
    const QFont text = systemFont(11.5);
    const DynamicColor secondary = dynamicColor(SystemColor::secondaryLabel);
    // Has no parent until the row layout, which is installed on this widget, adopts it in
    // addWidget() below.
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(new NoteText(
        localized(QStringLiteral("On this Mac, Ambrel sets your charge limit through macOS's own Charge Limit. macOS "
                                 "enforces it, even while your Mac sleeps or Ambrel isn't running, and drains the "
                                 "battery down to the limit when it sits above it."),
                  ""),
        text, secondary, true, content));
    column->addWidget(new NoteText(
        localized(QStringLiteral("In case you're looking for Sailing Mode, Heat Protection, Sleep Prevention or "
                                 "Discharge: on this version of macOS, Apple handles all of that for you "
                                 "automatically."),
                  ""),
        text, secondary.opacity(0.8), true, content));
    link_ = new NativeLimitLink(
        localized(QStringLiteral("You'll find the same limit in System Settings → Battery."), ""), content);
    // The callback moves into the connection and lives as long as it does. An empty callback makes
    // the click do nothing.
    connect(link_, &QAbstractButton::clicked, this, [open = std::move(openSettings)] {
        if (open) open();
    });
    column->addWidget(link_);
    // Takes up any spare height, so the texts stay packed at the top beside the symbol.
    column->addStretch(1);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new NoteSymbol("apple.logo"_sym, 11, secondary, text, this), 0, Qt::AlignTop);
    row->addWidget(content, 1, Qt::AlignTop);
}

// --- the footer

QWidget* statusTextColumn(const QString& title, const QString& subtitle, QWidget* parent)
{
    auto* holder = new QWidget(parent);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto* top =
        new NoteText(title, systemFont(13, FontWeight::semibold), dynamicColor(SystemColor::label), false, holder);
    // NativeLimitFooter finds the two labels by these object names; after a rename here alone, its
    // title_ and subtitle_ would be null.
    top->setObjectName(QStringLiteral("statusTitle"));
    auto* bottom = new NoteText(subtitle, systemFont(11.5), dynamicColor(SystemColor::secondaryLabel), true, holder);
    bottom->setObjectName(QStringLiteral("statusSubtitle"));
    layout->addWidget(top);
    layout->addWidget(bottom);
    return holder;
}

// The parameter is moved into row_ before the body runs, so the body and later paints must read
// row_, not row.
NativeLimitFooter::NativeLimitFooter(NativeLimitFooterRow row, QWidget* parent) : QWidget(parent), row_(std::move(row))
{
    setObjectName(QStringLiteral("nativeLimitFooter"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(12);
    layout->addWidget(new FooterBadge(row_.symbol, row_.color, this), 0, Qt::AlignTop);
    QWidget* texts = statusTextColumn(row_.title, row_.subtitle, this);
    title_ = texts->findChild<QLabel*>(QStringLiteral("statusTitle"));
    subtitle_ = texts->findChild<QLabel*>(QStringLiteral("statusSubtitle"));
    layout->addWidget(texts, 1, Qt::AlignTop);
    layout->addSpacing(8);
}

void NativeLimitFooter::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    constexpr qreal kRadius = 12;
    QPainterPath path;
    // Runs clockwise from the top left. The top corners stay square, and each bottom corner is a
    // curve whose control point is the corner itself: on a 400 by 60 strip the right edge stops at
    // y 48 and the curve ends at x 388 on the bottom edge.
    path.moveTo(r.topLeft());
    path.lineTo(r.topRight());
    path.lineTo(r.right(), r.bottom() - kRadius);
    path.quadTo(r.bottomRight(), QPointF(r.right() - kRadius, r.bottom()));
    path.lineTo(r.left() + kRadius, r.bottom());
    path.quadTo(r.bottomLeft(), QPointF(r.left(), r.bottom() - kRadius));
    path.closeSubpath();
    painter.fillPath(path, withOpacity(systemColor(row_.color, colorSchemeOf(this)), 0.07));
}

NativeLimitFooter* nativeLimitFooter(const ChargingService& service, const BatteryService* battery, QWidget* parent)
{
    // The strip shows the moment of this call and does not follow the services afterwards. Without
    // a parent, the caller owns the result.
    return new NativeLimitFooter(nativeLimitFooterRow(chargingPageSnapshot(service, battery)), parent);
}

} // namespace chargingpage
