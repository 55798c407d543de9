/*
 * Builds the shortcuts page from a fixed table: the constructor turns each entry into a recorder
 * inside a settings row, puts the first row in one card and the rest in a second, and adds a reset
 * button below them. The recorders and the reset button all work on the one shortcuts object
 * passed in by reference, so there is nothing to load or save here. The widgets are laid out once,
 * in the constructor; after that the code only looks up recorders and forwards the reset.
 */
#include "ui/settings/ShortcutsSettingsView.h"

#include "foundation/Localized.h"
#include "foundation/ShortcutEditing.h"
#include "foundation/ShortcutStore.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/ModernSettingsRow.h"
#include "ui/kit/PushButton.h"
#include "ui/kit/SystemFont.h"
#include "ui/settings/SettingsCardSection.h"
#include "ui/settings/ShortcutRecorderField.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

using namespace kit;
using namespace foundation;

namespace settings {

// The table is built on the first call and shared by later ones. Position matters: the constructor
// puts entry 0 in the global card and entries 1 to 4 in the menu card. A sixth entry needs a
// larger array here and in the header, and a larger recorders_ as well.
const std::array<RowSpec, 5>& rows()
{
    static const std::array<RowSpec, 5> table{
        RowSpec{ShortcutAction::openDropdown, "menubar.arrow.down.rectangle"_sym, SystemColor::green, std::nullopt,
                QStringLiteral("Show or hide the Ambrel menu from anywhere."), true},
        RowSpec{ShortcutAction::toggleBatteryInfo, "info.circle.fill"_sym, SystemColor::blue, std::nullopt,
                QStringLiteral("Show or hide this section in the menu.")},
        RowSpec{ShortcutAction::toggleEnergyApps, "bolt.circle"_sym, SystemColor::orange, std::nullopt,
                QStringLiteral("Show or hide this section in the menu.")},
        RowSpec{ShortcutAction::toggleDevices, "dot.radiowaves.left.and.right"_sym, SystemColor::teal,
                QStringLiteral("devices"), QStringLiteral("Show or hide this section in the menu.")},
        RowSpec{ShortcutAction::toggleLowPower, "leaf.fill"_sym, SystemColor::yellow, std::nullopt,
                QStringLiteral("Turn Low Power Mode on or off.")},
    };
    return table;
}

namespace {

// Resolves the colour for the scheme in force at the moment of the call. The result is a fixed
// QColor that does not follow a later scheme change by itself.
QColor sys(SystemColor color)
{
    return systemColor(color, applicationColorScheme());
}

// Turns a row's English key into its translated subtitle. The keys are compared as whole strings,
// so the wording in rows() and here must stay identical.
QString subtitleText(const QString& key)
{
    if (key == QLatin1String("Show or hide the Ambrel menu from anywhere."))
        return localized(QStringLiteral("Show or hide the Ambrel menu from anywhere."),
                         "Shortcuts settings: global shortcut row subtitle");
    if (key == QLatin1String("Turn Low Power Mode on or off."))
        return localized(QStringLiteral("Turn Low Power Mode on or off."),
                         "Shortcuts settings: Low Power Mode row subtitle");
    // Reached by every other key, including an unknown one. A new subtitle in rows() therefore
    // needs its own branch above, or its row shows this text.
    return localized(QStringLiteral("Show or hide this section in the menu."),
                     "Shortcuts settings: menu section row subtitle");
}

} // namespace

ShortcutsSettingsView::ShortcutsSettingsView(ShortcutEditing& shortcuts, platform::SystemSounds* sounds,
                                             QWidget* parent)
    : QWidget(parent), shortcuts_(shortcuts)
{
    setObjectName(QStringLiteral("shortcutsSettingsView"));
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(16);

    QLabel* caption = systemColorLabel(
        localized(QStringLiteral("Control Ambrel from your keyboard"), "Shortcuts settings page subtitle"),
        textStyleFont(TextStyle::subheadline), SystemColor::secondaryLabel, this);
    caption->setObjectName(QStringLiteral("pageSubtitle"));
    caption->setContentsMargins(30, 0, 30, 0);
    page->addWidget(caption);

    auto* column = new QWidget(this);
    auto* cards = new QVBoxLayout(column);
    cards->setContentsMargins(30, 0, 30, 50);
    cards->setSpacing(24);

    // Used only while the constructor runs, so capturing shortcuts by reference is enough. The
    // recorder is made without a parent and handed to the row as its control.
    const auto makeRow = [this, &shortcuts, sounds](const RowSpec& spec, QWidget* holder) {
        auto* recorder = new ShortcutRecorderField(spec.action, shortcuts, sounds);
        // The slot comes from the action's enumerator value, not from the row's place in the
        // table, so reordering rows() does not disturb recorder(). The values must lie between 0
        // and 4, and two entries with the same action would leave only the later recorder here.
        recorders_[static_cast<std::size_t>(spec.action)] = recorder;
        auto* row = new ModernSettingsRow(
            ModernSettingsRow::Fields{spec.icon, sys(spec.iconColor), shortcutTitle(spec.action),
                                      subtitleText(spec.subtitleKey), spec.customAsset, 16, recorder},
            holder);
        row->setObjectName(QStringLiteral("shortcutRow.") + rawValue(spec.action));
        return row;
    };

    // The global shortcut's card.
    const auto& specs = rows();
    auto* global =
        new SettingsCardSection(localized(QStringLiteral("Global Shortcut"), "Shortcuts settings card title"),
                                "command"_sym, sys(SystemColor::cyan), makeRow(specs[0], nullptr), column);
    global->setObjectName(QStringLiteral("globalShortcutCard"));
    cards->addWidget(global);

    // The menu's card: each row followed by a divider, the last one too, then the footnote.
    auto* menuRows = new QWidget;
    auto* menuLayout = new QVBoxLayout(menuRows);
    menuLayout->setContentsMargins(0, 0, 0, 0);
    menuLayout->setSpacing(0);
    // Starts at 1 because entry 0 already sits in the global card. With five entries this adds
    // four rows and four dividers, and the footnote follows as the ninth widget.
    for (std::size_t i = 1; i < specs.size(); ++i) {
        menuLayout->addWidget(makeRow(specs[i], menuRows));
        menuLayout->addWidget(settingsRowDivider(menuRows));
    }
    QLabel* footnote = systemColorLabel(localized(QStringLiteral("Single keys work while the Ambrel menu is open."),
                                                  "Shortcuts settings: footnote under the menu shortcuts"),
                                        systemFont(11), SystemColor::secondaryLabel, menuRows);
    setTextSystemColor(footnote, SystemColor::secondaryLabel, 0.8);
    footnote->setObjectName(QStringLiteral("menuShortcutsFootnote"));
    footnote->setContentsMargins(16, 10, 16, 10);
    footnote->setWordWrap(true);
    menuLayout->addWidget(footnote);
    auto* menu = new SettingsCardSection(localized(QStringLiteral("Menu Shortcuts"), "Shortcuts settings card title"),
                                         "keyboard"_sym, sys(SystemColor::purple), menuRows, column);
    menu->setObjectName(QStringLiteral("menuShortcutsCard"));
    cards->addWidget(menu);

    // The reset button at the trailing edge.
    auto* resetLine = new QHBoxLayout;
    resetLine->setContentsMargins(4, 0, 4, 0);
    resetLine->addStretch(1);
    auto* reset = new PushButton(localized(QStringLiteral("Reset to default shortcuts"),
                                           "Shortcuts settings: button that restores every default shortcut"),
                                 PushButton::Style::plain, ControlSize::small, column);
    reset->setObjectName(QStringLiteral("resetShortcuts"));
    reset->setFont(systemFont(11));
    reset->setTint(SystemColor::secondaryLabel);
    // Kept as a QAbstractButton, the type that resetButton() returns and that declares the clicked
    // signal connected next.
    reset_ = reset;
    connect(reset_, &QAbstractButton::clicked, this, &ShortcutsSettingsView::resetToDefaults);
    resetLine->addWidget(reset_);
    cards->addLayout(resetLine);

    page->addWidget(column);
    // Takes up spare height, so the cards stay at the top when the page is taller than its
    // content.
    page->addStretch(1);
}

ShortcutRecorderField* ShortcutsSettingsView::recorder(ShortcutAction action) const
{
    // The index is not range-checked: the action's value must be below 5. An action without an
    // entry in rows() would give null.
    return recorders_[static_cast<std::size_t>(action)];
}

void ShortcutsSettingsView::resetToDefaults()
{
    // The store is emptied, saved, the hot key registered again and the reset logged by the manager; a recording in
    // progress goes on.
    shortcuts_.resetToDefaults();
}

} // namespace settings
