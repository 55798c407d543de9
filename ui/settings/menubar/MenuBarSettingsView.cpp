/*
 * Builds the settings page and keeps its controls in step with the stored defaults. The handlers
 * of the icon controls only write keys; the observers then call followDefaults, which reads the
 * settings again and sets the rows, pickers and switch, so a change from elsewhere takes the same
 * path. The stored icon type decides which block of rows is visible and, through iconTypeRows,
 * which keys the shared battery controls read and write. The controls must all exist before
 * followDefaults first runs, which is why the constructor calls it last.
 */
#include "ui/settings/menubar/MenuBarSettingsView.h"

#include "foundation/Localized.h"
#include "platform/UserDefaults.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/PopUpButton.h"
#include "ui/kit/RowTextColumn.h"
#include "ui/kit/SettingsContainerRules.h"
#include "ui/kit/SettingsIcon.h"
#include "ui/kit/SettingsSwitch.h"
#include "ui/kit/SystemFont.h"
#include "ui/menubar/BatteryIconAppearance.h"
#include "ui/menubar/MenuBarIconSelectionRow.h"
#include "ui/menubar/MenuBarIconSize.h"
#include "ui/menubar/MenuBarSettingKeys.h"
#include "ui/menubar/StaticLogoColor.h"
#include "ui/settings/SettingsCardSection.h"
#include "ui/settings/menubar/DeviceBatteriesSection.h"
#include "ui/tutorial/MenuBarPreviewCard.h"

#include <QtCore/QEvent>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

using namespace menubar;
using namespace tutorial;
using namespace settings;
using namespace kit;
using namespace foundation;

