// The Alerts page of the real application, built in this process over a real `ambrel-sim`: an alert edited on the
// page fires as edited when the simulated battery crosses it, and the preview's "Test" shows the same toast without
// any change of level.

#include "integration/InProcessApp.h"
#include "integration/SystemProcesses.h"

#include "app/AmbrelApp.h"
#include "app/OverlayAlertPresentation.h"
#include "app/ProcessServices.h"
#include "battery/AlertManager.h"
#include "battery/BatteryService.h"
#include "battery/SoundRegistry.h"
#include "fakes/FakeAnalyticsClient.h"
#include "foundation/LogManager.h"
#include "foundation/ProcessWide.h"
#include "platform/Platform.h"
#include "platform/QtScheduler.h"
#include "platform/factory/PlatformFactory.h"
#include "ui/overlays/OverlayWindow.h"
#include "ui/overlays/Toast.h"
#include "ui/settings/alerts/CleanAlertSection.h"
#include "ui/settings/alerts/IntegratedPreviewPanel.h"
#include "ui/settings/alerts/ModernAlertCard.h"
#include "ui/settings/alerts/NewAlertsSettingsView.h"

#include <QtCore/QFile>

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

using namespace battery;
using namespace overlays;
using namespace alertspage;
using namespace settings;

namespace {

using testing_support::InProcessApp;
using testing_support::SystemHome;

// The sound player reports on standard output; while this lives, that goes to a file the test reads.
class StdoutCapture {
public:
    explicit StdoutCapture(const QString& path) : path_(path)
    {
        std::fflush(stdout);
        saved_ = ::dup(STDOUT_FILENO);
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0) {
            ::dup2(fd, STDOUT_FILENO);
            ::close(fd);
        }
    }
    ~StdoutCapture()
    {
        std::fflush(stdout);
        if (saved_ >= 0) {
            ::dup2(saved_, STDOUT_FILENO);
            ::close(saved_);
        }
        // What went to standard output meanwhile (the test's own failure messages too) reaches it after all.
        const QByteArray captured = text().toUtf8();
        std::fwrite(captured.constData(), 1, static_cast<std::size_t>(captured.size()), stdout);
        std::fflush(stdout);
    }
    QString text() const
    {
        std::fflush(stdout);
        QFile file(path_);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private:
    QString path_;
    int saved_ = -1;
};

class AlertsPageEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home_.isValid());
        ASSERT_TRUE(home_.startSimulator(sim_, QString::fromLatin1(testing_support::kTestScenario)));
    }
    void TearDown() override { testing_support::stop(sim_); }
    // Every toast the presenter shows is recorded, and shown as the real view.
    std::function<void(const ToastContent&)> recordToasts()
    {
        return [this](const ToastContent& content) { toasts_.push_back(content); };
    }

    SystemHome home_;
    QProcess sim_;
    std::vector<ToastContent> toasts_;
};

