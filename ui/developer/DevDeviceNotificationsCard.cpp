/*
 * Fills the card in two parts: a list that is thrown away and rebuilt when the device service
 * reports a change, and below it a diagnostic button that is made once. A rebuild reads the
 * service's devices, lets the tests bring their selected device in line with them, then lays out
 * the per-device buttons and the arbitrary test's controls. Those controls load their values from
 * the tests' custom fields and write user input back there, so throwing them away costs no choice.
 * Clicks end in the tests, which fire the alerts, or in the GATT diagnostic.
 */
#include "ui/developer/DevDeviceNotificationsCard.h"

#include "devices/BluetoothDeviceService.h"
#include "devices/GATTDiagnostic.h"
#include "foundation/Localized.h"
#include "foundation/LogManager.h"
#include "ui/developer/DevCardLayout.h"
#include "ui/developer/DeveloperEnvironment.h"
#include "ui/developer/DeveloperTests.h"
#include "ui/dropdown/DropdownEnvironment.h"
#include "ui/kit/ColorSwatch.h"
#include "ui/kit/PopUpButton.h"
#include "ui/kit/SettingsSwitch.h"
#include "ui/kit/SymbolProvider.h"
#include "ui/kit/TintedMiniButton.h"
#include "ui/settings/alerts/AlertCardRules.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

using namespace dropdown;
using namespace kit;
using namespace alertspage;
using namespace foundation;
using namespace battery;
using namespace devices;

namespace developer {

using devcardlayout::clearLayout;
using devcardlayout::divider;
using devcardlayout::hbox;
using devcardlayout::miniSlider;
using devcardlayout::SwitchRow;
using devcardlayout::switchRow;

namespace {

// Made without a parent: Qt gives the label one when it enters a layout that belongs to a widget.
DevLabel* rowLabel(const QString& text)
{
    return new DevLabel(text, systemFont(10), SystemColor::secondaryLabel);
}

// The controls of the arbitrary device test: device, type, colour, level, position and glow. They read and write the
// tests' view state, so a rebuild for a new device list keeps every choice.
QWidget* arbitraryDeviceTestControls(DeveloperTests& tests, const std::vector<BluetoothDevice>& devices,
                                     QWidget* parent)
{
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("arbitraryDeviceTestControls"));
    auto* rows = new QVBoxLayout(box);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);

    // Every device, not only the rows' first six.
    auto* picker = new PopUpButton(PopUpButton::Style::bordered, ControlSize::small, box);
    picker->setObjectName(QStringLiteral("testDevicePicker"));
    for (const BluetoothDevice& device : devices)
        picker->addItem(device.name, device.id);
    // Finds the stored choice by device id and not by row, so it follows the device when a new
    // list arrives in another order. The handler is connected after this, so restoring the choice
    // writes nothing back.
    picker->setCurrentIndex(picker->findData(tests.customDeviceTestID));
    QObject::connect(picker, &PopUpButton::activated, box,
                     [picker, &tests](int) { tests.customDeviceTestID = picker->currentData().toString(); });
    rows->addWidget(hbox(
        box, 4, {rowLabel(localized(QStringLiteral("Device:"), "Developer device test: the device")), picker}, true));

    auto* type = new PopUpButton(PopUpButton::Style::bordered, ControlSize::small, box);
    type->setObjectName(QStringLiteral("testDeviceType"));
    type->addItem(localized(QStringLiteral("Low Battery"), "Developer device test: a low-battery alert"),
                  QStringLiteral("lowBattery"));
    type->addItem(localized(QStringLiteral("Charged"), "Developer device test: a charged alert"),
                  QStringLiteral("charged"));
    // Index 0 is the low-battery alert and 1 the charged one, here and in the handler below; the
    // order of the two addItem calls has to match both. A stored type other than lowBattery shows
    // as "Charged".
    type->setCurrentIndex(tests.customDeviceTestType == AlertType::lowBattery ? 0 : 1);
    QObject::connect(type, &PopUpButton::activated, box, [&tests](int index) {
        tests.customDeviceTestType = index == 0 ? AlertType::lowBattery : AlertType::charged;
    });
    rows->addWidget(hbox(
        box, 6, {rowLabel(localized(QStringLiteral("Type:"), "Developer device test: the alert type")), type}, true));

