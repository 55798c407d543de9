#pragma once

// End-to-end tests of the application built in this process over a real `ambrel-sim` and the helper it registers:
// the charging laptop at 60 % on a 96 W adapter, and the app with charge management on at 80 % and its helper
// approved and holding.

#include "integration/InProcessApp.h"
#include "integration/SystemProcesses.h"

#include "platform/UserDefaults.h"
#include "ui/dropdown/DropdownEnvironment.h"
#include "ui/dropdown/MenuBarDropdownView.h"
#include "ui/kit/DeveloperSettingKeys.h"

#include <QtCore/QProcess>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace testing_support {

class ManagedAppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home_.isValid());
        ASSERT_TRUE(home_.startSimulator(sim_, QStringLiteral("laptop-apple-silicon-charging")));
        ASSERT_EQ(home_.simulator({QStringLiteral("level"), QStringLiteral("60")}), 0);
        ASSERT_EQ(home_.simulator({QStringLiteral("plug"), QStringLiteral("96")}), 0);
    }
    void TearDown() override
    {
        ambrel_.reset();
        stop(sim_);
    }

    // Starts the app, switches charge management on at 80 % and approves the helper it registers.
    void startManagedApp(std::function<void(const overlays::ToastContent&)> onToast = {})
    {
        ambrel_ = std::make_unique<InProcessApp>(home_, std::move(onToast));
        ASSERT_TRUE(ambrel_->error.isEmpty()) << ambrel_->error.toStdString();
        ASSERT_TRUE(home_.waitForLogLine(QStringLiteral("🚀 SESSION START"), 15000)) << home_.logTail();
        platform::UserDefaults& defaults = ambrel_->machine->standardUserDefaults();
        defaults.set(QStringLiteral("chargingLimitPercent"), platform::Value(std::int64_t{80}));
        defaults.set(QStringLiteral("chargingManageEnabled"), platform::Value(true));
        ASSERT_TRUE(home_.waitForLogLine(QStringLiteral("→ requiresApproval"), 15000)) << home_.logTail();
        ASSERT_EQ(home_.simulator({QStringLiteral("helper"), QStringLiteral("approve")}), 0);
        ASSERT_TRUE(home_.waitForLogLine(QStringLiteral("→ mode=inhibitKeys"), 20000)) << home_.logTail();
    }

    dropdown::DropdownEnvironment& dropdown() { return *ambrel_->app->dropdownEnvironment(); }
    // The developer section the dropdown builds once developer mode is on.
    QWidget* developerSection(dropdown::MenuBarDropdownView& view)
    {
        kit::developersettings::kDeveloperModeVisible.writeTo(dropdown().defaults, true);
        return view.developerSection();
    }
    bool inhibited() const { return chargeInhibited(home_.simulatorJson({QStringLiteral("status")})); }

    SystemHome home_;
    QProcess sim_;
    std::unique_ptr<InProcessApp> ambrel_;
};

} // namespace testing_support
