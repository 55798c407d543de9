#pragma once

#include "foundation/ModalAlert.h"

namespace kit {

// Runs `alert` as a modal message box in front of every application, its buttons in order (the first the default,
// the last the escape button when there are several), with the warning or information icon of its style. Answers
// the index of the button pressed, -1 when the box was closed otherwise or there is no widget application (tests,
// the command line) to ask.
int runModalAlert(const foundation::ModalAlert& alert);
// The same, answering also what was typed into the alert's secure field (runModalAlert ignores it). The field is
// never logged.
foundation::ModalAlertAnswer runModalAlertPanel(const foundation::ModalAlert& alert);

} // namespace kit