    // Four swatches, Auto first; no yellow.
    auto* swatches = new QWidget(box);
    auto* swatchLine = new QHBoxLayout(swatches);
    swatchLine->setContentsMargins(0, 0, 0, 0);
    swatchLine->setSpacing(4);
    // An empty optional stands for "Auto" and is stored as such in the tests. The second member
    // serves as the tooltip and, after "swatch", as the object name: the red one is "swatchRed".
    const std::pair<std::optional<AlertColor>, const char*> colors[] = {
        {std::nullopt, "Auto"}, {AlertColor::red, "Red"}, {AlertColor::orange, "Orange"}, {AlertColor::green, "Green"}};
    std::vector<ColorSwatch*> all;
    for (const auto& [color, tip] : colors) {
        auto* swatch = new ColorSwatch(color ? std::optional(alertSystemColor(*color)) : std::nullopt, swatches);
        swatch->setObjectName(QStringLiteral("swatch") + QString::fromLatin1(tip));
        swatch->setToolTip(QString::fromLatin1(tip));
        // Compares two optionals, so "Auto" is checked when the stored colour is empty. A stored
        // colour outside these four leaves all of them unchecked.
        swatch->setChecked(tests.customDeviceTestColor == color);
        all.push_back(swatch);
        swatchLine->addWidget(swatch);
    }
    // A second loop, because each handler copies the vector of swatches: connected inside the
    // first loop, the "Auto" handler would know no swatch but its own and could not uncheck the
    // others. A click on orange (i = 2) checks index 2 and unchecks 0, 1 and 3; a click on the
    // swatch already chosen leaves it checked. The colour is captured by value, as the array ends
    // with this function.
    for (std::size_t i = 0; i < all.size(); ++i) {
        QObject::connect(all[i], &QAbstractButton::clicked, box, [&tests, all, i, color = colors[i].first] {
            tests.customDeviceTestColor = color;
            for (std::size_t j = 0; j < all.size(); ++j)
                all[j]->setChecked(j == i);
        });
    }
    rows->addWidget(hbox(
        box, 6, {rowLabel(localized(QStringLiteral("Color:"), "Developer device test: the colour")), swatches}, true));

    auto* level = new DevLabel(QString(), systemFont(10), SystemColor::label);
    // Reads the level back from the tests, so the label shows what was stored. The cast matches
    // the %lld of the format and drops a fraction: 42.7 reads as 42.
    const auto showLevel = [level, &tests] {
        level->setText(formatLocalized(localized(QStringLiteral("Level: %lld%"), "Developer level test: its level"),
                                       {static_cast<long long>(tests.customDeviceTestLevel)}));
    };
    auto* slider = miniSlider(100, SystemColor::cyan, box, "testDeviceLevel",
                              {[&tests] { return tests.customDeviceTestLevel; },
                               [&tests, showLevel](double value) {
                                   // Stored first, since showLevel takes the number from the
                                   // tests; the other way round the label would lag one step
                                   // behind the slider.
                                   tests.customDeviceTestLevel = value;
                                   showLevel();
                               }});
    // The label starts out empty, and the slider's setter runs too late to give it its first text.
    showLevel();
    auto* levelRow = hbox(box, 4, {level, slider});
    // Item 1 is the slider, which takes the spare width while the label keeps its own. The cast
    // relies on hbox laying its row out with a QHBoxLayout.
    static_cast<QHBoxLayout*>(levelRow->layout())->setStretch(1, 1);
    rows->addWidget(levelRow);

