/*
 * Shows the mock devices as rows that edit the services directly and are redrawn from them. A
 * click or a slider move writes to the device service or the pins manager; their signals reach the
 * card's refresh, which has the rows read the settings, the live devices and the pins again. The
 * widgets are thus a view, and a change made elsewhere shows up the same way. Switching a mock
 * off, or clearing them all, removes pins before mocks, and that order has to stay.
 */
#include "ui/developer/DevMockDevicesCard.h"

#include "devices/BluetoothDeviceService.h"
#include "devices/MenuBarDevicePinsManager.h"
#include "foundation/Localized.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/ModernSlider.h"
#include "ui/kit/ShapeEffects.h"
#include "ui/kit/ShapePath.h"
#include "ui/kit/SymbolProvider.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

using namespace kit;
using namespace foundation;
using namespace devices;

namespace developer {

namespace {

// Marks the identifiers of pins that belong to mocks; clearing the pins relies on it to tell them
// from those of real devices.
constexpr const char* kMockPrefix = "mock:";

// A mini checkbox: a rounded square, filled with the accent and checked while on.
class MiniCheckBox final : public QAbstractButton {
public:
    explicit MiniCheckBox(QWidget* parent) : QAbstractButton(parent)
    {
        // Being checkable, the button flips its state before clicked is sent, so the handler's
        // argument is the new state.
        setCheckable(true);
        setFocusPolicy(Qt::NoFocus);
        setFixedSize(12, 12);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ColorScheme scheme = colorSchemeOf(this);
        // Inset by half a unit: the 12 by 12 box runs from 0.5 to 11.5, which leaves room for a
        // 1-wide outline centred on the path. Without it the widget's edge would cut off half the
        // line.
        const QPainterPath box = continuousRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3);
        if (isChecked()) {
            painter.fillPath(box, systemColor(SystemColor::controlAccent, scheme));
            QPen pen(Qt::white, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            painter.setPen(pen);
            // The tick goes down from the left to its lowest point at (5.2, 8.5) and up to the
            // right. The points are absolute and fit the fixed size of 12, so a new size needs new
            // points.
            painter.drawPolyline(QPolygonF{{3, 6.2}, {5.2, 8.5}, {9, 3.8}});
        } else {
            painter.fillPath(box, systemColor(SystemColor::controlBackground, scheme));
            strokePath(painter, box, withOpacity(systemColor(SystemColor::label, scheme), 0.25), 1);
        }
    }
};

// A plain button showing one symbol at 9 points in a colour and opacity that its owner sets.
class SymbolToggle final : public QAbstractButton {
public:
    explicit SymbolToggle(QWidget* parent) : QAbstractButton(parent)
    {
        setFocusPolicy(Qt::NoFocus);
        setFixedSize(14, 14);
    }
    // Sets the look and asks for a repaint; it does not make the widget visible. The name hides
    // QWidget::show() in this class, so the row uses setVisible for that. The text is not painted,
    // but lets the current symbol be read from outside.
    void show(const SymbolName& symbol, SystemColor color, double opacity)
    {
        symbol_ = symbol;
        color_ = color;
        opacity_ = opacity;
        setText(symbol.toString());
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor color = withOpacity(systemColor(color_, colorSchemeOf(this)), opacity_);
        if (isDown()) color = withOpacity(color, 0.5 * opacity_);
        SymbolProvider::shared().paint(painter, rect(), symbol_, {9, FontWeight::regular, color});
    }

private:
    // These hold until the first show() call replaces them.
    SymbolName symbol_ = "bolt.fill"_sym;
    SystemColor color_ = SystemColor::secondaryLabel;
    double opacity_ = 1;
};

SymbolName kindSymbol(const BluetoothDevice& device)
{
    const auto available = [](const QString& name) {
        return SymbolProvider::shared().isAvailable(SymbolName::fromString(name));
    };
    return SymbolName::fromString(DeviceKind::resolveSymbolName(device.kind.symbolCandidates(), available));
}

} // namespace

// One mock's controls. The handlers change the services and leave the widgets alone, apart from
// the check box, which flips itself; refresh() then brings the widgets in line.
class DevMockDevicesCard::Row final : public QWidget {
public:
    Row(const BluetoothDevice& mock, BluetoothDeviceService& devices, MenuBarDevicePinsManager& pins, QWidget* parent)
        : QWidget(parent), mock_(mock), devices_(devices), pins_(pins)
    {
        setObjectName(QStringLiteral("mockDeviceRow"));
        setProperty("mockID", mock.id);
        auto* line = new QHBoxLayout(this);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(4);
        check_ = new MiniCheckBox(this);
        check_->setObjectName(QStringLiteral("mockSwitch"));
        line->addWidget(check_);
        const SymbolName symbol = kindSymbol(mock);
        line->addWidget(
            new DevSymbolView(symbol, 10, FontWeight::regular, SystemColor::secondaryLabel,
                              QSize(14, DevSymbolView::naturalFrame(symbol, 10, FontWeight::regular).height()), this));
        name_ = new DevLabel(mock.name, systemFont(9), SystemColor::secondaryLabel, this);
        name_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        name_->setMinimumWidth(10);
        line->addWidget(name_, 1);
        line->addSpacing(2);
        // The getter gives 0 while the mock is off, when the slider is hidden. The setter does
        // nothing without a setting, so a late move cannot switch the mock on again; otherwise it
        // keeps the charging flag and drops the fraction, so 57.9 is stored as 57.
        slider_ = new ModernSlider(
            {[this] { return static_cast<double>(setting() ? setting()->percent : 0); },
             [this](double value) {
                 if (const auto current = setting())
                     devices_.setMockSetting(
                         mock_.id, BluetoothDeviceService::MockSetting{static_cast<int>(value), current->isCharging});
             }},
            0, 100, 1, SystemColor::controlAccent, this);
        slider_->setObjectName(QStringLiteral("mockLevel"));
        slider_->setFixedWidth(60);
        line->addWidget(slider_);
        // Digits of equal width in a fixed, right-aligned field keep the row still while the level
        // goes from 9% to 100%.
        percent_ = new DevLabel(QString(), systemFont(9, FontWeight::regular, FontDesign::monospacedDigits),
                                SystemColor::label, this);
        percent_->setFixedWidth(28);
        percent_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        line->addWidget(percent_);
        charging_ = new SymbolToggle(this);
        charging_->setObjectName(QStringLiteral("mockCharging"));
        charging_->setToolTip(localized(QStringLiteral("Charging"), "Developer mock device: its charging switch"));
        line->addWidget(charging_);
        pin_ = new SymbolToggle(this);
        pin_->setObjectName(QStringLiteral("mockPin"));
        line->addWidget(pin_);

        // Listens to clicked and not to toggled: refresh() calls setChecked, which can send
        // toggled, and the handler would then write to the service in answer to the service's own
        // signal.
        connect(check_, &QAbstractButton::clicked, this, [this](bool on) {
            if (on) {
                // Starts from the setting the service gives for this id, not from the level the
                // slider had before the mock was switched off.
                devices_.setMockSetting(mock_.id, BluetoothDeviceService::mockDevice(mock_.id));
                return;
            }
            // The pin goes first, so the strip never shows a pin for a device that is already gone.
            if (const BluetoothDevice* live = liveDevice()) pins_.unpin(*live);
            // An empty setting switches the mock off. The lookup above searches the service's
            // list, so after this call it could come back null and the pin would stay.
            devices_.setMockSetting(mock_.id, std::nullopt);
        });
        // The button is not checkable; the stored flag is what gets flipped, with the level kept:
        // 57% not charging becomes 57% charging.
        connect(charging_, &QAbstractButton::clicked, this, [this] {
            if (const auto setting = this->setting())
                devices_.setMockSetting(mock_.id,
                                        BluetoothDeviceService::MockSetting{setting->percent, !setting->isCharging});
        });
        // Pinning takes the service's own entry, looked up at the click, and not the row's copy of
        // the catalogue entry. If the service does not list the mock, the click has no effect.
        connect(pin_, &QAbstractButton::clicked, this, [this] {
            const BluetoothDevice* live = liveDevice();
            if (!live) return;
            if (pins_.isPinned(*live)) {
                pins_.unpin(*live);
            } else {
                pins_.pin(*live);
            }
        });
        refresh();
    }

