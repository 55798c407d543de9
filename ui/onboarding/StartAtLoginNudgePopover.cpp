/*
 * Builds the nudge's widgets once, in the constructor: a heading row, a wrapped explanation and a
 * button row, stacked in one column. The texts are looked up at that moment, so an instance keeps
 * the language it was built in. Each button forwards its click to the callback handed in for it,
 * and the two button pointers are kept for the accessors.
 */
#include "ui/onboarding/StartAtLoginNudgePopover.h"

#include "foundation/Localized.h"
#include "ui/kit/PushButton.h"
#include "ui/kit/SymbolGlyph.h"
#include "ui/kit/SystemFont.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

using namespace kit;
using namespace foundation;

namespace onboarding {

// Either callback may be empty; its button is still shown, and clicking it does nothing.
StartAtLoginNudgePopover::StartAtLoginNudgePopover(std::function<void()> onAccept, std::function<void()> onDecline,
                                                   QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("startAtLoginNudge"));
    // Only the width is fixed; the height follows from the layout. Less the 16 pt margins, the
    // explanation wraps within 320 − 32 = 288 pt.
    setFixedWidth(kWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);

    auto* heading = new QHBoxLayout;
    heading->setSpacing(8);
    heading->addWidget(
        new SymbolGlyph("power"_sym, SymbolStyle{20}, SystemColor::green, SymbolGlyph::Fill::plain, this));
    auto* title = new QLabel(localized(QStringLiteral("Enable Start at Login?"), "Start-at-login nudge title"), this);
    title->setFont(textStyleFont(TextStyle::headline));
    heading->addWidget(title, 1);
    column->addLayout(heading);

    auto* body = new QLabel(localized(QStringLiteral("Consider enabling Start at Login to have Ambrel ready whenever "
                                                     "you restart your Mac. This helps ensure you never miss "
                                                     "important battery alerts."),
                                      "Start-at-login nudge explanation"),
                            this);
    body->setFont(textStyleFont(TextStyle::subheadline));
    body->setWordWrap(true);
    body->setForegroundRole(QPalette::PlaceholderText);
    QPalette palette = body->palette();
    palette.setColor(QPalette::WindowText, dynamicColor(SystemColor::secondaryLabel).resolve(colorSchemeOf(this)));
    body->setPalette(palette);
    column->addWidget(body);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    // The stretch takes up the spare width, which pushes both buttons to the trailing edge.
    buttons->addStretch(1);
    notNow_ = new PushButton(localized(QStringLiteral("Not Now"), "Start-at-login nudge: decline"),
                             PushButton::Style::bordered, ControlSize::regular, this);
    notNow_->setObjectName(QStringLiteral("nudgeNotNow"));
    enable_ = new PushButton(localized(QStringLiteral("Enable"), "Start-at-login nudge: accept"),
                             PushButton::Style::borderedProminent, ControlSize::regular, this);
    enable_->setObjectName(QStringLiteral("nudgeEnable"));
    enable_->setTint(SystemColor::green);
    buttons->addWidget(notNow_);
    buttons->addWidget(enable_);
    column->addLayout(buttons);

    // The lambda owns the moved callback for as long as the connection lasts. The test is needed
    // because calling an empty std::function throws.
    connect(notNow_, &PushButton::clicked, this, [decline = std::move(onDecline)] {
        if (decline) decline();
    });
    connect(enable_, &PushButton::clicked, this, [accept = std::move(onAccept)] {
        if (accept) accept();
    });
}

} // namespace onboarding
