#include "app/SettingsScene.h"

#include "foundation/Localized.h"
#include "ui/settings/SettingsWindowView.h"

#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

SettingsScene::SettingsScene(platform::NotificationCenter& notifications, platform::UserDefaults& defaults,
                             int operatingSystemMajor)
    : notifications_(notifications), defaults_(defaults), operatingSystemMajor_(operatingSystemMajor)
{
}

SettingsScene::~SettingsScene()
{
    delete window_.data();
}

QSize SettingsScene::defaultSize(int operatingSystemMajor)
{
    return operatingSystemMajor >= 26 ? QSize(930, 650) : QSize(900, 650);
}

QString SettingsScene::windowTitle()
{
    return localized(QStringLiteral("Ambrel Settings"), "Settings window title");
}

void SettingsScene::open()
{
    if (!window_) {
        auto* window = new QWidget(nullptr, Qt::Window);
        window->setObjectName(QString::fromLatin1(kIdentifier));
        window->setWindowTitle(windowTitle());
        window->resize(defaultSize(operatingSystemMajor_));
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new SettingsWindowView(notifications_, defaults_, window));
        window_ = window;
    }
    window_->show();
    window_->raise();
    window_->activateWindow();
}