    auto* position = new PopUpButton(PopUpButton::Style::bordered, ControlSize::small, box);
    position->setObjectName(QStringLiteral("testDevicePosition"));
    position->addItem(displayName(AlertPosition::top), QStringLiteral("top"));
    position->addItem(displayName(AlertPosition::center), QStringLiteral("center"));
    // Index 0 is the top and 1 the centre, as in the handler below. A stored position other than
    // top shows as the centre.
    position->setCurrentIndex(tests.customDeviceTestPosition == AlertPosition::top ? 0 : 1);
    QObject::connect(position, &PopUpButton::activated, box, [&tests](int index) {
        tests.customDeviceTestPosition = index == 0 ? AlertPosition::top : AlertPosition::center;
    });
    const SwitchRow glow = switchRow(localized(QStringLiteral("Glow"), "Developer device test: the screen glow"),
                                     SystemColor::cyan, box, "testDeviceGlow");
    // Set before the handler is connected, so loading the stored value does not count as a change
    // by the user.
    glow.toggle->setCheckedSilently(tests.customDeviceTestShowGlow);
    QObject::connect(glow.toggle, &QAbstractButton::toggled, box,
                     [&tests](bool on) { tests.customDeviceTestShowGlow = on; });
    rows->addWidget(hbox(
        box, 6,
        {rowLabel(localized(QStringLiteral("Pos:"), "Developer device test: the toast position")), position, glow.row},
        true));
    return box;
}

} // namespace

