/*
 * Provides an info button that toggles an explanation in a popup window, and the view shown inside
 * it. A click goes through setPresented, which builds a fresh view and popup for each opening,
 * presents it and then closes another button's explanation if one is open. Closing comes back
 * through the popup's closed signal to popupClosed, the place where the button forgets the popup
 * and reports the change. The button's destructor cuts that path and deletes the popup itself.
 */
#include "ui/settings/charging/InfoPopover.h"

#include "foundation/Localized.h"
#include "ui/kit/AnchoredPopover.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/SymbolGlyph.h"
#include "ui/kit/SymbolProvider.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"

#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <cmath>
#include <utility>

using namespace kit;
using namespace foundation;

namespace chargingpage {

namespace {

constexpr double kButtonSymbolSize = 14;
constexpr double kTitleSymbolSize = 15;

// Rounds each side up to whole units so that the box is never smaller than the symbol: 14.2 by
// 13.7 becomes 15 by 14.
QSize symbolBox(const SymbolName& name, double pointSize)
{
    const QSizeF natural = SymbolProvider::shared().naturalSize(name, {pointSize});
    return {static_cast<int>(std::ceil(natural.width())), static_cast<int>(std::ceil(natural.height()))};
}

QLabel* wrappingLabel(const QString& text, const QFont& font, SystemColor color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setWordWrap(true);
    setTextSystemColor(label, color);
    return label;
}

// The explanation open in the application, other than `self`: found in the application's windows, which own
// every button, so no record of it is kept beside them.
InfoPopoverButton* otherOpenButton(const InfoPopoverButton* self)
{
    // The search covers the widget tree of each top-level window and stops at the first match. One
    // match is enough, because setPresented closes the other explanation whenever a new one opens.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        for (InfoPopoverButton* button : window->findChildren<InfoPopoverButton*>()) {
            if (button != self && button->isPresented()) return button;
        }
    }
    return nullptr;
}

} // namespace

QString infoPopoverTooltip(const QString& title)
{
    return formatLocalized(localized(QStringLiteral("What is %@?"), "Info popover button tooltip"), {title});
}

InfoPopoverView::InfoPopoverView(const InfoPopoverContent& content, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("infoPopoverView"));
    // With the width fixed, the wrapping labels alone decide how tall the view becomes, so longer
    // texts make it grow downwards.
    setFixedWidth(kWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    header->addWidget(new SymbolGlyph("info.circle.fill"_sym, {kTitleSymbolSize}, SystemColor::controlAccent,
                                      SymbolGlyph::Fill::gradient, this),
                      0, Qt::AlignVCenter);
    auto* title = wrappingLabel(content.title, systemFont(15, FontWeight::semibold), SystemColor::label, this);
    title->setObjectName(QStringLiteral("infoPopoverTitle"));
    // The stretch gives the title the width left beside the symbol, and a long title wraps there.
    header->addWidget(title, 1, Qt::AlignVCenter);
    column->addLayout(header);

    auto* body = wrappingLabel(content.body, systemFont(12), SystemColor::label, this);
    body->setObjectName(QStringLiteral("infoPopoverBody"));
    column->addWidget(body);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(1);
    setTextSystemColor(divider, SystemColor::separator);
    column->addWidget(divider);

    auto* example = new QVBoxLayout;
    example->setSpacing(4);
    // Upper case is applied after the lookup, so the key and its translations stay in normal case.
    auto* label = wrappingLabel(localized(QStringLiteral("Example"), "Info popover example label").toUpper(),
                                systemFont(11, FontWeight::semibold), SystemColor::secondaryLabel, this);
    label->setObjectName(QStringLiteral("infoPopoverExampleLabel"));
    example->addWidget(label);
    auto* exampleText = wrappingLabel(content.example, systemFont(12), SystemColor::secondaryLabel, this);
    exampleText->setObjectName(QStringLiteral("infoPopoverExample"));
    example->addWidget(exampleText);
    column->addLayout(example);
}

InfoPopoverButton::InfoPopoverButton(InfoPopoverContent content, QWidget* parent)
    : QAbstractButton(parent), content_(std::move(content))
{
    setObjectName(QStringLiteral("infoPopoverButton"));
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::NoFocus);
    setToolTip(infoPopoverTooltip(content_.title));
    // The accessible name is read back from the tooltip, so the tooltip has to be set first.
    setAccessibleName(toolTip());
    connect(this, &QAbstractButton::clicked, this, [this] { setPresented(!isPresented()); });
}

InfoPopoverButton::~InfoPopoverButton()
{
    // The popup is a top-level window of its own: it goes with its button.
    if (popup_) {
        // The order matters: the pointer is cleared and the signals are cut before the delete, so
        // a popup that closes while being destroyed cannot call popupClosed on a button that is
        // itself going away.
        QWidget* popup = popup_;
        popup_.clear();
        disconnect(popup, nullptr, this, nullptr);
        delete popup;
    }
}

void InfoPopoverButton::setPresented(bool presented)
{
    if (presented == isPresented()) return;
    if (!presented) {
        // Only the close is requested here. Clearing the pointer and sending
        // presentedChanged(false) are left to popupClosed, so a popup that closes by itself takes
        // the same path.
        popup_->close();
        return;
    }
    // A guarded pointer, since the other button could be destroyed while the new popup is being
    // presented; it then reads as null and is skipped below.
    const QPointer<InfoPopoverButton> other = otherOpenButton(this);

    // Beside the button on its trailing side, the arrow at the button's vertical centre (kept on the screen).
    auto* window = new AnchoredPopover(new InfoPopoverView(content_), this, AnchoredPopover::ArrowEdge::leading);
    window->setObjectName(QStringLiteral("infoPopoverWindow"));
    // Connected, and stored in popup_, before the popup is presented, so that even a close during
    // presentation reaches popupClosed with the state in place.
    connect(window, &AnchoredPopover::closed, this, &InfoPopoverButton::popupClosed);
    popup_ = window;
    window->present();
    // The other explanation goes once this one stands: closing the only popup first would hand the activation back
    // to the window, which closes the popup opened right after.
    if (other && other != this) other->setPresented(false);
    Q_EMIT presentedChanged(true);
}

void InfoPopoverButton::popupClosed()
{
    // Cleared before the signal goes out, so a listener that opens the explanation again does not
    // meet the old popup.
    popup_.clear();
    update();
    Q_EMIT presentedChanged(false);
}

QSize InfoPopoverButton::sizeHint() const
{
    return symbolBox("info.circle"_sym, kButtonSymbolSize);
}

void InfoPopoverButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor secondary = systemColor(SystemColor::secondaryLabel, colorSchemeOf(this));
    // The symbol is fitted into the button's actual rectangle, so it follows the size the layout
    // gave rather than relying on the size hint.
    SymbolProvider::shared().paintFitted(painter, rect(), "info.circle"_sym,
                                         {kButtonSymbolSize, FontWeight::medium, secondary});
}

} // namespace chargingpage
