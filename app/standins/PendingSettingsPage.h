#pragma once

#include "ui/settings/SettingsPage.h"

#include <QtWidgets/QWidget>

// What a settings page shows until its own view exists: one rounded card saying the page is on its way, under the
// window's page header. Holds no state, timers or subscriptions.
class PendingSettingsPage final : public QWidget {
    Q_OBJECT
public:
    explicit PendingSettingsPage(SettingsPage page, QWidget* parent = nullptr);

    SettingsPage page() const { return page_; }

private:
    SettingsPage page_;
};