TEST_F(AlertsPageEndToEndTest, AnAlertEditedOnThePageFiresAsEditedAndTestShowsTheSameToast)
{
    StdoutCapture output(home_.file(QStringLiteral("stdout.txt")));
    InProcessApp ambrel(home_, recordToasts());
    ASSERT_TRUE(ambrel.error.isEmpty()) << ambrel.error.toStdString();
    ASSERT_TRUE(home_.simulator({QStringLiteral("unplug")}) == 0);
    ASSERT_TRUE(home_.waitForLogLine(QStringLiteral("🚀 SESSION START"), 15000)) << home_.logTail();
    ASSERT_TRUE(testing_support::waitFor([&] { return ambrel.app->battery().percent() > 0; }, 10000));

    std::unique_ptr<QWidget> widget(
        ambrel.app->makeSettingsPageView(SettingsPage::alerts, nullptr, *ambrel.presentation));
    auto* page = qobject_cast<NewAlertsSettingsView*>(widget.get());
    ASSERT_NE(page, nullptr);
    page->resize(800, 1400);
    page->show();

    // The default 15 % alert, opened and edited through the card: red, centred, a built-in sound, glowing.
    CleanAlertSection* lowBattery = page->lowBatterySection();
    const auto& listed = lowBattery->alerts();
    const auto fifteen =
        std::find_if(listed.begin(), listed.end(), [](const BatteryAlert& a) { return a.percentage == 15; });
    ASSERT_NE(fifteen, listed.end());
    const QUuid id = fifteen->id;
    lowBattery->setExpanded(true, *fifteen);
    ModernAlertCard* card = lowBattery->card(id);
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(card->isExpanded());

    const SoundRegistry& registry = ambrel.app->soundRegistry();
    const auto builtIn =
        std::find_if(registry.availableSounds().begin(), registry.availableSounds().end(),
                     [](const AlertSound& s) { return s.category != SoundCategory::custom && !s.filename.isEmpty(); });
    ASSERT_NE(builtIn, registry.availableSounds().end()) << "no built-in sounds beside the test program";
    const AlertSound sound = *builtIn;

    card->editColor(AlertColor::red);
    card->editPosition(AlertPosition::center);
    card->editSound(sound.filename);
    card->editShowGlow(true);
    card->save();
    EXPECT_FALSE(card->hasUnsavedChanges());

    AlertManager& store = ambrel.app->alertManager();
    const auto stored = std::find_if(store.batteryAlerts().begin(), store.batteryAlerts().end(),
                                     [&](const BatteryAlert& a) { return a.id == id; });
    ASSERT_NE(stored, store.batteryAlerts().end());
    const BatteryAlert edited = *stored;
    EXPECT_EQ(edited.color, AlertColor::red);
    EXPECT_EQ(edited.position, AlertPosition::center);
    EXPECT_EQ(edited.soundFilename, sound.filename);
    EXPECT_TRUE(edited.showGlow);

    ASSERT_TRUE(home_.commandLogs({QStringLiteral("level"), QStringLiteral("16")},
                                  {QStringLiteral("Battery level changed: 16%")}, 10000))
        << home_.logTail();
    const std::size_t toastsBefore = toasts_.size();
    ASSERT_TRUE(home_.commandLogs({QStringLiteral("level"), QStringLiteral("15")},
                                  {QStringLiteral("Triggering alert: Low Battery Alert at 15% (Color: Red, Position: "
                                                  "Center of Screen, Glow: true, Sound: ") +
                                   sound.name + u')'},
                                  10000))
        << home_.logTail();

    // The toast as the presenter shows it, centred, and the player asked for the alert's sound.
    ASSERT_TRUE(testing_support::waitFor([&] { return toasts_.size() > toastsBefore; }, 10000));
    const ToastContent fired = toasts_.back();
    ASSERT_TRUE(fired.alert.has_value());
    EXPECT_EQ(*fired.alert, edited);
    EXPECT_EQ(fired.level, 15);
    EXPECT_FALSE(fired.isCharging);
    EXPECT_TRUE(fired.isCentered);
    EXPECT_TRUE(ambrel.presentation->overlays().isShowing());
    EXPECT_TRUE(testing_support::waitFor(
        [&] { return output.text().contains(sound.filename) && output.text().contains(QStringLiteral("sound")); },
        5000))
        << output.text().toStdString();

    // "Test" on the preview: the same toast (behind the fired one, which closes itself after 3 s), and the level stays
    // where it is.
    // "Save" closed the card; it is opened again for its preview.
    lowBattery->setExpanded(true, edited);
    card = lowBattery->card(id);
    ASSERT_NE(card, nullptr);
    IntegratedPreviewPanel* preview = card->previewPanel();
    ASSERT_NE(preview, nullptr);
    const std::size_t toastsBeforeTest = toasts_.size();
    const qsizetype triggersBeforeTest = home_.log().count(QStringLiteral("Triggering alert:"));
    const qsizetype soundLinesBeforeTest = output.text().count(sound.filename);
    preview->test();
    ASSERT_TRUE(testing_support::waitFor([&] { return toasts_.size() > toastsBeforeTest; }, 10000));
    const ToastContent tested = toasts_.back();
    EXPECT_EQ(tested.alert, fired.alert);
    EXPECT_EQ(tested.level, fired.level);
    EXPECT_EQ(tested.isCharging, fired.isCharging);
    EXPECT_TRUE(tested.alertType == AlertType::lowBattery);
    EXPECT_EQ(tested.isCentered, fired.isCentered);
    EXPECT_FALSE(tested.customTitle.has_value());
    EXPECT_GT(output.text().count(sound.filename), soundLinesBeforeTest) << "Test plays the alert's sound too";
    EXPECT_EQ(ambrel.app->battery().percent(), 15);
    ambrel.log->drain();
    EXPECT_EQ(home_.log().count(QStringLiteral("Triggering alert:")), triggersBeforeTest) << "Test fires no alert";
}

} // namespace