namespace menubarpage {

namespace {

// Uses the application's scheme and not a widget's, since the colours are needed as arguments
// before the rows and cards exist.
QColor sys(SystemColor color)
{
    return systemColor(color, applicationColorScheme());
}

// A 1 pt line inset 20 pt left and right, with `above` and `below` points around it.
QWidget* divider(int above, int below, QWidget* parent)
{
    auto* holder = new QWidget(parent);
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(20, above, 20, below);
    auto* line = new QFrame(holder);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    // A translucent grey shows on light and dark cards alike, so the line needs no recolouring
    // when the appearance changes.
    line->setStyleSheet(QStringLiteral("QFrame { border: none; background: rgba(128, 128, 128, 60); }"));
    layout->addWidget(line);
    return holder;
}

// Gives back two things: the holder as the result and its layout through `layout`, which must not
// be null.
QWidget* column(QWidget* parent, QVBoxLayout** layout)
{
    auto* holder = new QWidget(parent);
    *layout = new QVBoxLayout(holder);
    (*layout)->setContentsMargins(0, 0, 0, 0);
    (*layout)->setSpacing(0);
    return holder;
}

// Has no parent yet; settingRow puts the picker into its row, which then owns it.
PopUpButton* picker(int width, const char* name)
{
    auto* box = new PopUpButton;
    box->setObjectName(QString::fromLatin1(name));
    box->setFixedWidth(width);
    return box;
}

} // namespace

MenuBarSettingsView::MenuBarSettingsView(Dependencies dependencies, QWidget* parent)
    : QWidget(parent), deps_(std::move(dependencies))
{
    setObjectName(QStringLiteral("menuBarSettingsView"));
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(16);

    auto* caption = systemColorLabel(
        localized(QStringLiteral("Customize how Ambrel appears in your menu bar"), "Menu bar settings page subtitle"),
        textStyleFont(TextStyle::subheadline), SystemColor::secondaryLabel, this);
    caption->setObjectName(QStringLiteral("pageSubtitle"));
    caption->setContentsMargins(30, 0, 30, 0);
    page->addWidget(caption);

    auto* cardsHolder = new QWidget(this);
    auto* cards = new QVBoxLayout(cardsHolder);
    cards->setContentsMargins(30, 0, 30, 50);
    cards->setSpacing(24);

    // buildIconSection runs while these fields are put together. It creates the controls and fills
    // the pickers but selects nothing from the store.
    auto* iconCard = new SettingsCardSection(
        SettingsCardSection::Fields{localized(QStringLiteral("Menu Bar Icon"), "Menu bar settings card title"),
                                    "menubar.rectangle"_sym, sys(SystemColor::cyan), std::nullopt, buildIconSection(),
                                    nullptr},
        cardsHolder);
    iconCard->setObjectName(QStringLiteral("menuBarIconCard"));
    cards->addWidget(iconCard);
    cards_.append(iconCard);

    // The drag state belongs to the page and is passed by reference: the section puts its token
    // and the dragged id into it.
    deviceBatteries_ = new DeviceBatteriesSection(
        DeviceBatteriesSection::Dependencies{deps_.defaults, deps_.bluetoothService, deps_.pinsManager, drag_});
    auto* devicesCard = new SettingsCardSection(
        SettingsCardSection::Fields{
            localized(QStringLiteral("Device Batteries"), "Menu bar settings device batteries card title"),
            "keyboard"_sym, sys(SystemColor::teal), std::nullopt, deviceBatteries_, nullptr},
        cardsHolder);
    devicesCard->setObjectName(QStringLiteral("deviceBatteriesCard"));
    cards->addWidget(devicesCard);
    cards_.append(devicesCard);
    page->addWidget(cardsHolder);
    page->addStretch(1);

    // Holds each key that followDefaults reads, including both battery styles' colour and status
    // keys. A setting added there needs its key here too, or its control would not follow a
    // change. The strip's icon key is absent because DeviceBatteriesSection watches it itself.
    std::vector<QString> keys{kMenuBarIconTypeSetting.key(),
                              kStaticLogoColorSetting.key(),
                              kBatteryIconAppearanceSetting.key(),
                              kBatteryIndicatorAppearanceSetting.key(),
                              kMenuBarIconSizeSetting.key(),
                              menubar::kShowTimeInMenuBar.key(),
                              menubar::kShowTimeAndPercentInMenuBar.key(),
                              menubar::kHideMenuBarText.key(),
                              menubar::kMinimalStatusColors.key(),
                              menubar::kBatteryIndicatorStatusColors.key()};
    for (const QString& key : keys)
        observers_.push_back(
            deps_.defaults.observe(key, [this](const QString&, const platform::Value&) { followDefaults(); }));
    // Brings the freshly built controls to the stored values and hides the block that does not
    // belong to the current type.
    followDefaults();
}

MenuBarSettingsView::~MenuBarSettingsView()
{
    // Dropped in the body, ahead of the members and child widgets that followDefaults works on.
    observers_.clear();
}

// Builds the logo block and the battery block both, whatever the current type; followDefaults then
// only switches their visibility. Changing the type therefore creates and destroys no widgets.
QWidget* MenuBarSettingsView::buildIconSection()
{
    QVBoxLayout* layout = nullptr;
    QWidget* section = column(nullptr, &layout);
    section->setObjectName(QStringLiteral("iconSection"));
    layout->setContentsMargins(4, 4, 4, 24);

    const auto& types = allMenuBarIconTypes();
    for (std::size_t i = 0; i < types.size(); ++i) {
        const MenuBarIconType type = types[i];
        // The row starts unselected, and a click only writes the type; the selection moves when
        // followDefaults runs.
        auto* typeRow = new MenuBarIconSelectionRow(
            type, false, i + 1 == types.size(), [this, type] { setMenuBarIconType(type); }, section);
        typeRow->setObjectName(QStringLiteral("iconTypeRow.") + rawValue(type));
        // Kept only so followDefaults can reach the rows; they are children of the section, which
        // owns them.
        typeRows_.push_back(typeRow);
        layout->addWidget(typeRow);
        // Lines go between the rows and not after the last: three types get two.
        if (i + 1 < types.size()) layout->addWidget(divider(0, 0, section));
    }

    // The logo's one row.
    QVBoxLayout* logo = nullptr;
    logoBlock_ = column(section, &logo);
    logoBlock_->setObjectName(QStringLiteral("logoRows"));
    logo->addWidget(divider(12, 12, logoBlock_));
    logoColorPicker_ = picker(120, "logoColorPicker");
    // Lets eventFilter refresh the swatches before the picker handles the click or key that opens
    // it.
    logoColorPicker_->installEventFilter(this);
    fillLogoColors();
    connect(logoColorPicker_, &PopUpButton::activated, this, [this](int index) {
        kStaticLogoColorSetting.writeTo(deps_.defaults, logoColorPicker_->itemData(index).toString());
    });
    logo->addWidget(
        settingRow(SettingRow::logoColor, "paintpalette"_sym, SystemColor::orange,
                   localized(QStringLiteral("Color"), "Menu bar settings row title"),
                   localized(QStringLiteral("Match your menu bar appearance"), "Menu bar settings row subtitle"),
                   logoColorPicker_));
    layout->addWidget(logoBlock_);

    // The two battery styles' rows.
    QVBoxLayout* battery = nullptr;
    batteryBlock_ = column(section, &battery);
    batteryBlock_->setObjectName(QStringLiteral("batteryRows"));
    battery->addWidget(divider(12, 12, batteryBlock_));
    displayPicker_ = picker(160, "displayPicker");
    for (const MenuBarDisplayMode mode : displayOptions())
        displayPicker_->addItem(displayOptionText(mode), static_cast<int>(mode));
    // The mode comes from the item's data, not its index, since menu order and enum order differ:
    // timeAndPercentage stands at index 2 but has the value 3.
    connect(displayPicker_, &PopUpButton::activated, this, [this](int index) {
        setDisplayMode(static_cast<MenuBarDisplayMode>(displayPicker_->itemData(index).toInt()));
    });
    battery->addWidget(settingRow(
        SettingRow::display, "text.badge.checkmark"_sym, SystemColor::purple,
        localized(QStringLiteral("Display"), "Menu bar settings row title"),
        localized(QStringLiteral("Choose what to display in the menu bar icon"), "Menu bar settings row subtitle"),
        displayPicker_));

    battery->addWidget(divider(0, 12, batteryBlock_));
    appearancePicker_ = picker(120, "appearancePicker");
    for (BatteryIconAppearance appearance : allBatteryIconAppearances())
        appearancePicker_->addItem(displayName(appearance), rawValue(appearance));
    // One picker serves both battery styles, so the key is looked up at the moment of choice.
    // Choosing a colour under minimal writes minimal's key and leaves the battery indicator's
    // alone.
    connect(appearancePicker_, &PopUpButton::activated, this, [this](int index) {
        if (const platform::SettingKey<QString>* key = menubarpage::iconTypeRows(menuBarIconType()).colorKey)
            key->writeTo(deps_.defaults, appearancePicker_->itemData(index).toString());
    });
    battery->addWidget(settingRow(
        SettingRow::appearance, "circle.lefthalf.filled"_sym, SystemColor::orange,
        localized(QStringLiteral("Color"), "Menu bar settings row title"),
        localized(QStringLiteral("Match your menu bar style"), "Menu bar settings row subtitle"), appearancePicker_));

    battery->addWidget(divider(0, 12, batteryBlock_));
    sizePicker_ = picker(120, "sizePicker");
    // The raw value goes in as the item's data: it is what gets stored and what followDefaults
    // searches for.
    for (MenuBarIconSize size : allMenuBarIconSizes())
        sizePicker_->addItem(displayName(size), rawValue(size));
    connect(sizePicker_, &PopUpButton::activated, this, [this](int index) {
        kMenuBarIconSizeSetting.writeTo(deps_.defaults, sizePicker_->itemData(index).toString());
    });
    battery->addWidget(settingRow(SettingRow::size, "textformat.size"_sym, SystemColor::blue,
                                  localized(QStringLiteral("Size"), "Menu bar settings row title"),
                                  localized(QStringLiteral("Make the icon and its text larger and easier to read"),
                                            "Menu bar settings row subtitle"),
                                  sizePicker_));

    battery->addWidget(divider(0, 12, batteryBlock_));
    statusColorsSwitch_ = new SettingsSwitch(sys(SystemColor::green));
    statusColorsSwitch_->setObjectName(QStringLiteral("statusColorsSwitch"));
    // clicked comes from the user's action and not from a state set in code, so following the
    // store does not write back to it.
    connect(statusColorsSwitch_, &QAbstractButton::clicked, this, [this](bool on) {
        // The key belongs to the current type; a type without one, such as the logo, writes
        // nothing.
        if (const auto key = menubarpage::iconTypeRows(menuBarIconType()).statusColorsKey)
            key->writeTo(deps_.defaults, on);
    });
    // The last argument lets the subtitle wrap, as this text is much longer than those of the
    // other rows.
    battery->addWidget(settingRow(SettingRow::statusColors, "paintpalette.fill"_sym, SystemColor::green,
                                  localized(QStringLiteral("Status colors"), "Menu bar settings row title"),
                                  localized(QStringLiteral("Green when charging, orange for low battery. Off keeps the "
                                                           "icon neutral and only turns red when critical."),
                                            "Menu bar settings row subtitle"),
                                  statusColorsSwitch_, true));
    layout->addWidget(batteryBlock_);

    // The preview: its divider has room above it only under the logo's row.
    previewDivider_ = new QWidget(section);
    auto* previewDividerLayout = new QVBoxLayout(previewDivider_);
    previewDividerLayout->setContentsMargins(0, 0, 0, 0);
    previewDividerLayout->addWidget(divider(0, 12, previewDivider_));
    layout->addWidget(previewDivider_);

    auto* preview = new QWidget(section);
    preview->setObjectName(QStringLiteral("previewSection"));
    auto* previewColumn = new QVBoxLayout(preview);
    previewColumn->setContentsMargins(0, 0, 0, 0);
    previewColumn->setSpacing(8);
    auto* heading = systemColorLabel(localized(QStringLiteral("Preview"), "Menu bar settings preview heading"),
                                     systemFont(13, FontWeight::semibold), SystemColor::secondaryLabel, preview);
    heading->setContentsMargins(20, 0, 0, 10);
    previewColumn->addWidget(heading);
    auto* centred = new QHBoxLayout;
    centred->addStretch(1);
    // The card gets the stored type through its own binding, together with the defaults, so
    // followDefaults does not have to touch it.
    preview_ = new MenuBarPreviewCard(MenuBarIconTypeBinding::stored(deps_.defaults), false, deps_.defaults,
                                      deps_.tutorial, nullptr, preview);
    // A 310 × 220 pt frame, widened only as far as the card's own instructions need: with this platform's fonts
    // they are a little wider than the system's, and a narrower frame would cut them off.
    preview_->setFixedSize(std::max(310, preview_->minimumSizeHint().width()), 220);
    centred->addWidget(preview_);
    centred->addStretch(1);
    previewColumn->addLayout(centred);
    layout->addWidget(preview);
    return section;
}

// Lays out icon, texts and control in one line and files the row under its kind for row() and
// shownRows(). Each kind may be used once: a second row of the same kind would replace the first
// in the map.
QWidget* MenuBarSettingsView::settingRow(SettingRow kind, SymbolName symbol, SystemColor color, const QString& title,
                                         const QString& subtitle, QWidget* control, bool wrapSubtitle)
{
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    // The 12 at the bottom is the gap above the next divider, which is why the dividers between
    // rows are made with 0 above and 12 below. Changing one side alone makes the spacing uneven.
    line->setContentsMargins(20, 0, 20, 12);
    line->setSpacing(12);
    const SettingsIconLook look{false, 0, 13, FontWeight::medium, 28};
    line->addWidget(new SettingsIcon(symbol, sys(color), std::nullopt, look, true, row), 0, Qt::AlignVCenter);
    auto* texts = new RowTextColumn(2, row);
    texts->addText(systemColorLabel(title, systemFont(14, FontWeight::medium), SystemColor::label), false);
    texts->addText(systemColorLabel(subtitle, systemFont(12), SystemColor::secondaryLabel), wrapSubtitle);
    texts->placeIn(line, Qt::AlignVCenter);
    // The row takes over the control, which came in without a parent, so it is destroyed with the
    // row.
    control->setParent(row);
    line->addWidget(control, 0, Qt::AlignVCenter);
    rows_[kind] = row;
    return row;
}

// Rebuilds the whole list, because the swatch for the automatic colour depends on the appearance
// at the time of filling.
void MenuBarSettingsView::fillLogoColors()
{
    // clear loses the selection, so the index is kept and put back at the end. It still means the
    // same colour, since the items are added again from the same list.
    const int current = logoColorPicker_->currentIndex();
    logoColorPicker_->clear();
    const bool dark = isSystemAppearanceDark();
    for (StaticLogoColor color : allStaticLogoColors()) {
        logoColorPicker_->addItem(displayName(color), rawValue(color));
        // count() - 1 is the item just added.
        logoColorPicker_->setItemSwatch(logoColorPicker_->count() - 1, logoSwatchColor(color, dark));
    }
    logoColorPicker_->setCurrentIndex(current);
}

MenuBarDisplayMode MenuBarSettingsView::displayMode() const
{
    // The qualification picks the free function; the bare name would find this member. The mode is
    // worked out from the keys at each call and not cached, so it cannot fall behind the store.
    return menubarpage::displayMode(DisplayKeys::read(deps_.defaults));
}

void MenuBarSettingsView::setDisplayMode(MenuBarDisplayMode mode)
{
    // The picker is not set here; it follows through the observers of the three display keys.
    writeDisplayMode(deps_.defaults, mode);
}

MenuBarIconType MenuBarSettingsView::menuBarIconType() const
{
    return storedMenuBarIconType(deps_.defaults);
}

void MenuBarSettingsView::setMenuBarIconType(MenuBarIconType type)
{
    kMenuBarIconTypeSetting.writeTo(deps_.defaults, rawValue(type));
}

// The result follows the fixed order of the list below: just logoColor for the logo, and display,
// appearance, size and statusColors for the battery styles.
std::vector<SettingRow> MenuBarSettingsView::shownRows() const
{
    std::vector<SettingRow> shown;
    // isVisibleTo asks whether the row would show if the page did, so the answer is right even
    // before the page is on screen, and a row inside a hidden block counts as hidden.
    for (const SettingRow kind : {SettingRow::logoColor, SettingRow::display, SettingRow::appearance, SettingRow::size,
                                  SettingRow::statusColors})
        if (QWidget* widget = row(kind); widget && widget->isVisibleTo(this)) shown.push_back(kind);
    return shown;
}

// Null for a kind that settingRow has not been given.
QWidget* MenuBarSettingsView::row(SettingRow kind) const
{
    const auto it = rows_.find(kind);
    return it == rows_.end() ? nullptr : it->second;
}

void MenuBarSettingsView::followDefaults()
{
    // Setting a control below could lead back here through an observer; the flag makes such a
    // nested call return at once.
    if (following_) return;
    following_ = true;
    const MenuBarIconType type = menuBarIconType();
    for (MenuBarIconSelectionRow* typeRow : typeRows_)
        typeRow->setSelected(typeRow->iconType() == type);
    const IconTypeRows rows = menubarpage::iconTypeRows(type);
    const bool logo = type == MenuBarIconType::staticLogo;
    logoBlock_->setVisible(logo);
    batteryBlock_->setVisible(!logo);
    // The top margin is 12 for the logo and 0 for the battery styles.
    previewDivider_->layout()->setContentsMargins(0, logo ? 12 : 0, 0, 0);

    // Items are found by their stored data and not by position, so the order of a menu can change
    // without affecting what is selected.
    logoColorPicker_->setCurrentIndex(logoColorPicker_->findData(rawValue(storedStaticLogoColor(deps_.defaults))));
    displayPicker_->setCurrentIndex(displayPicker_->findData(static_cast<int>(displayMode())));
    // For the logo, colorKey is the logo's own colour setting, whose values are not battery
    // appearances. The hidden picker is then left with its last selection.
    if (rows.colorKey && !logo)
        appearancePicker_->setCurrentIndex(
            appearancePicker_->findData(rawValue(storedBatteryIconAppearance(deps_.defaults, *rows.colorKey))));
    sizePicker_->setCurrentIndex(sizePicker_->findData(rawValue(storedMenuBarIconSize(deps_.defaults))));
    // A type without this key leaves the hidden switch as it was; it is set again once a battery
    // style is chosen.
    if (rows.statusColorsKey) statusColorsSwitch_->setCheckedSilently(rows.statusColorsKey->readFrom(deps_.defaults));
    // Every path has to reach this line: a return added between the two assignments would leave
    // the flag set, and the page would stop following the store.
    following_ = false;
}

bool MenuBarSettingsView::eventFilter(QObject* watched, QEvent* event)
{
    // The Auto swatch is worked out afresh each time the logo colour menu is about to open (a click or a key), so it
    // follows the application's appearance.
    if (watched == logoColorPicker_ && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress))
        fillLogoColors();
    // The event is not consumed, so the picker still receives the click or key and opens with the
    // refreshed list.
    return QWidget::eventFilter(watched, event);
}

} // namespace menubarpage
