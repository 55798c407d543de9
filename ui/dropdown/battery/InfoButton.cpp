/*
 * Opens a popover with a title and a scrolling message when the info button is clicked, and ties
 * the popover's life to the button's. The content is built by a static method that needs no
 * button, from the texts stored at construction. One guarded pointer records the open popover: it
 * is set before the popover is presented, and emptied when the popover closes or the button is
 * destroyed.
 */
#include "ui/dropdown/battery/InfoButton.h"

#include "ui/kit/AnchoredPopover.h"
#include "ui/kit/ScrollArea.h"
#include "ui/kit/SymbolGlyph.h"
#include "ui/kit/SystemFont.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

using namespace kit;

namespace dropdownbattery {

namespace {

constexpr double kButtonPointSize = 12;

} // namespace

InfoButton::InfoButton(std::optional<SymbolName> icon, std::optional<QString> title, QString message, QWidget* parent)
    : SymbolButton("info.circle"_sym, kButtonPointSize, FontWeight::regular, dynamicColor(SystemColor::secondaryLabel),
                   parent),
      icon_(std::move(icon)), title_(std::move(title)), message_(std::move(message))
{
    setObjectName(QStringLiteral("infoButton"));
    setAccessibleName(title_.value_or(QString()));
    connect(this, &QAbstractButton::clicked, this, &InfoButton::showPopover);
}

InfoButton::~InfoButton()
{
    // The popover is a window of its own: it goes with its button.
    if (popover_) {
        // A local copy keeps the address, since the member is cleared before the delete. Together
        // with the disconnect, this ensures that a closed signal sent during the deletion cannot
        // run the lambda of showPopover() on a button that is itself being destroyed.
        AnchoredPopover* popover = popover_;
        popover_.clear();
        disconnect(popover, nullptr, this, nullptr);
        delete popover;
    }
}

QWidget* InfoButton::makePopoverContent(const std::optional<SymbolName>& icon, const std::optional<QString>& title,
                                        const QString& message)
{
    // The content starts without a parent, so the caller has to take it over; showPopover() hands
    // it to the popover.
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("infoButtonPopover"));
    content->setFixedWidth(kPopoverWidth);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    // An icon without a title, or a title without an icon, gives no header at all, and the message
    // then starts at the top margin.
    if (icon && title) {
        auto* header = new QHBoxLayout;
        header->setSpacing(8);
        header->addWidget(
            new SymbolGlyph(*icon, {16, FontWeight::medium}, SystemColor::blue, SymbolGlyph::Fill::plain, content), 0,
            Qt::AlignVCenter);
        QLabel* heading = systemColorLabel(*title, systemFont(14, FontWeight::semibold), SystemColor::label, content);
        heading->setObjectName(QStringLiteral("infoButtonTitle"));
        header->addWidget(heading, 1, Qt::AlignVCenter);
        column->addLayout(header);
    }

    auto* scroll = new ScrollArea(Qt::Vertical, content);
    scroll->setObjectName(QStringLiteral("infoButtonScroll"));
    scroll->setFixedHeight(kScrollHeight);
    // The popover's material shows through: the page draws nothing of its own.
    auto* page = new QWidget;
    page->setAutoFillBackground(false);
    auto* pageColumn = new QVBoxLayout(page);
    pageColumn->setContentsMargins(0, 0, 0, 0);
    QLabel* text = systemColorLabel(message, systemFont(12), SystemColor::label, page);
    text->setObjectName(QStringLiteral("infoButtonMessage"));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    pageColumn->addWidget(text);
    // A short text leaves the space below it empty.
    pageColumn->addStretch(1);
    scroll->setWidget(page);
    column->addWidget(scroll);
    return content;
}

void InfoButton::showPopover()
{
    // At most one popover per button: a click while one is open does nothing.
    if (popover_) return;
    auto* popover =
        new AnchoredPopover(makePopoverContent(icon_, title_, message_), this, AnchoredPopover::ArrowEdge::top);
    popover->setObjectName(QStringLiteral("infoButtonPopoverWindow"));
    // Without this, a press on the button that closes the popover could go on to become a click;
    // the pointer would be empty by then, and the guard above would let a new popover open.
    popover->setSwallowsAnchorPress(true);
    connect(popover, &AnchoredPopover::closed, this, [this] {
        popover_.clear();
        update();
    });
    popover_ = popover;
    popover->present();
}

} // namespace dropdownbattery
