/*
 * Creates the settings window at the first open() and shows the same one afterwards. Its content
 * comes from makeView(), which hands the view a factory that calls back into makePage() for single
 * pages. That factory holds a pointer to this scene, so the scene must outlive the views it makes.
 * Closing the window merely hides it, and an event filter then frees what it had drawn.
 */
#include "app/SettingsScene.h"

#include "foundation/Localized.h"
#include "platform/linux/GlibcMallocTuning.h"
#include "ui/devices/IOSDeviceView.h"
#include "ui/kit/WindowPixels.h"

#include <QtCore/QEvent>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

using namespace foundation;
using namespace settings;
using namespace kit;
using namespace devicesui;

namespace app {

namespace {

// The window is kept once closed, so that it reopens at once on its page; what it drew is not.
class ClosedWindowRelease final : public QObject {
public:
    using QObject::QObject;

protected:
    // Acts on Hide, so hiding the window in another way than closing it counts too. The pixels are
    // released first, since only memory already freed can go back to the system. Returning false
    // lets the window handle the event as usual.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide && watched->isWidgetType()) {
            auto* window = static_cast<QWidget*>(watched);
            if (window->isWindow()) {
                releaseBackingStorePixels(*window);
                platform::returnFreedMemoryToTheSystem();
            }
        }
        return false;
    }
};

} // namespace

SettingsScene::SettingsScene(platform::NotificationCenter& notifications, platform::UserDefaults& defaults,
                             int operatingSystemMajor, std::optional<SettingsScenePages> pages)
    : notifications_(notifications), defaults_(defaults), operatingSystemMajor_(operatingSystemMajor),
      pages_(std::move(pages))
{
    // Without an activation the pointer stays null, and makeView() passes that null on.
    if (pages_ && pages_->activation)
        activation_ = std::make_shared<SettingsActivation>(*pages_->activation, pages_->log);
}

SettingsScene::~SettingsScene()
{
    // The window has no parent, so the scene deletes it, here in the body while pages_ and the
    // other members its page factory reaches still exist. The QPointer is null if the window has
    // already gone, and deleting null does nothing.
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

QWidget* SettingsScene::makePage(SettingsPage page, QWidget* parent)
{
    if (!pages_) return nullptr;
    // A null view falls through, so an application view for iosDevices takes precedence over the
    // one built below, and the device service is then not asked for.
    if (pages_->pageView)
        if (QWidget* view = pages_->pageView(page, parent)) return view;
    if (page == SettingsPage::iosDevices && pages_->iosDeviceService)
        return new IOSDeviceView(
            pages_->iosDeviceService(),
            IOSDeviceView::Environment{pages_->scheduler, defaults_, pages_->openURL, pages_->appleSilicon}, parent);
    // Every page is the application's; a scene made without them shows the window alone.
    return nullptr;
}

SettingsWindowView* SettingsScene::makeView(SettingsPage initialPage, QWidget* parent)
{
    SettingsWindowView::Environment environment{notifications_, defaults_};
    environment.initialPage = initialPage;
    environment.bindsAppearance = true;
    if (pages_) {
        environment.activation = activation_;
        environment.log = pages_->log;
        environment.localization = pages_->localization;
        environment.showTranslationFeedback = pages_->showTranslationFeedback;
        environment.appleSilicon = pages_->appleSilicon;
    }
    SettingsWindowView::PageFactory factory;
    // Without pages the factory stays empty. The view belongs to the parent given; with a null
    // parent the caller owns it.
    if (pages_) factory = [this](SettingsPage page, QWidget* pageParent) { return makePage(page, pageParent); };
    return new SettingsWindowView(std::move(environment), std::move(factory), parent);
}

void SettingsScene::open()
{
    // window_ turns null by itself if the window is deleted elsewhere, and the next open() builds
    // a new one.
    if (!window_) {
        auto* window = new QWidget(nullptr, Qt::Window);
        window->setObjectName(QString::fromLatin1(kIdentifier));
        window->setWindowTitle(windowTitle());
        window->resize(defaultSize(operatingSystemMajor_));
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(makeView(SettingsPage::general, window));
        // The filter is a child of the window and is destroyed with it.
        window->installEventFilter(new ClosedWindowRelease(window));
        window_ = window;
    }
    // show() changes nothing for a window already visible; raise() and activateWindow() bring that
    // one forward.
    window_->show();
    window_->raise();
    window_->activateWindow();
}

} // namespace app
