#include "app/ReviewShots.h"

#include "app/MenuBarExtra.h"
#include "app/OnboardingManager.h"
#include "foundation/LogManager.h"

#include <QtCore/QDir>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

namespace {

// Frames a window needs on screen before a grab shows what it painted.
constexpr int kSettleTicks = 3;

} // namespace

ReviewShots::ReviewShots(QString folder, QWidget* menuBar, MenuBarExtra& extra, OnboardingManager& onboarding,
                         platform::Scheduler& scheduler, LogManager& log, QObject* parent)
    : QObject(parent), folder_(std::move(folder)), menuBar_(menuBar), extra_(extra), onboarding_(onboarding),
      scheduler_(scheduler), log_(log)
{
}

void ReviewShots::start()
{
    if (!QDir().mkpath(folder_)) {
        finish(false, QStringLiteral("cannot create ") + folder_);
        return;
    }
    startedAt_ = scheduler_.elapsed();
    poll_ = scheduler_.scheduleRepeating(kPollInterval, [this] { tick(); });
}

void ReviewShots::tick()
{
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
        if (--settleTicks_ > 0) return;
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
        if (!extra_.contentWindow() && extra_.statusItem()) extra_.statusItem()->performClick();
        stage_ = Stage::panelShot;
        settleTicks_ = kSettleTicks;
        return;
    case Stage::panelShot: {
        QWidget* panel = extra_.contentWindow();
        if (!panel) return finish(false, QStringLiteral("the panel did not open"));
        if (--settleTicks_ > 0) return;
        if (!save(panel, QStringLiteral("panel.png"))) return finish(false, QStringLiteral("panel.png"));
        extra_.closeContent();
        return finish(true);
    }
    case Stage::done:
        return;
    }
}

bool ReviewShots::save(QWidget* widget, const QString& name)
{
    const QString path = QDir(folder_).filePath(name);
    const bool saved = widget->grab().save(path, "PNG");
    log_.log(saved ? QStringLiteral("📸 Review shots: saved ") + path
                   : QStringLiteral("⚠️ Review shots: could not save ") + path);
    return saved;
}

void ReviewShots::finish(bool ok, const QString& reason)
{
    if (stage_ == Stage::done) return;
    stage_ = Stage::done;
    poll_.cancel();
    if (!ok) log_.log(QStringLiteral("⚠️ Review shots: gave up (") + reason + u')', true);
    Q_EMIT finished(ok);
}
