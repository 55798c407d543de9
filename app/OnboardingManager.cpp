#include "app/OnboardingManager.h"

#include "app/RegisteredDefaults.h"
#include "foundation/Localized.h"
#include "foundation/LogManager.h"
#include "platform/UserDefaults.h"
#include "ui/kit/SystemFont.h"
#include "ui/settings/WindowPlacement.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

OnboardingManager::OnboardingManager(BatteryService& battery, AlertManager& alertManager,
                                     BluetoothDeviceService& devices, platform::UserDefaults& defaults, LogManager& log,
                                     QObject* parent)
    : QObject(parent), defaults_(defaults), log_(log)
{
    static_cast<void>(battery);
    static_cast<void>(alertManager);
    static_cast<void>(devices);
    const QString key = QString::fromLatin1(kHasCompletedOnboardingKey);
    completed_ = defaults_.boolForKey(key);
    completedObserver_ = defaults_.observe(key, [this](const QString&, const platform::Value& value) {
        const bool completed = value.asBool().value_or(false);
        if (completed == completed_) return;
        completed_ = completed;
        Q_EMIT isOnboardingCompletedChanged(completed);
    });
}

OnboardingManager::~OnboardingManager()
{
    delete window_.data();
}

void OnboardingManager::showOnboarding()
{
    if (!window_) {
        auto* window = new QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
        window->setObjectName(QStringLiteral("onboardingWindow"));
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setWindowTitle(localized(QStringLiteral("Welcome to Ambrel"), "Onboarding window title"));
        window->resize(kWindowWidth, kWindowHeight);
        auto* title = new QLabel(localized(QStringLiteral("Welcome to Ambrel"), "Onboarding window title"), window);
        title->setFont(systemFont(28, FontWeight::bold));
        title->setAlignment(Qt::AlignCenter);
        auto* body =
            new QLabel(localized(QStringLiteral("Your battery lives in the menu bar now. Click its icon any time."),
                                 "Onboarding welcome text"),
                       window);
        body->setAlignment(Qt::AlignCenter);
        body->setWordWrap(true);
        auto* start = new QPushButton(localized(QStringLiteral("Get Started"), "Onboarding button"), window);
        start->setObjectName(QStringLiteral("onboardingGetStarted"));
        start->setDefault(true);
        connect(start, &QPushButton::clicked, this, &OnboardingManager::completeOnboarding);
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(60, 60, 60, 60);
        layout->addStretch(1);
        layout->addWidget(title);
        layout->addSpacing(12);
        layout->addWidget(body);
        layout->addSpacing(24);
        layout->addWidget(start, 0, Qt::AlignHCenter);
        layout->addStretch(1);
        centerOnPrimaryScreen(*window);
        window_ = window;
    }
    window_->show();
    reFrontOnboardingWindow();
}

void OnboardingManager::reFrontOnboardingWindow()
{
    if (!window_) return;
    window_->raise();
    window_->activateWindow();
}

void OnboardingManager::completeOnboarding()
{
    defaults_.set(QString::fromLatin1(kHasCompletedOnboardingKey), platform::Value(true));
    log_.log(QStringLiteral("Onboarding completed"));
    if (window_) window_->close();
}
