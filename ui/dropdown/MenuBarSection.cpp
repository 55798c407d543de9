/*
 * Turns the dropdown's sections into stored text and back, and works out which of them are shown
 * in what order. loadOrder rebuilds a full order from the defaults, and orderedVisible filters it
 * for display. After a rearrangement, mergedFullOrder folds the new visible list back into the
 * full order, which saveOrder then stores. The functions keep no state of their own.
 */
#include "ui/dropdown/MenuBarSection.h"

#include "platform/UserDefaults.h"
#include "ui/kit/RawEnum.h"

#include <QtCore/QStringList>

#include <algorithm>

using namespace kit;

namespace dropdown {

namespace {

constexpr std::array<RawCase<MenuBarSection>, 3> kCases{{
    {MenuBarSection::batteryInfo, "battery"},
    {MenuBarSection::energyApps, "energy"},
    {MenuBarSection::connectedDevices, "devices"},
}};

bool contains(const std::vector<MenuBarSection>& list, MenuBarSection section)
{
    return std::find(list.begin(), list.end(), section) != list.end();
}

} // namespace

QString rawValue(MenuBarSection section)
{
    return rawOfCase(kCases, section);
}

std::optional<MenuBarSection> menuBarSectionFromRaw(const QString& raw)
{
    return caseFromRaw(kCases, raw);
}

std::vector<MenuBarSection> loadOrder(const platform::UserDefaults& defaults)
{
    const QString stored = kMenuBarSectionOrder.readFrom(defaults);
    std::vector<MenuBarSection> order;
    for (const QString& piece : stored.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const auto section = menuBarSectionFromRaw(piece);
        // Only saveOrder writes the string, so a repeat is a hand edit; each section is shown once.
        if (section && !contains(order, *section)) order.push_back(*section);
    }
    // Completes the list whatever was stored: "devices,foo" yields devices from the loop above,
    // then battery and energy are appended here.
    for (const MenuBarSection section : kAllMenuBarSections)
        if (!contains(order, section)) order.push_back(section);
    return order;
}

void saveOrder(platform::UserDefaults& defaults, const std::vector<MenuBarSection>& order)
{
    QStringList raw;
    for (const MenuBarSection section : order)
        raw << rawValue(section);
    kMenuBarSectionOrder.writeTo(defaults, raw.join(QLatin1Char(',')));
    // Every save marks the order as the user's, even one equal to the default, and that switches
    // off the devices-first move in orderedVisible.
    kMenuBarSectionOrderUserReordered.writeTo(defaults, true);
}

bool hasCustomOrder(const platform::UserDefaults& defaults)
{
    return kMenuBarSectionOrderUserReordered.readFrom(defaults) || kMenuBarSectionOrder.storedIn(defaults).has_value();
}

std::vector<MenuBarSection> orderedVisible(const std::vector<MenuBarSection>& fullOrder,
                                           const std::set<MenuBarSection>& visible, bool devicesFirst,
                                           bool hasCustomOrder)
{
    std::vector<MenuBarSection> shown;
    std::copy_if(fullOrder.begin(), fullOrder.end(), std::back_inserter(shown),
                 [&](MenuBarSection s) { return visible.count(s) > 0; });
    if (devicesFirst && !hasCustomOrder) {
        const auto devices = std::find(shown.begin(), shown.end(), MenuBarSection::connectedDevices);
        // Rotating this range brings devices to the front and keeps the rest in sequence: battery,
        // energy, devices becomes devices, battery, energy.
        if (devices != shown.end()) std::rotate(shown.begin(), devices, devices + 1);
    }
    return shown;
}

std::vector<MenuBarSection> mergedFullOrder(const std::vector<MenuBarSection>& fullOrder,
                                            const std::set<MenuBarSection>& visible,
                                            const std::vector<MenuBarSection>& newVisibleOrder)
{
    std::vector<MenuBarSection> merged = fullOrder;
    std::size_t next = 0;
    for (MenuBarSection& section : merged) {
        // With energy hidden, the full order battery, energy, devices and the new visible order
        // devices, battery give devices, energy, battery. When the new list runs out, the
        // remaining slots keep what they had.
        if (visible.count(section) == 0 || next >= newVisibleOrder.size()) continue;
        section = newVisibleOrder[next++];
    }
    return merged;
}

} // namespace dropdown
