#include "tools/shots/PowerFlowShots.h"

#include "battery/BatteryService.h"
#include "foundation/LogManager.h"
#include "foundation/SMCService.h"
#include "platform/ManualScheduler.h"
#include "platform/UserDefaults.h"
#include "platform/sim/SimPowerSources.h"
#include "platform/sim/SimRegistry.h"
#include "platform/sim/SimSmcUserClient.h"
#include "platform/sim/SimSystemInfo.h"
#include "power/ChargerCheckService.h"
#include "power/USBPeripheralService.h"
#include "sim/InProcessChannel.h"
#include "sim/Machine.h"
#include "sim/MachineService.h"
#include "tools/shots/ShotSupport.h"
#include "tools/shots/StockControlCheck.h"
#include "ui/kit/Card.h"
#include "ui/kit/ColorScheme.h"
#include "ui/power/PowerFlowView.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

#include <chrono>
#include <memory>

using namespace foundation;
using namespace battery;
using namespace power;
using namespace powerui;
using namespace kit;

namespace shots {

namespace {

using platform::Value;
using namespace std::chrono_literals;

constexpr int kMargin = 24;
constexpr int kCardWidth = 380;

// The simulated Mac's registry with USB devices laid on top: the simulator models none, and the peripheral
// service finds them by class like any other entry. Their ids lie far above the simulator's.
class RegistryWithUSBDevices final : public platform::Registry {
public:
    static constexpr platform::RegistryEntryId kFirstDeviceId = 0x7000'0000'0000'0001;

    RegistryWithUSBDevices(platform::Registry& inner, std::vector<Value::Dictionary> devices)
        : inner_(inner), devices_(std::move(devices))
    {
    }

    std::vector<platform::RegistryEntryId> matchingServices(const QString& className) override
    {
        if (className != QLatin1String("IOUSBHostDevice")) return inner_.matchingServices(className);
        std::vector<platform::RegistryEntryId> ids;
        for (std::size_t i = 0; i < devices_.size(); ++i)
            ids.push_back(kFirstDeviceId + i);
        return ids;
    }
    platform::Result<std::vector<platform::RegistryEntryId>, platform::RegistryMatchError>
    lookupServices(const QString& className) override
    {
        if (className == QLatin1String("IOUSBHostDevice")) return Registry::lookupServices(className);
        return inner_.lookupServices(className);
    }
    std::optional<QString> className(platform::RegistryEntryId entry) override
    {
        if (device(entry)) return QStringLiteral("IOUSBHostDevice");
        return inner_.className(entry);
    }
    std::optional<Value::Dictionary> properties(platform::RegistryEntryId entry) override
    {
        if (const Value::Dictionary* found = device(entry)) return *found;
        return inner_.properties(entry);
    }
    std::optional<Value> property(platform::RegistryEntryId entry, const QString& key) override
    {
        if (const Value::Dictionary* found = device(entry)) {
            const auto it = found->find(key);
            if (it == found->end()) return std::nullopt;
            return it->second;
        }
        return inner_.property(entry, key);
    }
    platform::RegistryEntryId serviceRoot() override { return inner_.serviceRoot(); }
    std::vector<platform::RegistryEntryId> children(platform::RegistryEntryId entry) override
    {
        if (device(entry)) return {};
        return inner_.children(entry);
    }

private:
    const Value::Dictionary* device(platform::RegistryEntryId entry) const
    {
        if (entry < kFirstDeviceId || entry - kFirstDeviceId >= devices_.size()) return nullptr;
        return &devices_[entry - kFirstDeviceId];
    }

    platform::Registry& inner_;
    std::vector<Value::Dictionary> devices_;
};

// A portable SSD and a pair of earbuds in their case, as the USB host controller lists them.
std::vector<Value::Dictionary> deskDevices()
{
    return {
        {{"idVendor", 0x0781},
         {"idProduct", 0x5591},
         {"USB Product Name", "Extreme Portable SSD"},
         {"Requested Power", 448},
         {"bDeviceClass", 0},
         {"locationID", std::uint64_t{0x01100000}}},
        {{"idVendor", 0x05AC},
         {"idProduct", 0x2011},
         {"USB Product Name", "AirPods Pro"},
         {"Requested Power", 250},
         {"bDeviceClass", 0},
         {"locationID", std::uint64_t{0x01200000}}},
    };
}

// One simulated Mac with the services the card observes, as the application wires them.
struct SimulatedMac {
    SimulatedMac(std::unique_ptr<sim::Machine> machine, std::vector<Value::Dictionary> usbDevices,
                 const QString& defaultsPath)
        : channel(std::move(machine)), powerSources(channel, scheduler), simRegistry(channel, scheduler),
          registry(simRegistry, std::move(usbDevices)), systemInfo(channel), smcClient(channel), log(memoryOnlyLog()),
          smc(registry, smcClient, log), defaults(QStringLiteral("io.tarnwick.ambrel.shots"), defaultsPath),
          battery(powerSources, registry, systemInfo, smc, defaults, scheduler, log), work(scheduler),
          chargerCheck({defaults, scheduler, log, registry, systemInfo, work, [] { return false; }}),
          peripherals({registry, scheduler, log, work})
    {
        settle();
    }
    ~SimulatedMac()
    {
        battery.stopLivePower(QString::fromLatin1(BatteryService::settingsChargersOwner));
        settle();
    }

