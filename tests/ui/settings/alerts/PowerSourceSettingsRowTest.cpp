/*
 * Drives the pair of power source rows through their switches and sound pickers, and checks the
 * result in the widgets, in the manager's value and in the stored JSON. A flip travels from the
 * widget through a binding into the manager, whose change signal then refreshes both rows.
 * makeRows has to run first in a test, since it creates the manager, the services and the rows.
 * Saves are counted from log lines written after the last mark, so a test marks the log again
 * before it counts a later step.
 */
#include "AlertsPageFixture.h"

#include "ui/kit/SettingsSwitch.h"
#include "ui/kit/SystemColor.h"
#include "ui/settings/alerts/CompactSoundDropdown.h"
#include "ui/settings/alerts/PowerSourceSettingsRow.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

using namespace battery;
using namespace alertspage;
using namespace kit;

namespace {

// The two rows of the page over a real store, bound as the page binds them, and refreshed from the store's signal as
// the page refreshes them (so a flip that the page also sees still saves once).
class PowerSourceSettingsRowTest : public ::testing::Test {
protected:
    void makeRows(PowerSourceAlert start)
    {
        AlertManager& manager = fixture.harness.makeManager();
        manager.setPowerSourceAlert(start);
        const AlertsPageServices& services = fixture.makeServices();
        // Marked after the start value is set, so that a save caused by the setup does not show up
        // in saves().
        fixture.harness.markLog();
        pluggedIn = std::make_unique<PowerSourceSettingsRow>(
            PowerSourceSettingsRow::Fields{
                "bolt.fill"_sym, Qt::yellow, QStringLiteral("Plugged In"),
                QStringLiteral("Notify when power adapter is connected"),
                PowerSourceSettingsRow::bindingTo(manager, &PowerSourceAlert::pluggedInEnabled),
                PowerSourceSettingsRow::bindingTo(manager, &PowerSourceAlert::pluggedInSoundFilename)},
            services);
        unplugged = std::make_unique<PowerSourceSettingsRow>(
            PowerSourceSettingsRow::Fields{
                "bolt.slash.fill"_sym, Qt::darkYellow, QStringLiteral("Unplugged"),
                QStringLiteral("Notify when power adapter is disconnected"),
                PowerSourceSettingsRow::bindingTo(manager, &PowerSourceAlert::unpluggedEnabled),
                PowerSourceSettingsRow::bindingTo(manager, &PowerSourceAlert::unpluggedSoundFilename)},
            services);
        // pluggedIn is the context object, so the connection ends with that row. The lambda also
        // uses unplugged, so neither row may be reset alone while the manager can still signal.
        QObject::connect(&manager, &AlertManager::powerSourceAlertChanged, pluggedIn.get(), [this] {
            pluggedIn->refresh();
            unplugged->refresh();
        });
    }

    // Dereferenced without a check, so call it only after makeRows.
    AlertManager& manager() { return *fixture.harness.manager; }
    // Rests on the exact log text. If the wording changed, the count would fall to 0: tests that
    // expect one save would fail, but those that expect none would still pass.
    qsizetype saves() { return fixture.harness.newLogLines().count(QStringLiteral("Alerts saved to UserDefaults")); }
    QJsonObject storedPowerSource()
    {
        // With nothing stored, the empty bytes parse to a null document and so to an empty object.
        // Lookups then give undefined values, which fail the comparisons instead of crashing.
        return QJsonDocument::fromJson(fixture.harness.storedData(AlertManager::powerSourceKey).value_or("")).object();
    }
    // The file must be one the registry knows, because the result is dereferenced at once.
    AlertSound builtIn(const char* file) { return *fixture.harness.registry->soundForFilename(file); }

