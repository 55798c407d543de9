/*
 * Lets the user pin devices to the menu bar, order them as chips in a strip and set two switches.
 * A choice in the pull-down button goes through addDevice to the pins manager; the manager's
 * signals, and a change of the icon key, call sync, which reads the strip's items afresh and fits
 * the chips to them. A change made elsewhere therefore arrives by the same path as one made here.
 * While a chip is dragged, the shared drag state holds its id, set by beginStripDrag and cleared
 * by endStripDrag, so the two belong together around a drag. The constructor has to build the chip
 * row and the pinned group before it first calls sync.
 */
#include "ui/settings/menubar/DeviceBatteriesSection.h"

#include "devices/BluetoothDeviceService.h"
#include "devices/MenuBarDevicePinsManager.h"
#include "foundation/Localized.h"
#include "platform/UserDefaults.h"
#include "ui/devices/MenuBarPinTipSettingKeys.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/ControlBezel.h"
#include "ui/kit/ModernSettingsRow.h"
#include "ui/kit/SettingsSwitch.h"
#include "ui/kit/SymbolProvider.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"
#include "ui/menubar/MenuBarSettingKeys.h"

#include <QtCore/QMimeData>
#include <QtCore/QUuid>
#include <QtGui/QDrag>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace menubar;
using namespace kit;
using namespace foundation;
using namespace devices;

namespace menubarpage {

namespace {

constexpr double kButtonTextSize = 12;
// Shared by sizeHint and paintEvent so the room reserved equals the room drawn in. It carries no
// colour; paintEvent copies it and adds the label's.
const SymbolStyle kChevronStyle{9, FontWeight::semibold};

QColor sys(SystemColor color)
{
    return systemColor(color, applicationColorScheme());
}

// The kind offers several symbol names, and the test asks the symbol provider which of them it
// has, so the choice is made from what can be drawn at run time.
SymbolName deviceSymbol(const BluetoothDevice& device)
{
    const auto available = [](const QString& name) {
        return SymbolProvider::shared().isAvailable(SymbolName::fromString(name));
    };
    return SymbolName::fromString(DeviceKind::resolveSymbolName(device.kind.symbolCandidates(), available));
}

QWidget* insetDivider(QWidget* parent)
{
    // settingsRowDivider is already inset 16 pt on both sides.
    return settingsRowDivider(parent);
}

} // namespace

// Either callback may be empty: items() then gives no rows and choose does nothing.
AddDeviceMenuButton::AddDeviceMenuButton(Items items, std::function<void(const QString&)> onChoose, QWidget* parent)
    : QAbstractButton(parent), items_(std::move(items)), onChoose_(std::move(onChoose))
{
    setObjectName(QStringLiteral("addDeviceMenu"));
    setText(localized(QStringLiteral("Add Device"), "Menu bar settings button that pins a device to the menu bar"));
    setFont(systemFont(kButtonTextSize, FontWeight::medium));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, &AddDeviceMenuButton::openMenu);
}

void AddDeviceMenuButton::choose(const PopUpItem& item)
{
    // The line shown when there is nothing to add carries no data, so it never reaches the
    // callback even if it is passed in directly.
    if (!item.isChoosable() || !item.data.isValid()) return;
    if (onChoose_) onChoose_(item.data.toString());
}

void AddDeviceMenuButton::openMenu()
{
    // A second click while a menu is still up replaces it, so at most one is tracked.
    if (menu_) menu_->close();
    // One snapshot serves both the menu and the handler below, which keeps its own copy. If the
    // first device vanishes while the menu is open, index 1 still means the second row the user
    // saw.
    const std::vector<PopUpItem> rows = items();
    auto* menu = new PopUpMenu(rows, -1, ControlSize::regular, colorSchemeOf(this), this);
    menu->setObjectName(QStringLiteral("addDeviceMenuList"));
    // The menu deletes itself on closing and the QPointer then turns null, so neither the next
    // openMenu nor paintEvent can meet a dangling menu.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    connect(menu, &PopUpMenu::chosen, this, [this, rows](int index) {
        // The lower bound matters as much as the upper: a negative index cast to size_t would
        // become a huge one.
        if (index >= 0 && index < static_cast<int>(rows.size())) choose(rows[static_cast<std::size_t>(index)]);
    });
    menu_ = menu;
    // The list lines up with the drawn bezel, not with the widget, which is larger by
    // kControlMargin on each side. With a height of 30 and a margin of 3, say, the bezel ends at
    // 27 and the list starts at 29, a gap of 2.
    menu->pullDown(mapToGlobal(QPointF(kControlMargin, height() - kControlMargin + 2)), width() - 2 * kControlMargin);
}