    // Waits for the battery service's reads and the worker's, and runs what they posted, until nothing is left.
    void settle()
    {
        do {
            battery.readQueue().sync([] {});
            work.waitUntilIdle();
        } while (scheduler.runPending() > 0);
    }
    // One deadline at a time, so each read lands when its timer fired.
    void advance(platform::Duration duration)
    {
        const platform::Duration until = scheduler.elapsed() + duration;
        settle();
        for (auto next = scheduler.nextDeadline(); next && *next <= until; next = scheduler.nextDeadline()) {
            scheduler.advance(*next - scheduler.elapsed());
            settle();
        }
        scheduler.advance(until - scheduler.elapsed());
        settle();
    }

    // As the chargers card runs it: the charger check follows the plug, live power samples every second, and the
    // clock passes the charger check's settle steps.
    void runLive()
    {
        chargerCheck.start(battery);
        battery.startLivePower(QString::fromLatin1(BatteryService::settingsChargersOwner));
        advance(12s);
    }

    platform::ManualScheduler scheduler;
    sim::InProcessChannel channel;
    platform::SimPowerSources powerSources;
    platform::SimRegistry simRegistry;
    RegistryWithUSBDevices registry;
    platform::SimSystemInfo systemInfo;
    platform::SimSmcUserClient smcClient;
    LogManager log;
    SMCService smc;
    platform::UserDefaults defaults;
    BatteryService battery;
    platform::BackgroundWork work;
    ChargerCheckService chargerCheck;
    USBPeripheralService peripherals;
};

struct Shot {
    const char* name;
    const char* scenario;
    bool withUSBDevices;
    bool live; // runs the live sampling; without it the card has no reading yet
    // The adapter's name, which carries the charger's nameplate rating; none keeps the scenario's.
    const char* chargerName = nullptr;
    // W the Mac itself draws; 0 keeps the scenario's.
    double loadWatts = 0;
};

// The card's chrome as the chargers card lays it: a faint rounded inset, the card inside it.
Card::Style insetStyle()
{
    Card::Style style;
    style.material.reset();
    style.cornerRadius = 12;
    style.fill = dynamicColor(SystemColor::label).opacity(0.03);
    style.stroke = dynamicColor(SystemColor::label).opacity(0.08);
    style.strokeWidth = 0.5;
    style.padding = QMargins(12, 12, 12, 12);
    return style;
}

} // namespace

platform::Result<QStringList, QString> renderPowerFlowShots(const QString& dir)
{
    using Rendered = platform::Result<QStringList, QString>;
    if (!QDir().mkpath(dir)) return Rendered::failure(QStringLiteral("cannot create ") + dir);
    QTemporaryDir scratch;
    if (!scratch.isValid()) return Rendered::failure(QStringLiteral("no temporary folder"));

    const Shot shots[] = {
        // A named 96 W charger behind the scenario's 3 A cable, so the verdict blames the cable.
        {"power-flow-charging", "laptop-3a-cable", false, true, "96W USB-C Power Adapter"},
        // Busy enough that the Mac's own share stays above the devices' estimates.
        {"power-flow-battery", "laptop-apple-silicon-battery", true, true, nullptr, 16},
        {"power-flow-placeholder", "laptop-apple-silicon-battery", false, false},
    };
    QStringList written;
    for (const Shot& shot : shots) {
        auto machine = sim::loadScenario(QString::fromLatin1(shot.scenario));
        if (!machine)
            return Rendered::failure(QString::fromLatin1(shot.scenario) + QStringLiteral(": ") + machine.error());
        if (shot.loadWatts > 0) {
            if (auto set = machine.value()->set(QStringLiteral("system.loadWatts"), shot.loadWatts); !set)
                return Rendered::failure(set.error());
        }
        if (shot.chargerName) {
            sim::Machine& mac = *machine.value();
            mac.setCharger(mac.charger(), mac.battery().adapter().watts, QString::fromUtf8(shot.chargerName));
        }
        SimulatedMac mac(std::move(machine).value(),
                         shot.withUSBDevices ? deskDevices() : std::vector<Value::Dictionary>{},
                         scratch.filePath(QString::fromLatin1(shot.name) + QStringLiteral(".json")));
        if (shot.live) mac.runLive();

        for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            QWidget window;
            setWindowColorScheme(&window, scheme);
            window.setAutoFillBackground(true);
            auto* layout = new QVBoxLayout(&window);
            layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
            auto* card = new Card(insetStyle(), &window);
            card->setFixedWidth(kCardWidth);
            layout->addWidget(card, 0, Qt::AlignTop | Qt::AlignLeft);
            auto* view = new PowerFlowView(
                PowerFlowView::Dependencies{mac.battery, mac.peripherals, mac.chargerCheck, {}, mac.scheduler}, card);
            view->setIsLive(true);
            card->contentLayout()->addWidget(view);
            window.show();
            QApplication::processEvents();
            window.adjustSize();
            QApplication::processEvents();

            const QString name = QString::fromLatin1(shot.name) + u'-' + schemeName(scheme) + QStringLiteral(".png");
            if (auto clean = checkNoStockControls(window, name); !clean) return Rendered::failure(clean.error());
            const auto saved = saveShot(window.grab(), QDir(dir).filePath(name));
            if (!saved) return Rendered::failure(saved.error());
            written << saved.value();
        }
    }
    return Rendered::success(written);
}

} // namespace shots