    // Changes widgets and not the services, so it can run from their signals without setting off
    // another round.
    void refresh()
    {
        const auto setting = this->setting();
        check_->setChecked(setting.has_value());
        name_->setColor(setting ? SystemColor::label : SystemColor::secondaryLabel);
        // The list's type is spelled out because the four pointers have different types and none
        // could be deduced.
        for (QWidget* control : std::initializer_list<QWidget*>{slider_, percent_, charging_, pin_})
            control->setVisible(setting.has_value());
        // While the mock is off the hidden controls keep their old contents; they are brought up
        // to date here when it is switched on.
        if (setting) {
            // The slider has a getter for its value, so it is asked to repaint and no number is
            // handed over.
            slider_->update();
            percent_->setText(QStringLiteral("%1%").arg(setting->percent));
            charging_->show("bolt.fill"_sym, setting->isCharging ? SystemColor::green : SystemColor::secondaryLabel,
                            setting->isCharging ? 1.0 : 0.5);
            const BluetoothDevice* live = liveDevice();
            // A setting without a listed device counts as not pinned.
            const bool pinned = live && pins_.isPinned(*live);
            pin_->show(pinned ? "pin.fill"_sym : "pin"_sym, pinned ? SystemColor::indigo : SystemColor::secondaryLabel,
                       1.0);
            pin_->setToolTip(pinned ? localized(QStringLiteral("Unpin from menu bar"),
                                                "Developer mock device: removes its menu-bar pin")
                                    : localized(QStringLiteral("Pin to menu bar"),
                                                "Developer mock device: pins it to the menu bar"));
        }
    }

private:
    // Empty while the mock is off. Returns a copy, so the handlers can build a new setting from it
    // while the service replaces the old one.
    std::optional<BluetoothDeviceService::MockSetting> setting() const
    {
        const auto& settings = devices_.mockSettings();
        const auto found = settings.find(mock_.id);
        if (found == settings.end()) return std::nullopt;
        return found->second;
    }
    // Null if the service does not list the mock. The pointer leads into the service's list, so
    // look it up for each use and do not keep it across a change.
    const BluetoothDevice* liveDevice() const
    {
        for (const BluetoothDevice& device : devices_.devices())
            if (device.id == mock_.id) return &device;
        return nullptr;
    }