// Adds up the parts paintEvent lays out from left to right: padding, text, a gap of 6, chevron,
// padding. The two must change together, or the text loses room or the chevron drifts from it.
QSize AddDeviceMenuButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const QSizeF chevron = SymbolProvider::shared().naturalSize("chevron.down"_sym, kChevronStyle);
    const ControlMetrics control = controlMetrics(ControlSize::regular);
    const qreal width = 2 * control.horizontalPadding + metrics.horizontalAdvance(text()) + 6 + chevron.width();
    // Rounded up, because cutting off a fraction would leave the text box narrower than the text:
    // 84.2 becomes 85.
    return QSize(static_cast<int>(std::ceil(width + 2 * kControlMargin)),
                 static_cast<int>(std::ceil(control.bezelHeight + 2 * kControlMargin)));
}

void AddDeviceMenuButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = colorSchemeOf(this);
    const ControlMetrics control = controlMetrics(ControlSize::regular);
    const QRectF bezel = QRectF(rect()).adjusted(kControlMargin, kControlMargin, -kControlMargin, -kControlMargin);
    // The button keeps its pressed look while its menu exists, not just while the mouse button is
    // down.
    paintBorderedBezel(painter, bezel, control.cornerRadius, scheme, {isDown() || menu_, isEnabled()});
    const QColor label = systemColor(isEnabled() ? SystemColor::label : SystemColor::tertiaryLabel, scheme);
    const QSizeF chevron = SymbolProvider::shared().naturalSize("chevron.down"_sym, kChevronStyle);
    // The right side gives up the chevron and its gap of 6 as well as the padding, so the text
    // cannot run under the chevron.
    const QRectF textBox =
        bezel.adjusted(control.horizontalPadding, 0, -(control.horizontalPadding + 6 + chevron.width()), 0);
    painter.setFont(font());
    painter.setPen(label);
    painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft, text());
    SymbolStyle style = kChevronStyle;
    style.color = label;
    SymbolProvider::shared().paint(painter,
                                   QRectF(bezel.right() - control.horizontalPadding - chevron.width(),
                                          bezel.center().y() - chevron.height() / 2, chevron.width(), chevron.height()),
                                   "chevron.down"_sym, style);
}

