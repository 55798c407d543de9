/*
 * Turns mouse and drag events on the strip's chips into reorder calls, and draws the two kinds of
 * chip. A press followed by enough movement calls the drag starter given at construction. Drag
 * events coming back are checked against the page's token in the shared drag state, and entering a
 * chip asks the pins manager to move the dragged item. The drop then clears the shared key. Chips
 * keep no order of their own: it lives in the manager.
 */
#include "ui/settings/menubar/StripChips.h"

#include "devices/MenuBarDevicePinsManager.h"
#include "foundation/Localized.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/ShapePath.h"
#include "ui/kit/SymbolButton.h"
#include "ui/kit/SymbolGlyph.h"
#include "ui/kit/SymbolProvider.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"
#include "ui/menubar/StaticLogoIconView.h"
#include "ui/settings/menubar/MenuBarSettingsRules.h"

#include <QtGui/QDrag>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

#include <cmath>

using namespace menubar;
using namespace kit;
using namespace foundation;
using namespace devices;

namespace menubarpage {

namespace {

// Both kinds of chip use these metrics, one through its layout and the other through hand-computed
// sizes and positions, so a change here keeps them aligned.
constexpr int kHorizontalInset = 10;
constexpr int kVerticalInset = 6;
constexpr int kSpacing = 6;
constexpr double kTextSize = 12;

// Offers the kind's candidate names together with an availability test against the shared
// provider, so the choice depends on which symbols can be drawn here.
SymbolName pinSymbol(const MenuBarDevicePin& pin)
{
    const auto available = [](const QString& name) {
        return SymbolProvider::shared().isAvailable(SymbolName::fromString(name));
    };
    return SymbolName::fromString(DeviceKind::resolveSymbolName(pin.kind.symbolCandidates(), available));
}

// A radius of half the height rounds the ends fully: a box 26 high gets a radius of 13.
QPainterPath capsule(const QRectF& box)
{
    return continuousRoundedRect(box, box.height() / 2);
}

} // namespace

StripChipDropDelegate::StripChipDropDelegate(QString targetKey, StripDragState& drag,
                                             MenuBarDevicePinsManager& pinsManager)
    : targetKey_(std::move(targetKey)), drag_(drag), pinsManager_(pinsManager)
{
}

bool StripChipDropDelegate::validateDrop(const QMimeData* mime) const
{
    // The token is read through the shared state at each call, so the check follows the page's
    // current token.
    return menubarpage::isOwnStripDrag(mime, drag_.token);
}

void StripChipDropDelegate::dropEntered()
{
    // An empty result means this entry causes no move, and the manager is left alone.
    if (const auto move = menubarpage::moveOnDropEntered(drag_.draggedStripKey, targetKey_))
        pinsManager_.moveItem(move->first, move->second);
}

bool StripChipDropDelegate::performDrop()
{
    // Only the key is cleared; the token stays in the shared state.
    drag_.draggedStripKey.reset();
    return true;
}

StripChip::StripChip(const QString& id, StripDragState& drag, MenuBarDevicePinsManager& pinsManager,
                     StartDrag startDrag, QWidget* parent)
    : QWidget(parent), delegate_(id, drag, pinsManager), startDrag_(std::move(startDrag))
{
    // Qt delivers no drag events to a widget that has not opted in.
    setAcceptDrops(true);
    setCursor(Qt::OpenHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void StripChip::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) pressedAt_ = event->position().toPoint();
    QWidget::mousePressEvent(event);
}

void StripChip::mouseMoveEvent(QMouseEvent* event)
{
    // The distance is horizontal plus vertical travel: with a start distance of 10, moving 6 right
    // and 4 down is enough.
    if (pressedAt_ && (event->buttons() & Qt::LeftButton) &&
        (event->position().toPoint() - *pressedAt_).manhattanLength() >= QApplication::startDragDistance()) {
        // Forgotten before the callback runs, so one press starts at most one drag, even if more
        // move events arrive while the callback is running.
        pressedAt_.reset();
        if (startDrag_) startDrag_(*this);
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void StripChip::mouseReleaseEvent(QMouseEvent* event)
{
    pressedAt_.reset();
    QWidget::mouseReleaseEvent(event);
}

void StripChip::dragEnterEvent(QDragEnterEvent* event)
{
    if (!delegate_.validateDrop(event->mimeData())) {
        event->ignore();
        return;
    }
    event->setDropAction(delegate_.dropUpdated());
    event->accept();
    // The reorder is made here, once per entry, and not in the move handler, which would repeat it
    // for every pointer movement.
    delegate_.dropEntered();
}

void StripChip::dragMoveEvent(QDragMoveEvent* event)
{
    if (!delegate_.validateDrop(event->mimeData())) {
        event->ignore();
        return;
    }
    // Setting the action and then calling accept() keeps the move action, whatever action the
    // source proposed.
    event->setDropAction(delegate_.dropUpdated());
    event->accept();
}

void StripChip::dropEvent(QDropEvent* event)
{
    // Checked again before the delegate runs, so a foreign drop cannot clear the strip's key.
    if (!delegate_.validateDrop(event->mimeData())) {
        event->ignore();
        return;
    }
    event->setDropAction(delegate_.dropUpdated());
    if (delegate_.performDrop())
        event->accept();
    else
        event->ignore();
}

MenuBarPinChip::MenuBarPinChip(const MenuBarDevicePin& pin, std::function<void()> onRemove, StripDragState& drag,
                               MenuBarDevicePinsManager& pinsManager, StartDrag startDrag, QWidget* parent)
    : StripChip(pin.identifier(), drag, pinsManager, std::move(startDrag), parent), pin_(pin)
{
    setObjectName(QStringLiteral("menuBarPinChip"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kHorizontalInset, kVerticalInset, kHorizontalInset, kVerticalInset);
    row->setSpacing(kSpacing);
    // Only a starting colour: each paint replaces it with one for the current scheme.
    const QColor primary = systemColor(SystemColor::label, ColorScheme::light);
    symbol_ = new SymbolGlyph(pinSymbol(pin), {kTextSize, FontWeight::medium, primary}, SymbolGlyph::Fill::plain, this);
    symbol_->setObjectName(QStringLiteral("pinChipSymbol"));
    row->addWidget(symbol_, 0, Qt::AlignVCenter);
    name_ = new QLabel(this);
    name_->setObjectName(QStringLiteral("pinChipName"));
    // Keeps a device name containing markup, such as "<b>", from being rendered as rich text in
    // the label.
    name_->setTextFormat(Qt::PlainText);
    name_->setFont(systemFont(kTextSize, FontWeight::medium));
    setTextSystemColor(name_, SystemColor::label);
    row->addWidget(name_, 0, Qt::AlignVCenter);
    remove_ = new SymbolButton("xmark.circle.fill"_sym, kTextSize, FontWeight::regular,
                               dynamicColor(SystemColor::secondaryLabel).opacity(0.7), this, 0);
    remove_->setObjectName(QStringLiteral("pinChipRemove"));
    remove_->setToolTip(localized(QStringLiteral("Remove from menu bar"), "Pinned device chip remove button tooltip"));
    // Without its own cursor the button would inherit the chip's open hand.
    remove_->setCursor(Qt::ArrowCursor);
    connect(remove_, &QAbstractButton::clicked, this, [onRemove = std::move(onRemove)] {
        if (onRemove) onRemove();
    });
    row->addWidget(remove_, 0, Qt::AlignVCenter);
    // Comes last because it dereferences the symbol and the label created above.
    setPin(pin);
}

// Updates the chip in place. The drop target key changes along with the pin, so later entries and
// drags use the new identifier.
void MenuBarPinChip::setPin(const MenuBarDevicePin& pin)
{
    pin_ = pin;
    setId(pin.identifier());
    symbol_->setSymbol(pinSymbol(pin));
    name_->setText(pin.name);
    name_->setToolTip(pin.name);
    // A new name can change the width, and the fixed size policy holds the chip to its size hint.
    updateGeometry();
}

void MenuBarPinChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Read at each paint, so a repaint is enough to pick up a scheme change.
    const ColorScheme scheme = colorSchemeOf(this);
    painter.fillPath(capsule(QRectF(rect())), withOpacity(systemColor(SystemColor::label, scheme), 0.08));
    // The glyph follows the scheme the chip is drawn in, at 85 % of the primary colour.
    symbol_->setColor(withOpacity(systemColor(SystemColor::label, scheme), 0.85));
}

AmbrelIconChip::AmbrelIconChip(StripDragState& drag, MenuBarDevicePinsManager& pinsManager, StartDrag startDrag,
                               QWidget* parent)
    : StripChip(menubarpage::ambrelIconItemID(), drag, pinsManager, std::move(startDrag), parent)
{
    setObjectName(QStringLiteral("ambrelIconChip"));
    setToolTip(localized(QStringLiteral("Drag to move the Ambrel icon"),
                         "Ambrel icon chip tooltip in the menu bar strip reorder row"));
}

// This chip has no layout or child widgets, so the size is summed here from the same parts that
// paintEvent places. If the text is 41.3 wide, the width is 20 + 12 + 6 + 41.3 = 79.3, rounded up
// to 80 so the text is not cut.
QSize AmbrelIconChip::sizeHint() const
{
    const QFontMetricsF metrics(systemFont(kTextSize, FontWeight::medium));
    const qreal width =
        kHorizontalInset * 2 + kTextSize + kSpacing + metrics.horizontalAdvance(QStringLiteral("Ambrel"));
    const qreal height = kVerticalInset * 2 + std::max<qreal>(kTextSize, metrics.height());
    return QSize(static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height)));
}

void AmbrelIconChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = colorSchemeOf(this);
    const QColor cyan = systemColor(SystemColor::cyan, scheme);
    // A pen 1 wide is centred on its path, so the half-unit inset keeps the whole outline inside
    // the widget.
    const QPainterPath shape = capsule(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    painter.fillPath(shape, withOpacity(cyan, 0.12));
    painter.setPen(QPen(withOpacity(cyan, 0.35), 1));
    painter.drawPath(shape);

    // Centred vertically: in a chip 27 high the icon starts at 7.5.
    const QRectF icon(kHorizontalInset, (height() - kTextSize) / 2, kTextSize, kTextSize);
    StaticLogoIconView{kTextSize, scheme == ColorScheme::dark ? StaticLogoColor::white : StaticLogoColor::black}.paint(
        painter, icon);
    painter.setFont(systemFont(kTextSize, FontWeight::medium));
    painter.setPen(systemColor(SystemColor::label, scheme));
    // The icon ends at 10 + 12 = 22, so the text starts at 28. Its box runs to the chip's edge,
    // with the right inset left as slack.
    painter.drawText(QRectF(icon.right() + kSpacing, 0, width() - icon.right() - kSpacing, height()),
                     Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Ambrel"));
}

} // namespace menubarpage
