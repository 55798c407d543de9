/*
 * Drives the application through a fixed run of screens and saves a PNG of each, paced by a
 * repeating timer. start() arms the timer, and a tick() does one stage's work at most and returns,
 * so the event loop can paint between a change and the grab that shows it. stage_ holds the
 * position in the run and settleTicks_ the ticks left before the next grab. Success, failure and
 * timeout all end in finish(), which stops the timer and emits finished().
 */
#include "app/ReviewShots.h"

#include "app/MenuBarExtra.h"
#include "app/OnboardingManager.h"
#include "charging/LowPowerModeController.h"
#include "foundation/LogManager.h"

#include <QtCore/QDir>
#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

namespace {

// Frames a window needs on screen before a grab shows what it painted.
constexpr int kSettleTicks = 3;

} // namespace

ReviewShots::ReviewShots(QString folder, QWidget* menuBar, MenuBarExtra& extra, OnboardingManager& onboarding,
                         platform::Scheduler& scheduler, LogManager& log, LowPower lowPower, QObject* parent)
    : QObject(parent), folder_(std::move(folder)), menuBar_(menuBar), extra_(extra), onboarding_(onboarding),
      scheduler_(scheduler), log_(log), lowPower_(lowPower)
{
}

void ReviewShots::start()
{
    if (!QDir().mkpath(folder_)) {
        // finished() is emitted from inside start() here, so a receiver has to be connected before
        // the call.
        finish(false, QStringLiteral("cannot create ") + folder_);
        return;
    }
    startedAt_ = scheduler_.elapsed();
    poll_ = scheduler_.scheduleRepeating(kPollInterval, [this] { tick(); });
}

void ReviewShots::tick()
{
    // The limit covers the whole run, not one stage. It is what ends the stages that simply wait,
    // for the icon and for the offer window.
    if (scheduler_.elapsed() - startedAt_ > kTimeout) {
        finish(false, QStringLiteral("timed out"));
        return;
    }
    switch (stage_) {
    case Stage::waitingForIcon: {
        const auto& image = extra_.labelImage();
        const bool barShown = !menuBar_ || menuBar_->isVisible();
        if (image && !image->image.isNull() && barShown) {
            stage_ = Stage::menuBarShot;
            settleTicks_ = kSettleTicks;
        }
        return;
    }
    case Stage::menuBarShot:
        // Counts down from 3 to 2, 1 and 0: two ticks return and the third one grabs.
        if (--settleTicks_ > 0) return;
        // A null menuBar_ skips this shot and the run goes on.
        if (menuBar_ && !save(menuBar_, QStringLiteral("menubar.png")))
            return finish(false, QStringLiteral("menubar.png"));
        stage_ = Stage::onboarding;
        return;
    case Stage::onboarding:
        if (!onboarding_.isOnboardingCompleted()) {
            if (QWidget* window = onboarding_.onboardingWindow()) save(window, QStringLiteral("onboarding.png"));
            onboarding_.completeOnboarding();
        }
        stage_ = Stage::openPanel;
        return;
    case Stage::openPanel:
        // A click on the item toggles the panel, so it is sent only while none is open; otherwise
        // it would close it.
        if (!extra_.contentWindow() && extra_.statusItem()) extra_.statusItem()->performClick();
        stage_ = Stage::panelShot;
        settleTicks_ = kSettleTicks;
        return;
    case Stage::panelShot: {
        // Looked up again on each tick, so a panel that closes while settling ends the run instead
        // of being grabbed.
        QWidget* panel = extra_.contentWindow();
        if (!panel) return finish(false, QStringLiteral("the panel did not open"));
        if (--settleTicks_ > 0) return;
        if (!save(panel, QStringLiteral("panel.png"))) return finish(false, QStringLiteral("panel.png"));
        extra_.closeContent();
        if (!lowPower_.controller || !lowPower_.battery) return finish(true);
        stage_ = Stage::lowPowerSwitch;
        return;
    }
    case Stage::lowPowerSwitch:
        // The result callback is ignored: the next stage watches for the offer window itself.
        lowPower_.controller->setLowPowerMode(true, *lowPower_.battery, [](bool) {});
        stage_ = Stage::lowPowerOfferShot;
        settleTicks_ = kSettleTicks;
        return;
    case Stage::lowPowerOfferShot: {
        QWidget* offer = lowPowerOfferWindow();
        // The counter moves only while the offer is visible, as || stops at a null one. An offer
        // first seen on the tenth tick of this stage is grabbed on the twelfth.
        if (!offer || --settleTicks_ > 0) return;
        if (!save(offer, QStringLiteral("lowpower-offer.png")))
            return finish(false, QStringLiteral("lowpower-offer.png"));
        lowPower_.controller->installHelperFromOffer();
        stage_ = Stage::lowPowerInstallingShot;
        settleTicks_ = kSettleTicks * 3;
        return;
    }
    case Stage::lowPowerInstallingShot: {
        QWidget* offer = lowPowerOfferWindow();
        // Unlike in the stage before, a missing offer is a failure here, since it was on screen
        // when the install began.
        if (!offer) return finish(false, QStringLiteral("the Low Power Mode offer closed"));
        if (--settleTicks_ > 0) return;
        if (!save(offer, QStringLiteral("lowpower-installing.png")))
            return finish(false, QStringLiteral("lowpower-installing.png"));
        lowPower_.controller->closeOfferWindow();
        return finish(true);
    }
    case Stage::done:
        return;
    }
}

// Searches by object name at each call, so no pointer to a window that may be deleted is kept
// between ticks.
QWidget* ReviewShots::lowPowerOfferWindow()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->objectName() == QLatin1String("LowPowerHelperOfferWindow")) return window;
    return nullptr;
}

bool ReviewShots::save(QWidget* widget, const QString& name)
{
    const QString path = QDir(folder_).filePath(name);
    // grab() renders the widget itself rather than copying the screen, so windows lying over it do
    // not show in the picture.
    const bool saved = widget->grab().save(path, "PNG");
    log_.log(saved ? QStringLiteral("📸 Review shots: saved ") + path
                   : QStringLiteral("⚠️ Review shots: could not save ") + path);
    return saved;
}

void ReviewShots::finish(bool ok, const QString& reason)
{
    // The first result wins. The stage changes before the signal goes out, so a later tick or a
    // second call does nothing.
    if (stage_ == Stage::done) return;
    stage_ = Stage::done;
    poll_.cancel();
    if (!ok) log_.log(QStringLiteral("⚠️ Review shots: gave up (") + reason + u')', true);
    Q_EMIT finished(ok);
}
