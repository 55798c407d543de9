#pragma once

class QWidget;
namespace dropdown {
struct DropdownEnvironment;
} // namespace dropdown

namespace shots {

// The review shots of the dropdown's Battery Information section: the open dropdown with the section expanded and
// its power flow live (panel-battery-info-light.png and -dark.png).

// Asks the open dropdown's battery section to expand, as the status header's Draining pill does.
void expandBatteryInfoForReview(dropdown::DropdownEnvironment& env);
// Scrolls the dropdown so the expanded section shows from its header down as far as the panel allows.
void showBatteryInfoForReview(QWidget& panel);

} // namespace shots
