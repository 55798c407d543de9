#include "app/SettingsScene.h"

#include "foundation/Localized.h"
#include "ui/devices/IOSDeviceView.h"
#include "ui/settings/SettingsWindowView.h"

#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

SettingsScene::SettingsScene(platform::NotificationCenter& notifications, platform::UserDefaults& defaults,
                             int operatingSystemMajor, std::optional<SettingsScenePages> pages)
    : notifications_(notifications), defaults_(defaults), operatingSystemMajor_(operatingSystemMajor),
      pages_(std::move(pages))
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
        SettingsWindowView::PageFactory factory;
        if (pages_)
            factory = [this](SettingsPage page, QWidget* parent) -> QWidget* {
                if (page != SettingsPage::iosDevices || !pages_->iosDeviceService) return nullptr;
                return new IOSDeviceView(pages_->iosDeviceService(),
                                         IOSDeviceView::Environment{pages_->scheduler, defaults_, pages_->openURL},
                                         parent);
            };
        layout->addWidget(new SettingsWindowView(notifications_, defaults_, window, std::move(factory)));
        window_ = window;
    }
    window_->show();
    window_->raise();
    window_->activateWindow();
}