    BluetoothDevice mock_;
    BluetoothDeviceService& devices_;
    MenuBarDevicePinsManager& pins_;
    MiniCheckBox* check_ = nullptr;
    DevLabel* name_ = nullptr;
    ModernSlider* slider_ = nullptr;
    DevLabel* percent_ = nullptr;
    SymbolToggle* charging_ = nullptr;
    SymbolToggle* pin_ = nullptr;
};

DevMockDevicesCard::DevMockDevicesCard(BluetoothDeviceService& devices, MenuBarDevicePinsManager& pins, QWidget* parent)
    : DevSectionCard("rectangle.stack.badge.plus"_sym, QStringLiteral("Mock Devices"), SystemColor::indigo,
                     QStringLiteral("Pick devices, levels and menu bar pins"), parent),
      devices_(devices), pins_(pins)
{
    setObjectName(QStringLiteral("mockDevicesCard"));
    auto* list = new QVBoxLayout;
    list->setSpacing(4);
    for (const BluetoothDevice& mock : BluetoothDeviceService::builtInMockDevices()) {
        // The card is the parent and deletes the rows; rows_ just points to them for refresh().
        auto* row = new Row(mock, devices_, pins_, this);
        rows_.push_back(row);
        list->addWidget(row);
    }
    contentLayout()->addLayout(list);
    clear_ = new DevActionButton(
        "xmark.circle"_sym, QStringLiteral("Clear mock devices + their pins"), SystemColor::secondaryLabel, false,
        [this] { clearMocksAndTheirPins(devices_, pins_); }, this);
    clear_->setObjectName(QStringLiteral("clearMocks"));
    clear_->setToolTip(localized(QStringLiteral("Removes every mock row and any menu bar pins made for them. Real "
                                                "devices and their pins are untouched."),
                                 "Tooltip of the developer section's button that clears the mock devices"));
    contentLayout()->addWidget(clear_);

    // One handler serves three sources: the settings drive the switch, level and charging symbol,
    // while the pin symbol depends on both the device list and the pins.
    connect(&devices_, &BluetoothDeviceService::mockSettingsChanged, this, &DevMockDevicesCard::refresh);
    connect(&devices_, &BluetoothDeviceService::devicesChanged, this, &DevMockDevicesCard::refresh);
    connect(&pins_, &MenuBarDevicePinsManager::pinsChanged, this, &DevMockDevicesCard::refresh);
    // The rows have refreshed themselves when built; this call gives the clear button its first
    // state.
    refresh();
}

// Goes by the pins' identifiers and not by live devices, so it needs no card and no lookup of the
// mocks.
void DevMockDevicesCard::clearMocksAndTheirPins(BluetoothDeviceService& devices, MenuBarDevicePinsManager& pins)
{
    // A copy: removing a pin changes the list.
    const std::vector<MenuBarDevicePin> current = pins.pins();
    for (const MenuBarDevicePin& pin : current) {
        const QString id = pin.identifier();
        // The prefix must stand at the start and match in case: "mock:a" is removed, "a-mock:" and
        // "Mock:a" stay.
        if (id.startsWith(QLatin1String(kMockPrefix))) pins.removePin(id);
    }
    devices.clearMockDevices();
}

void DevMockDevicesCard::refresh()
{
    for (Row* row : rows_)
        row->refresh();
    // With no mock switched on the button is disabled.
    clear_->setEnabled(!devices_.mockSettings().empty());
}

} // namespace developer
