#pragma once

namespace alertspage {
class NewAlertsSettingsView;
}

namespace shots {

// Readies the Alerts page for its review shot ("settings-alerts-*.png"): the first of the Mac's alert cards open
// (low battery first, else charged), so its editor and preview show. With no alert on the page it changes nothing.
// Answers whether a card was opened.
bool openFirstAlertCardForReview(alertspage::NewAlertsSettingsView& page);
} // namespace shots