DeviceBatteriesSection::DeviceBatteriesSection(Dependencies dependencies, QWidget* parent)
    : QWidget(parent), deps_(dependencies)
{
    setObjectName(QStringLiteral("deviceBatteriesSection"));
    // deps_.drag is a reference, so the token lands in the page's own drag state, and one already
    // there is kept. Without a token isOwnStripDrag refuses every drag and nothing could be
    // reordered.
    if (deps_.drag.token.isEmpty()) deps_.drag.token = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    addDevice_ =
        new AddDeviceMenuButton([this] { return addDeviceItems(); }, [this](const QString& id) { addDevice(id); });
    column->addWidget(new ModernSettingsRow(
        ModernSettingsRow::Fields{
            "computermouse"_sym, sys(SystemColor::teal),
            localized(QStringLiteral("Devices in the menu bar"), "Menu bar settings row title"),
            localized(QStringLiteral("Show battery percentages for your keyboard, mouse, or AirPods right in the "
                                     "menu bar."),
                      "Menu bar settings row subtitle"),
            std::nullopt, 16, addDevice_},
        this));

    // One parent for the strip, its hint and both switches, so sync shows or hides them with a
    // single call.
    pinnedGroup_ = new QWidget(this);
    pinnedGroup_->setObjectName(QStringLiteral("pinnedDevicesGroup"));
    auto* group = new QVBoxLayout(pinnedGroup_);
    group->setContentsMargins(0, 0, 0, 0);
    group->setSpacing(0);
    group->addWidget(insetDivider(pinnedGroup_));

    auto* editor = new QWidget(pinnedGroup_);
    editor->setObjectName(QStringLiteral("stripEditor"));
    auto* editorColumn = new QVBoxLayout(editor);
    editorColumn->setContentsMargins(16, 12, 16, 12);
    editorColumn->setSpacing(8);
    auto* scroll = scroll_ = new QScrollArea(editor);
    scroll->setObjectName(QStringLiteral("stripScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The chip row is stretched to the width of the view, which gives the trailing stretch room to
    // keep a few chips at the left.
    scroll->setWidgetResizable(true);
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    // Made without a parent because setWidget below hands it to the scroll area, which then owns
    // it.
    chipRow_ = new QWidget;
    chipRow_->setObjectName(QStringLiteral("stripChips"));
    chipLayout_ = new QHBoxLayout(chipRow_);
    chipLayout_->setContentsMargins(0, 2, 0, 2);
    chipLayout_->setSpacing(8);
    // Added once and never removed. sync inserts the chips in front of it, counting from 0.
    chipLayout_->addStretch(1);
    scroll->setWidget(chipRow_);
    // setWidget turns the background filling on; the chips stand on the card.
    chipRow_->setAutoFillBackground(false);
    editorColumn->addWidget(scroll);
    hint_ = new QLabel(localized(QStringLiteral("Drag to reorder: the first item is the leftmost in your menu bar."),
                                 "Menu bar strip editor hint"),
                       editor);
    hint_->setObjectName(QStringLiteral("stripHint"));
    hint_->setTextFormat(Qt::PlainText);
    hint_->setWordWrap(true);
    hint_->setFont(systemFont(11));
    setTextSystemColor(hint_, SystemColor::secondaryLabel, 0.8);
    editorColumn->addWidget(hint_);
    group->addWidget(editor);

    // Each switch row below the strip, with its divider above it.
    const auto pinnedSwitchRow = [&](const platform::SettingKey<bool>& key, SettingSwitchRow::Fields fields) {
        group->addWidget(insetDivider(pinnedGroup_));
        const SettingSwitchRow made = settingSwitchRow(deps_.defaults, key, std::move(fields), pinnedGroup_);
        group->addWidget(made.row);
        return made.toggle;
    };
    // This key also decides whether the strip has an icon chip, so it is observed below; flipping
    // the switch comes back through sync.
    showIconSwitch_ = pinnedSwitchRow(
        menubar::kShowAmbrelIconInMenuBar,
        {"menubar.rectangle"_sym, sys(SystemColor::green),
         localized(QStringLiteral("Show Ambrel icon"), "Menu bar settings row title"),
         localized(QStringLiteral("Off shows only your devices. The icon returns automatically when none of your "
                                  "devices can be shown."),
                   "Menu bar settings row subtitle"),
         "showAmbrelIconSwitch", 13});
    // No chip depends on this key, so the section does not observe it.
    pinBarsSwitch_ = pinnedSwitchRow(
        menubar::kMenuBarDevicePinBars,
        {"battery.75percent"_sym, sys(SystemColor::orange),
         localized(QStringLiteral("Battery bar under devices"), "Menu bar settings row title"),
         localized(QStringLiteral("A thin bar under each device shows its level at a glance. Turns orange under "
                                  "20% and red under 10%."),
                   "Menu bar settings row subtitle"),
         "pinBarsSwitch", 13});
    column->addWidget(pinnedGroup_);

    MenuBarDevicePinsManager& pins = deps_.pinsManager;
    connect(&pins, &MenuBarDevicePinsManager::pinsChanged, this, [this] { sync(); });
    // Moving the icon among the pins can leave the pins themselves unchanged, so pinsChanged alone
    // would not be enough to follow it.
    connect(&pins, &MenuBarDevicePinsManager::ambrelIconIndexChanged, this, [this] { sync(); });
    // The strip shows the icon's chip by the key.
    observers_.push_back(deps_.defaults.observe(menubar::kShowAmbrelIconInMenuBar.key(),
                                                [this](const QString&, const platform::Value&) { sync(); }));
    // The first pass creates the chips for the pins that already exist and hides the group when
    // there are none.
    sync();
}

DeviceBatteriesSection::~DeviceBatteriesSection() = default;

std::vector<menubarpage::StripChipItem> DeviceBatteriesSection::stripItems() const
{
    return menubarpage::stripChipItems(deps_.pinsManager.pins(), deps_.pinsManager.ambrelIconIndex(),
                                       menubar::kShowAmbrelIconInMenuBar.readFrom(deps_.defaults));
}

std::vector<BluetoothDevice> DeviceBatteriesSection::addableDevices() const
{
    // The qualification is needed: inside the class the bare name finds this member, which takes
    // no arguments.
    return menubarpage::addableDevices(deps_.bluetoothService.devices(), deps_.pinsManager.pins());
}

// The device's id travels as the row's data and comes back through choose to addDevice. The result
// is never empty, so the menu always has a line to show.
std::vector<PopUpItem> DeviceBatteriesSection::addDeviceItems() const
{
    std::vector<PopUpItem> items;
    for (const BluetoothDevice& device : addableDevices())
        items.push_back({PopUpItem::Kind::item, device.name, device.id, {}, deviceSymbol(device), true, {}});
    if (items.empty()) {
        // A disabled row without data. With two known devices that are both pinned, the flag is
        // true and the text says there are no more to add; with no known device it says none was
        // detected.
        items.push_back({PopUpItem::Kind::item,
                         menubarpage::addDeviceEmptyText(!deps_.bluetoothService.devices().empty()),
                         {},
                         {},
                         {},
                         false,
                         {}});
    }
    return items;
}

void DeviceBatteriesSection::addDevice(const QString& deviceID)
{
    // The list as it is now: the device may have gone since the menu opened.
    const std::vector<BluetoothDevice> devices = addableDevices();
    const auto device =
        std::find_if(devices.begin(), devices.end(), [&](const BluetoothDevice& d) { return d.id == deviceID; });
    // Also stops a device that was pinned by other means while the menu was open, since
    // addableDevices no longer lists it.
    if (device == devices.end()) return;
    // The strip is not touched here; it follows when the manager emits pinsChanged.
    deps_.pinsManager.pin(*device);
    // Written only after a device was really pinned: the early return above leaves the tip unused.
    devicesui::kHasSeenMenuBarPinTip.writeTo(deps_.defaults, true);
}

// The caller owns the result until it hands it on; runDrag gives it to the QDrag, which takes it
// over.
QMimeData* DeviceBatteriesSection::beginStripDrag(const QString& id)
{
    // Chips learn from this key what is being dragged; moveOnDropEntered moves nothing while it is
    // unset.
    deps_.drag.draggedStripKey = id;
    auto* mime = new QMimeData;
    mime->setText(id);
    // The text alone could come from any application. The token under the private type is what
    // isOwnStripDrag compares.
    mime->setData(QString::fromLatin1(menubarpage::kStripDragMimeType), deps_.drag.token);
    return mime;
}

void DeviceBatteriesSection::endStripDrag()
{
    deps_.drag.draggedStripKey.reset();
}

void DeviceBatteriesSection::runDrag(StripChip& chip)
{
    auto* drag = new QDrag(&chip);
    // Has to come before exec, since chips may be entered as soon as the drag runs and need the
    // dragged id by then.
    drag->setMimeData(beginStripDrag(chip.id()));
    drag->setPixmap(chip.grab());
    // The cursor's place inside the chip, so the picture hangs from the point where it was grabbed
    // instead of jumping to a corner.
    drag->setHotSpot(chip.mapFromGlobal(QCursor::pos()));
    // The platform's drag runs its own event loop until the button comes up; the chip stays alive meanwhile because
    // reorders only move chips. However it ended, the strip drag is over.
    const QPointer<DeviceBatteriesSection> alive(this);
    drag->exec(Qt::MoveAction);
    // The section may have been destroyed inside the drag's event loop; its members must not be
    // touched then.
    if (alive) endStripDrag();
}

// Goes by order_ because the map is sorted by id, not by strip position. Entries whose widget has
// been destroyed are left out.
std::vector<StripChip*> DeviceBatteriesSection::chips() const
{
    std::vector<StripChip*> list;
    for (const QString& id : order_)
        if (const auto it = chips_.find(id); it != chips_.end() && it->second) list.push_back(it->second.data());
    return list;
}

// Null for an unknown id and also for a chip whose widget has been destroyed.
StripChip* DeviceBatteriesSection::chip(const QString& id) const
{
    const auto it = chips_.find(id);
    return it == chips_.end() ? nullptr : it->second.data();
}

// Works in three passes: pair each item with its chip or create one, retire the chips left over,
// then lay out the row and size it. With chips A, B and the icon, and items A, icon, C, the first
// two are kept, C is created and B is retired.
void DeviceBatteriesSection::sync()
{
    const std::vector<menubarpage::StripChipItem> items = stripItems();
    const auto startDrag = [this](StripChip& chip) { runDrag(chip); };

    std::map<QString, QPointer<StripChip>> kept;
    std::vector<QString> order;
    for (const menubarpage::StripChipItem& item : items) {
        QPointer<StripChip> chip;
        if (const auto it = chips_.find(item.id); it != chips_.end() && it->second) {
            chip = it->second;
            // Taking each reused chip out of the old map leaves exactly the retired ones there for
            // the loop below.
            chips_.erase(it);
        }
        if (item.pin) {
            // The cast gives null both for a new item and for a chip of the other class, so both
            // cases go on to create a chip; deleting a null pointer does nothing.
            if (auto* pinChip = qobject_cast<MenuBarPinChip*>(chip.data()))
                pinChip->setPin(*item.pin);
            else {
                delete chip.data();
                // A copy, because the item belongs to a list that ends with this call while the
                // chip's callback lives on.
                const QString pinID = item.id;
                chip = new MenuBarPinChip(
                    *item.pin, [this, pinID] { deps_.pinsManager.removePin(pinID); }, deps_.drag, deps_.pinsManager,
                    startDrag, chipRow_);
            }
        } else if (!qobject_cast<AmbrelIconChip*>(chip.data())) {
            delete chip.data();
            chip = new AmbrelIconChip(deps_.drag, deps_.pinsManager, startDrag, chipRow_);
        }
        kept[item.id] = chip;
        order.push_back(item.id);
    }
    // Chips whose item went; one may be the source of a running drag or the sender of a click, so they go later.
    for (auto& [id, chip] : chips_)
        if (chip) {
            // deleteLater waits for the event loop, so without this the retired chip would stay on
            // screen until then.
            chip->hide();
            chip->deleteLater();
        }
    // Only now, since the loop above still needs the old map.
    chips_ = std::move(kept);
    order_ = std::move(order);

    // Re-lay the row in strip order, without animation; the trailing stretch stays last.
    for (const QString& id : order_)
        chipLayout_->removeWidget(chips_[id]);
    // All kept chips were taken out first, so inserting at 0, 1, 2 rebuilds the order exactly. A
    // retired chip still waiting for its deletion ends up behind them, hidden and taking no room.
    for (std::size_t i = 0; i < order_.size(); ++i) {
        StripChip* chip = chips_[order_[i]];
        chipLayout_->insertWidget(static_cast<int>(i), chip, 0, Qt::AlignVCenter);
        // Needed before the height is read below, because a layout treats a hidden widget as
        // empty.
        chip->show();
    }

    chipRow_->adjustSize();
    // With both scroll bars off the view has to be exactly as tall as the row. Chips 24 high, say,
    // give 28 with the margins of 2 above and below.
    scroll_->setFixedHeight(chipLayout_->sizeHint().height());
    // Asks for pins, not strip items: with no pin and the icon shown there is still one item, yet
    // the group stays hidden.
    pinnedGroup_->setVisible(!deps_.pinsManager.pins().empty());
}

} // namespace menubarpage
