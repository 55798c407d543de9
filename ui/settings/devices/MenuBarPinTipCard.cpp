/*
 * Lays out a fixed-width card from top to bottom: a symbol with a title, a wrapping body that
 * names the device, and a row of two buttons. All the work happens in the constructor; afterwards
 * the card only forwards button clicks to the two callbacks. It neither closes itself nor keeps
 * any state about the tip, so that is up to the callbacks.
 */
#include "ui/settings/devices/MenuBarPinTipCard.h"

#include "foundation/Localized.h"
#include "ui/kit/PushButton.h"
#include "ui/settings/devices/DevicesSettingsWidgets.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

using namespace kit;
using namespace foundation;

namespace devicespage {

MenuBarPinTipCard::MenuBarPinTipCard(const QString& deviceName, std::function<void()> onOpenMenuBarSettings,
                                     std::function<void()> onDismiss, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("menuBarPinTipCard"));
    // With the width fixed, the wrapped body text decides the height, which therefore varies with
    // the language and the device's name.
    setFixedWidth(280);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);

    // Created without a parent; addLayout() below hands it over to the column. The same goes for
    // the button row.
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    // The `true` asks for the gradient fill, and the 18 by 17 frame holds the symbol's place
    // whatever its natural size.
    header->addWidget(new SymbolGlyphView("menubar.rectangle"_sym, 13, FontWeight::semibold,
                                          dynamicColor(SystemColor::cyan), QSizeF(18, 17), true, this));
    header->addWidget(systemColorLabel(localized(QStringLiteral("Look up at your menu bar"), "Pin tip title"),
                                       systemFont(13, FontWeight::semibold), SystemColor::label, this));
    // Takes up the spare width, so symbol and title stay together on the left.
    header->addStretch(1);
    column->addLayout(header);

    body_ =
        wrappingLabel(formatLocalized(localized(QStringLiteral("%@ now shows its battery next to the Ambrel icon. "
                                                               "You can change where it sits in Menu Bar settings."),
                                                "Pin tip body; %@ is the device's name"),
                                      {deviceName}),
                      systemFont(12), SystemColor::secondaryLabel, 1.0, this);
    body_->setObjectName(QStringLiteral("pinTipBody"));
    column->addWidget(body_);

    // Adds to the column's spacing of 10, which makes 12 above the buttons.
    column->addSpacing(2);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    auto* settings = new PushButton(localized(QStringLiteral("Menu Bar Settings"), "Pin tip button"),
                                    PushButton::Style::plain, ControlSize::regular, this);
    settings->setFont(systemFont(12, FontWeight::medium));
    settings->setTint(SystemColor::cyan);
    settings->setObjectName(QStringLiteral("menuBarSettingsButton"));
    // The callback moves into the lambda and lives as long as the connection, so whatever it
    // captures must remain valid while the card exists. Calling an empty std::function would
    // throw; the check makes such a press do nothing.
    connect(settings, &QAbstractButton::clicked, this, [action = std::move(onOpenMenuBarSettings)] {
        if (action) action();
    });
    auto* gotIt = new PushButton(localized(QStringLiteral("Got it"), "Pin tip button"),
                                 PushButton::Style::borderedProminent, ControlSize::small, this);
    gotIt->setTint(SystemColor::cyan);
    gotIt->setObjectName(QStringLiteral("gotItButton"));
    connect(gotIt, &QAbstractButton::clicked, this, [action = std::move(onDismiss)] {
        if (action) action();
    });
    buttons->addWidget(settings);
    // Pushes the two buttons to opposite edges of the card.
    buttons->addStretch(1);
    buttons->addWidget(gotIt);
    column->addLayout(buttons);
    // The members hold the base type, which is all the accessors expose; the tints above need
    // PushButton, hence the locals.
    menuBarSettings_ = settings;
    gotIt_ = gotIt;
}

} // namespace devicespage