DevDeviceNotificationsCard::DevDeviceNotificationsCard(DeveloperTests& tests, QWidget* parent)
    : DevSectionCard("ipad.and.iphone"_sym, QStringLiteral("Device Notifications"), SystemColor::cyan,
                     QStringLiteral("Fire overlays for any detected Bluetooth device"), parent)
{
    setObjectName(QStringLiteral("deviceNotificationsCard"));
    // The rebuilt part has a layout of its own, so that clearing it leaves the divider and the
    // diagnostic button further down in place.
    auto* list = new QVBoxLayout;
    list->setSpacing(3);
    contentLayout()->addLayout(list);
    BluetoothDeviceService& service = tests.env().dropdown.bluetooth;
    const auto rebuild = [&tests, &service, list, this] {
        // The old contents go first; without this, each change of the devices would add another
        // set of rows below the last.
        clearLayout(list);
        const std::vector<BluetoothDevice>& devices = service.devices();
        // Runs before the controls are built, because the picker looks up the selected id in the
        // tests, and ahead of the early return, so the tests hear of an empty list too.
        tests.syncTestDeviceSelection(devices);
        if (devices.empty()) {
            auto* none = new DevLabel(
                localized(QStringLiteral("No devices detected"), "Developer device tests: the device list is empty"),
                systemFont(9), SystemColor::secondaryLabel, this);
            none->setObjectName(QStringLiteral("noDevices"));
            none->setContentsMargins(0, 2, 0, 2);
            list->addWidget(none);
            // With no device there is nothing to fire at, so the divider, the arbitrary test and
            // its button are left out until a change brings a device.
            return;
        }
        // Nine devices give six rows and two devices give two; those past the limit can still be
        // tested through the picker below.
        const std::size_t rows = std::min(devices.size(), DeveloperTests::kDeviceTestRows);
        for (std::size_t i = 0; i < rows; ++i) {
            const BluetoothDevice& device = devices[i];
            auto* row = new QWidget(this);
            row->setObjectName(QStringLiteral("deviceTestRow"));
            row->setProperty("deviceID", device.id);
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(0, 0, 0, 0);
            line->setSpacing(4);
            const auto available = [](const QString& name) {
                return SymbolProvider::shared().isAvailable(SymbolName::fromString(name));
            };
            const SymbolName symbol =
                SymbolName::fromString(DeviceKind::resolveSymbolName(device.kind.symbolCandidates(), available));
            // The fixed width of 14 makes the names start at the same x whatever the symbol's
            // width; the height is the symbol's own.
            line->addWidget(new DevSymbolView(
                symbol, 10, FontWeight::regular, SystemColor::secondaryLabel,
                QSize(14, DevSymbolView::naturalFrame(symbol, 10, FontWeight::regular).height()), row));
            auto* name = new DevLabel(device.name, systemFont(9), SystemColor::label, row);
            name->setMinimumWidth(10);
            // The size hint is ignored across, so a long name cannot widen the card; the name
            // takes what the symbol and the buttons leave, down to 10.
            name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            line->addWidget(name, 1);
            auto* low =
                new TintedMiniButton(localized(QStringLiteral("Low"), "Developer device test: a low-battery toast"),
                                     SystemColor::orange, row);
            low->setObjectName(QStringLiteral("lowTest"));
            auto* full = new TintedMiniButton(
                localized(QStringLiteral("Full"), "Developer device test: a charged toast"), SystemColor::green, row);
            full->setObjectName(QStringLiteral("fullTest"));
            // The device is captured as a copy: the loop's reference points into the service's
            // list, which may change while the row exists. The row is the connection's context, so
            // the connection ends with the row.
            QObject::connect(low, &QAbstractButton::clicked, row,
                             [&tests, device] { tests.fireDeviceTestAlert(device, AlertType::lowBattery); });
            QObject::connect(full, &QAbstractButton::clicked, row,
                             [&tests, device] { tests.fireDeviceTestAlert(device, AlertType::charged); });
            line->addWidget(low);
            line->addWidget(full);
            list->addWidget(row);
        }
        list->addWidget(divider(this));
        auto* heading = new DevLabel(localized(QStringLiteral("Test Arbitrary Device Notification"),
                                               "Heading of the developer section's arbitrary device test"),
                                     systemFont(10), SystemColor::cyan, this);
        list->addWidget(heading);
        list->addWidget(arbitraryDeviceTestControls(tests, devices, this));
        // Unlike the rows' buttons, this one asks the service for its devices at the click, and
        // the tests find the chosen device by the id the picker stored.
        auto* fire = new DevActionButton(
            "play.circle.fill"_sym, QStringLiteral("Test Device Notification"), SystemColor::cyan, true,
            [&tests, &service] { tests.fireArbitraryDeviceTest(service.devices()); }, this);
        fire->setObjectName(QStringLiteral("arbitraryDeviceTest"));
        fire->setToolTip(
            localized(QStringLiteral(
                          "Fires the overlay for the selected device at the chosen level with the current alert delay"),
                      "Tooltip of the developer section's arbitrary device test"));
        list->addWidget(fire);
    };
    // The signal reports later changes, so the first fill is done by hand. The card is the
    // signal's context, which stops rebuilds once the card, and with it the captured layout, is
    // gone.
    rebuild();
    QObject::connect(&service, &BluetoothDeviceService::devicesChanged, this, rebuild);

    contentLayout()->addWidget(divider(this));
    // Both pointers are taken once, here, and captured by value; the diagnostic may be null.
    GATTDiagnostic* gatt = tests.env().gattDiagnostic;
    LogManager* log = &tests.env().dropdown.log;
    auto* diagnostic = new DevActionButton(
        "iphone"_sym, QStringLiteral("GATT iPhone Battery Diagnostic"), SystemColor::cyan, true,
        [gatt, log] {
            // The button stays enabled without a diagnostic, and the click then leaves a line in
            // the log in place of a run.
            if (!gatt) {
                log->log(QStringLiteral("⚠️ GATT Diagnostic: not available in this build"));
                return;
            }
            gatt->run();
        },
        this);
    diagnostic->setObjectName(QStringLiteral("gattDiagnostic"));
    diagnostic->setToolTip(localized(QStringLiteral("Scan for iPhone/iPad, connect via GATT, check if Battery Service "
                                                    "(0x180F) is exposed. Results in logs."),
                                     "Tooltip of the developer section's GATT diagnostic"));
    contentLayout()->addWidget(diagnostic);
}

} // namespace developer
