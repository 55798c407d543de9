#include "fakes/FakeDarwinNotifyCenter.h"
#include "support/HandBackScheduler.h"

#include "platform/ManualScheduler.h"
#include "ui/kit/PopUpButton.h"
#include "widgets/extension/WidgetDeclarations.h"
#include "widgets/host/DesktopWindow.h"
#include "widgets/host/EditWidgetPanel.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace kit;

namespace {

using namespace widgethost;

// A host over the modern bundle whose extension reads the sample snapshot (so the device queries suggest its
// devices), on a manual scheduler: the pool's answers come back only when the test runs what they posted, and each
// post wakes the test that waits for it.
class EditWidgetPanelTest : public ::testing::Test {
protected:
    EditWidgetPanelTest()
    {
        widgetext::WidgetBundleInputs inputs;
        inputs.os = {26, 0, 0};
        inputs.services.now = [this] { return scheduler.now(); };
        inputs.services.load = [this] { return widgetmodel::WidgetSnapshot::sample(scheduler.now()); };
        inputs.notices = &notices;
        inputs.after = [](std::int64_t, std::function<void()>) {};
        bundle = widgetext::makeWidgetBundle(std::move(inputs));
        WidgetHost::Options options;
        options.stateFolder = folder.path();
        host = std::make_unique<WidgetHost>(*bundle, handBack, clock, notices, options, [](const QString&) {});
        host->start();
    }

    // Runs what the pool posts back until `done` holds (the pool runs on its own threads; no time passes). False
    // when the pool hands nothing back for a long while: the answer never comes.
    bool settle(const std::function<bool()>& done) { return handBack.runUntil(done, std::chrono::seconds(30)); }

    QString place(const QStringList& arguments)
    {
        QString id;
        host->handle({QStringLiteral("place"), arguments},
                     [&id](const QJsonObject& reply) { id = reply.value(QLatin1String("id")).toString(); });
        EXPECT_TRUE(settle([&] { return !id.isEmpty(); }));
        return id;
    }

    QJsonObject storedValues(const QString& id) const
    {
        for (const WidgetHost::Shown& shown : host->shownWidgets())
            if (shown.placed.id == id) return shown.placed.values;
        return {};
    }

    platform::ManualScheduler scheduler;
    testing_support::HandBackScheduler handBack{scheduler};
    HostClock clock{scheduler};
    FakeDarwinNotifyCenter notices;
    QTemporaryDir folder;
    std::unique_ptr<widgetext::WidgetBundle> bundle;
    std::unique_ptr<WidgetHost> host;
};

TEST_F(EditWidgetPanelTest, ASecondaryClickOpensTheSummarysRowsAndAChangeRebuildsThem)
{
    const QString id = place({QStringLiteral("batteries"), QStringLiteral("systemMedium")});
    DesktopWindow desktop(*host);
    desktop.show();
    const std::vector<DesktopWindow::Slot> slots = desktop.widgetSlots();
    ASSERT_EQ(slots.size(), 1u);
    QTest::mouseClick(&desktop, Qt::RightButton, {}, slots[0].rect.center().toPoint());
    EditWidgetPanel* panel = desktop.editPanel();
    ASSERT_NE(panel, nullptr);
    QSignalSpy rebuilt(panel, &EditWidgetPanel::rebuilt);
    ASSERT_TRUE(settle([&] { return rebuilt.count() == 1; }));

    // The sentence's picker first, then what the summary lists: no custom devices for the automatic choice.
    const QStringList automatic{"selection", "style", "showNames", "includeMac", "appearance"};
    EXPECT_EQ(panel->shownParameters(), automatic);
    const auto* picker = panel->findChildren<PopUpButton*>().value(0);
    ASSERT_NE(picker, nullptr);
    const auto suggested =
        bundle->widgets()[0]->intent().parameter(QStringLiteral("selection"))->query->suggestedEntities(QLocale());
    EXPECT_EQ(picker->count(), static_cast<int>(suggested.size()));
    EXPECT_EQ(picker->currentData().toString(), storedValues(id).value(QLatin1String("selection")).toString());

    // Custom devices list the devices parameter, with a switch per suggested device; the host keeps the change.
    panel->apply(QStringLiteral("selection"), QStringLiteral("custom"));
    ASSERT_TRUE(settle([&] { return rebuilt.count() == 2; }));
    EXPECT_EQ(panel->shownParameters(),
              (QStringList{"selection", "devices", "style", "showNames", "includeMac", "appearance"}));
    EXPECT_EQ(storedValues(id).value(QLatin1String("selection")).toString(), QStringLiteral("custom"));

    // A value the intent refuses leaves the stored values and the rows as they were.
    panel->apply(QStringLiteral("style"), QStringLiteral("no-such-style"));
    ASSERT_TRUE(settle([&] { return rebuilt.count() == 3; }));
    EXPECT_EQ(panel->shownParameters().size(), 6);
    EXPECT_FALSE(storedValues(id).contains(QLatin1String("style")));
}

TEST_F(EditWidgetPanelTest, AWidgetWithoutASummaryShowsEveryParameterAndAnUnknownOneClosesThePanel)
{
    const QString id = place({QStringLiteral("device"), QStringLiteral("systemSmall")});
    DesktopWindow desktop(*host);
    EditWidgetPanel* panel = desktop.editWidget(id);
    QSignalSpy rebuilt(panel, &EditWidgetPanel::rebuilt);
    ASSERT_TRUE(settle([&] { return rebuilt.count() == 1; }));
    EXPECT_EQ(panel->shownParameters(), (QStringList{"device", "showName", "appearance"}));

    // The new panel replaces the open one, and closes once the host answers that there is no such widget.
    QPointer<EditWidgetPanel> first = panel;
    QPointer<EditWidgetPanel> gone = desktop.editWidget(QStringLiteral("w99"));
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(gone && gone->isVisible());
    EXPECT_TRUE(settle([&] { return gone.isNull() || !gone->isVisible(); }));
}

} // namespace