    // Declared before the rows so that it is destroyed after them: their bindings and services
    // refer to objects that the fixture holds.
    AlertsPageFixture fixture;
    std::unique_ptr<PowerSourceSettingsRow> pluggedIn;
    std::unique_ptr<PowerSourceSettingsRow> unplugged;
};

// The row that is off has a sound and the row that is on has none. Turning the first one on can
// therefore show that its sound survived being hidden.
const PowerSourceAlert kPluggedOffUnpluggedOn{false, true, QStringLiteral("ambrel-charging.wav"), QString()};

TEST_F(PowerSourceSettingsRowTest, ShowsTheStoredStateWithoutSaving)
{
    makeRows(kPluggedOffUnpluggedOn);
    // Filling the switches and labels from the stored value must not write back through the
    // bindings.
    EXPECT_EQ(saves(), 0);
    EXPECT_FALSE(pluggedIn->enabledSwitch()->isChecked());
    EXPECT_FALSE(pluggedIn->isSoundLineShown());
    EXPECT_TRUE(unplugged->enabledSwitch()->isChecked());
    EXPECT_TRUE(unplugged->isSoundLineShown());
    EXPECT_EQ(unplugged->soundPicker()->labelText(), QStringLiteral("No Sound"));
    EXPECT_EQ(unplugged->soundPicker()->width(), 120);
}

TEST_F(PowerSourceSettingsRowTest, SwitchChangesOnlyItsFieldShowsTheLineAndSavesOnce)
{
    makeRows(kPluggedOffUnpluggedOn);
    pluggedIn->enabledSwitch()->click();
    EXPECT_TRUE(pluggedIn->isSoundLineShown());
    // "Ambrel Charging" has 15 characters, so the label keeps the first 12 and adds three full
    // stops.
    EXPECT_EQ(pluggedIn->soundPicker()->labelText(), QStringLiteral("Ambrel Charg...")) << "the sound was kept";
    EXPECT_EQ(saves(), 1);
    EXPECT_EQ(storedPowerSource()[QStringLiteral("pluggedInEnabled")], true);

    // A new mark makes the second click count alone; without it saves() would also include the
    // first click's save.
    fixture.harness.markLog();
    unplugged->enabledSwitch()->click();
    EXPECT_EQ(saves(), 1);
    EXPECT_FALSE(unplugged->isSoundLineShown());
    EXPECT_TRUE(pluggedIn->isSoundLineShown());
    // Both rows write into one stored object, so turning one off must carry over the other row's
    // switch and sound.
    const QJsonObject stored = storedPowerSource();
    EXPECT_EQ(stored[QStringLiteral("unpluggedEnabled")], false);
    EXPECT_EQ(stored[QStringLiteral("pluggedInEnabled")], true);
    EXPECT_EQ(stored[QStringLiteral("pluggedInSoundFilename")], QStringLiteral("ambrel-charging.wav"));
}

TEST_F(PowerSourceSettingsRowTest, EverySoundChoiceStoresItsFileSavesAndPreviews)
{
    makeRows({true, true, QStringLiteral("ambrel-charging.wav"), QString()});
    const struct {
        const char* name;
        bool noSound;
        QString stored;
        QStringList played;
    } cases[] = {
        // The row's preview and the picker's own: the player restarts the sound, so it is heard once.
        {"a sound",
         false,
         QStringLiteral("ambrel-alarm.wav"),
         {QStringLiteral("play ambrel-alarm.wav"), QStringLiteral("play ambrel-alarm.wav")}},
        {"the same sound again",
         false,
         QStringLiteral("ambrel-alarm.wav"),
         {QStringLiteral("play ambrel-alarm.wav"), QStringLiteral("play ambrel-alarm.wav")}},
        {"No Sound stores the empty name and plays nothing", true, QString(), {}},
    };
    // The cases share one row and run in order. The second picks the sound that the first has just
    // stored and still expects a save and a preview, so an equal value is not skipped. The third
    // starts from that sound, which makes the empty name a real change.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorded plays add up over the loop, so they are cleared to compare this choice
        // alone.
        fixture.audio->events.clear();
        fixture.harness.markLog();
        pluggedIn->soundPicker()->choose(c.noSound ? AlertSound::noSound() : builtIn("ambrel-alarm.wav"));
        EXPECT_EQ(manager().powerSourceAlert().pluggedInSoundFilename, c.stored);
        EXPECT_EQ(storedPowerSource()[QStringLiteral("pluggedInSoundFilename")], c.stored);
        EXPECT_EQ(manager().powerSourceAlert().unpluggedSoundFilename, QString());
        EXPECT_EQ(fixture.played(), c.played);
        EXPECT_EQ(saves(), 1);
    }
}

TEST_F(PowerSourceSettingsRowTest, ChangeFromElsewhereSavesOnRefresh)
{
    makeRows(kPluggedOffUnpluggedOn);
    // A copy of the whole value with one field changed, so the sounds and the other switch stay as
    // they were.
    PowerSourceAlert changed = manager().powerSourceAlert();
    changed.pluggedInEnabled = true;
    manager().setPowerSourceAlert(changed); // the page refreshes the rows from this

    EXPECT_TRUE(pluggedIn->enabledSwitch()->isChecked());
    EXPECT_TRUE(pluggedIn->isSoundLineShown());
    // One save for the whole round: the manager's change and the refresh of both rows must not add
    // up to more.
    EXPECT_EQ(saves(), 1);
    EXPECT_EQ(storedPowerSource()[QStringLiteral("pluggedInEnabled")], true);

    fixture.harness.markLog();
    pluggedIn->refresh();
    unplugged->refresh();
    EXPECT_EQ(saves(), 0) << "nothing changed since";
}

TEST_F(PowerSourceSettingsRowTest, ScreenshotForReview)
{
    makeRows({true, false, QStringLiteral("ambrel-charging.wav"), QString()});
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    layout->addWidget(pluggedIn.get());
    layout->addWidget(unplugged.get());
    page.resize(520, page.sizeHint().height());
    page.show();
    // The folder is created first because saving a picture does not create missing folders.
    QDir().mkpath(QStringLiteral(AMBREL_TEST_OUTPUT_DIR));
    EXPECT_TRUE(page.grab().save(QStringLiteral(AMBREL_TEST_OUTPUT_DIR "/power-source-rows.png")));
    layout->removeWidget(pluggedIn.get());
    layout->removeWidget(unplugged.get());
    // Adding the rows to the layout made them children of page, which deletes its children when it
    // goes out of scope. The fixture's unique_ptrs own them too, so they are detached here to
    // avoid a second delete. The check above is an EXPECT, so a failed save still reaches these
    // lines.
    pluggedIn->setParent(nullptr);
    unplugged->setParent(nullptr);
}

} // namespace
