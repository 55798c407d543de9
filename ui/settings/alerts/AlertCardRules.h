#pragma once

#include "battery/BatteryAlert.h"
#include "ui/kit/SymbolName.h"
#include "ui/kit/SystemColor.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <array>
#include <cstdint>
#include <optional>

namespace battery {
class SoundRegistry;
} // namespace battery

namespace alertspage {

// The rules of an alert card and its editor, without widgets.

// The type symbol of the card's summary: "battery.25" for low battery, "battery.100.bolt" for charged.
kit::SymbolName alertTypeSymbol(battery::AlertType type);
// The system's named colour an alert colour is drawn in.
kit::SystemColor alertSystemColor(battery::AlertColor color);
// The colours the editor offers for an alert of `type`, in order: low battery red, orange; charged green, yellow.
std::array<battery::AlertColor, 2> alertSwatches(battery::AlertType type);

// The collapsed summary of an editing copy: the position's name, then "Border Glow", "Persistent" and "Sound" when
// they apply, joined with " • ". "Sound" needs a file name the registry finds that is not "No Sound" (by id).
struct AlertSummary {
    QStringList tags;
    QString line;
};
AlertSummary alertSummary(const battery::BatteryAlert& editing, const battery::SoundRegistry& registry);

// The percentage pill: 15 → "15%".
QString percentPillText(std::int64_t percentage);
// The charge-limit section's explanation: while the stored alert is linked, that the limit is enforced; otherwise
// the offer to stop charging at the editing copy's `percentage`.
QString chargeLimitExplanation(bool linked, std::int64_t percentage);
// Whether a card shows the charge-limit section: a charged alert of the Mac's own battery, with a callback to link it.
bool showsChargeLimitSection(const battery::BatteryAlert& alert, bool hasCallback);
// What the percentage slider writes: its value truncated toward zero; nothing for a value that is not finite.
std::optional<std::int64_t> sliderPercentage(double value);

// A card's editing copy of its stored alert, with the unsaved flag.
//  - A stored alert that differs (compared whole) replaces the copy and drops unsaved edits; an equal one keeps them.
//  - Every edit marks the copy unsaved, also one that writes the value already there.
//  - Handing the copy over (Save, or the charge-limit switch with unsaved edits) clears the flag.
//  - Opening and closing the card do not touch it.
class AlertEditingState {
public:
    explicit AlertEditingState(const battery::BatteryAlert& stored) : stored_(stored), copy_(stored) {}

    const battery::BatteryAlert& stored() const { return stored_; }
    const battery::BatteryAlert& copy() const { return copy_; }
    bool hasUnsavedChanges() const { return unsaved_; }

    // The owner's redraw with `alert`; true when it differed and the copy was reset.
    bool storedAlertChanged(const battery::BatteryAlert& alert);
    template <typename Edit> void edit(Edit&& change)
    {
        change(copy_);
        unsaved_ = true;
    }
    // "Save": the copy to hand over; the flag is cleared.
    battery::BatteryAlert save();
    // The charge-limit switch: the copy to hand over first when it holds unsaved edits (the flag is cleared), else
    // nothing.
    std::optional<battery::BatteryAlert> takeUnsavedEdits();

private:
    battery::BatteryAlert stored_;
    battery::BatteryAlert copy_;
    bool unsaved_ = false;
};

} // namespace alertspage
