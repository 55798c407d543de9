#include "ui/settings/StartupSettingsFallbackWindowManager.h"

#include "foundation/Localized.h"
#include "ui/settings/SettingsWindowView.h"
#include "ui/settings/WindowPlacement.h"

#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

StartupSettingsFallbackWindowManager::StartupSettingsFallbackWindowManager(platform::NotificationCenter& notifications,
                                                                           platform::UserDefaults& defaults)
    : notifications_(notifications), defaults_(defaults)
{
}

StartupSettingsFallbackWindowManager::~StartupSettingsFallbackWindowManager()
{
    delete window_.data();
}

QString StartupSettingsFallbackWindowManager::windowTitle()
{
    return localized(QStringLiteral("Ambrel Settings"), "StartupPresentation fallback settings window title");
}

void StartupSettingsFallbackWindowManager::show()
{
    if (!window_) {
        auto* window = new QWidget(nullptr, Qt::Window);
        window->setObjectName(QStringLiteral("settingsFallbackWindow"));
        window->setWindowTitle(windowTitle());
        window->resize(kWidth, kHeight);
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new SettingsWindowView(notifications_, defaults_, window));
        centerOnPrimaryScreen(*window);
        window_ = window;
    }
    window_->show();
    window_->raise();
    window_->activateWindow();
}
