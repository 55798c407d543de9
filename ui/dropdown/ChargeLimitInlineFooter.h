#pragma once

#include "platform/NotificationCenter.h"
#include "ui/dropdown/ChargeLimitFooterRules.h"

#include <QtWidgets/QWidget>

#include <vector>

namespace dropdown {

struct DropdownEnvironment;

namespace chargelimitfooter {
class Hairline;
class OverrideRow;
class StateLine;
} // namespace chargelimitfooter

// The strip at the bottom of the battery header while charge management is on: a hairline, the state line (what
// charge control does now, the limit badge, "Set up" where the helper needs it) that opens the Charging page, and,
// where the one-time charge to 100 % is offered, a second hairline and the override row with its switch.
//
// It keeps no state: it redraws from the charging service whenever the battery or charging service publishes a
// change or a charging setting it shows changes. Main thread only; the environment outlives it.
class ChargeLimitInlineFooter : public QWidget {
    Q_OBJECT

public:
    explicit ChargeLimitInlineFooter(DropdownEnvironment& env, QWidget* parent = nullptr);

    // What the last redraw derived.
    const chargelimitfooter::Inputs& inputs() const { return inputs_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void render();
    void openChargingSettings();
    void toggleOverride();

    DropdownEnvironment& env_;
    chargelimitfooter::Inputs inputs_;
    chargelimitfooter::StateLine* stateLine_ = nullptr;
    chargelimitfooter::Hairline* overrideHairline_ = nullptr;
    chargelimitfooter::OverrideRow* overrideRow_ = nullptr;
};

} // namespace dropdown
