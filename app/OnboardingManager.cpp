#include "app/OnboardingManager.h"

#include "app/RegisteredDefaults.h"
#include "devices/BluetoothDeviceService.h"
#include "foundation/Localized.h"
#include "foundation/LogManager.h"
#include "platform/ApplicationActivation.h"
#include "platform/UserDefaults.h"
#include "ui/kit/ColorScheme.h"
#include "ui/settings/SettingsWindowView.h"
#include "ui/settings/WindowPlacement.h"

#include <QtCore/QEvent>
#include <QtWidgets/QVBoxLayout>

namespace app {

using namespace devices;
using namespace foundation;
using namespace settings;
using namespace menubar;
using namespace kit;

bool OnboardingWindowDelegate::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Close && onClose_) onClose_();
    return QObject::eventFilter(watched, event);
}

OnboardingManager::OnboardingManager(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services)), bluetoothService_(&services_.bluetoothService),
      steps_(services_.scheduler)
{
    const QString key = onboardingsettings::kHasCompletedOnboarding.key();
    completed_ = onboardingsettings::kHasCompletedOnboarding.readFrom(services_.defaults);
    // The onboarding pages and the developer tools write the key too.
    completedObserver_ = services_.defaults.observe(key, [this](const QString&, const platform::Value& value) {
        const bool completed = value.asBool().value_or(false);
        if (completed == completed_) return;
        completed_ = completed;
        Q_EMIT isOnboardingCompletedChanged(completed);
    });
}

OnboardingManager::~OnboardingManager()
{
    if (window_) window_->removeEventFilter(windowDelegate_.get());
    delete window_.data();
}

void OnboardingManager::setOnboardingCompleted(bool completed)
{
    if (completed != completed_) {
        completed_ = completed;
        Q_EMIT isOnboardingCompletedChanged(completed);
    }
    saveOnboardingCompleted();
}

void OnboardingManager::saveOnboardingCompleted()
{
    onboardingsettings::kHasCompletedOnboarding.writeTo(services_.defaults, completed_);
}

QWidget* OnboardingManager::makeWindow()
{
    // The Mac's window is titled, closable and full-size-content only (no resizing, no minimise button), floats
    // above normal windows, joins every space and stays when the application is deactivated. Qt's nearest: a
    // customised window with a title and a close button only, a fixed size, and stays-on-top; a plain Qt::Window
    // never hides on deactivation, and spaces have no equivalent here. The transparent, hidden title bar is left to
    // the window manager, which draws its own frame.
    auto* window = new QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                            Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    window->setObjectName(QStringLiteral("onboardingWindow"));
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setFixedSize(kWindowWidth, kWindowHeight);
    window->setWindowTitle(localized(QStringLiteral("Welcome to Ambrel"), "Onboarding window title"));

    // Always dark, whatever the system's appearance; the pager fills the window.
    setWindowColorScheme(window, ColorScheme::dark);
    if (services_.makeOnboardingView) {
        QWidget* view = services_.makeOnboardingView(window, [self = QPointer<OnboardingManager>(this)] {
            if (self) self->completeOnboarding();
        });
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view);
    }
    centerOnPrimaryScreen(*window);
    return window;
}

void OnboardingManager::bringToFront(QWidget& window)
{
    services_.activation.activateIgnoringOtherApps();
    window.show();
    window.raise();
    window.activateWindow();
}

void OnboardingManager::showOnboarding()
{
    closeOnboardingWindow();
    services_.log.log(QStringLiteral("Showing onboarding window..."));
    QWidget* window = makeWindow();
    bringToFront(*window);
    windowDelegate_ = std::make_unique<OnboardingWindowDelegate>([self = QPointer<OnboardingManager>(this)] {
        if (!self) return;
        self->services_.log.log(QStringLiteral("Onboarding window was closed by user"));
        self->window_.clear();
    });
    window->installEventFilter(windowDelegate_.get());
    window_ = window;
}

void OnboardingManager::reFrontOnboardingWindow()
{
    if (completed_) return;
    if (!window_) {
        showOnboarding();
        return;
    }
    services_.log.log(QStringLiteral("Re-fronting existing onboarding window (user reopened app)"));
    bringToFront(*window_);
}

void OnboardingManager::completeOnboarding()
{
    services_.log.log(QStringLiteral("Onboarding completed"));
    setOnboardingCompleted(true);
    startBluetooth();
    const FollowUps& followUps = services_.followUps;
    if (followUps.sendOnboardingCompletedSignal) followUps.sendOnboardingCompletedSignal();
    if (followUps.markWhatsNewAsSeen) followUps.markWhatsNewAsSeen();
    services_.log.log(QStringLiteral("Marked current version as seen for What's New"));
    closeOnboardingWindow();

    // Both delays count from here, and neither is cancelled by a later close or show.
    steps_.after(kIconHelpDelay, [this] {
        if (!services_.followUps.showIconHelpIfNeeded) return;
        services_.followUps.showIconHelpIfNeeded(MenuBarIconHelpTrigger::onboardingCompleted,
                                                 [self = QPointer<OnboardingManager>(this)] {
                                                     if (self) self->openSettingsToAbout();
                                                 });
    });
    // Holds nothing of this manager; the manager keeps it only so that it ends with the process.
    if (auto start = followUps.startSoftwareUpdater) steps_.after(kSoftwareUpdaterDelay, std::move(start));
}

void OnboardingManager::closeOnboardingWindow()
{
    if (!window_) return;
    services_.log.log(QStringLiteral("Closing onboarding window..."));
    // Detached first, so this close is not taken for the user's; the delegate itself stays.
    window_->removeEventFilter(windowDelegate_.get());
    window_->close();
    window_.clear();
}

void OnboardingManager::startBluetooth()
{
    BluetoothDeviceService* devices = bluetoothService_.data();
    if (!devices || !devices->isEnabled()) return;
    // The classic-Bluetooth source and, once Bluetooth is allowed always, the advertisement source start here; the
    // scan mode is recomputed for what runs.
    devices->startSourcesAfterOnboarding();
}

void OnboardingManager::openSettingsToAbout()
{
    if (!bluetoothService_) return;
    opensettingsonce::kAbout.writeTo(services_.defaults, true);
    if (services_.followUps.showSettings) services_.followUps.showSettings();
}

} // namespace app
