/*
 * Draws the help cards and the icon picker into PNG files without touching the user's menu bar or
 * settings. A made-up status bar and workspace, with defaults and logs in a temporary folder, feed
 * a real MenuBarIconVisibility, which the cards are given as a service. Each picture goes through
 * the same path: settle the state, build the widgets, let the check see them, grab them, then
 * save. The first refusal or failed save ends the run. The manual scheduler moves only when told
 * to, so pending work has to be run before a card is built.
 */
#include "ui/iconhelp/HelpCardGallery.h"

#include "foundation/LogManager.h"
#include "platform/BackgroundWork.h"
#include "platform/ManualScheduler.h"
#include "platform/StatusBar.h"
#include "platform/UserDefaults.h"
#include "platform/Workspace.h"
#include "ui/iconhelp/MenuBarIconHelpView.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/PopUpButton.h"
#include "ui/kit/ShapePath.h"
#include "ui/kit/SystemColor.h"
#include "ui/menubar/MenuBarIconPicker.h"
#include "ui/menubar/MenuBarIconVisibility.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

using namespace kit;
using namespace menubar;
using namespace foundation;

namespace iconhelp {

namespace {

// Pixels per logical point. Images are allocated at logical size times this and then given it as
// their device pixel ratio, so painting below stays in logical units.
constexpr qreal kRatio = 2.0;
// Logical points on each side: a widget 300 wide gives an image 356 wide, which is 712 pixels.
constexpr int kDesktopMargin = 28;

// The Mac the cards are drawn for: the application's status window exists but is hidden.
class HiddenIconWindow final : public platform::StatusBarWindow {
public:
    QString className() const override { return QString::fromLatin1(platform::kStatusBarWindowClassName); }
    // No flag is set, the visible one included, so the window exists but does not count as seen.
    std::uint32_t occlusionState() const override { return 0; }
    QRectF frame() const override { return {1400, 958, 34, 24}; }
    platform::StatusBarAppearance effectiveAppearance() const override { return platform::StatusBarAppearance::dark; }
    std::optional<platform::StatusBarScreen> screen() const override { return std::nullopt; }
    platform::StatusItem* statusItem() const override { return nullptr; }
};

// A status bar with exactly one window, which it owns. The pointers from windows() are good only
// while this object lives, so it is declared before the visibility object that uses it.
class GalleryStatusBar final : public platform::StatusBar {
public:
    std::unique_ptr<platform::StatusItem> createItem(const QString&) override { return nullptr; }
    std::vector<platform::StatusBarWindow*> windows() const override { return {window_.get()}; }
    std::vector<platform::StatusBarScreen> screens() const override { return {}; }
    std::optional<platform::Value> menuBarAutoHidePreference() const override { return std::nullopt; }

private:
    std::unique_ptr<HiddenIconWindow> window_ = std::make_unique<HiddenIconWindow>();
};

// A process list with one entry or none, switched by managerRunning. Flipping the flag notifies
// nobody; the change is seen when the list is next read. Requests to terminate are turned down.
class GalleryWorkspace final : public platform::Workspace {
public:
    bool managerRunning = false;

    std::vector<platform::RunningApplication> runningApplications() override
    {
        if (!managerRunning) return {};
        return {{900, QStringLiteral("com.jordanbaird.ice"), QStringLiteral("Ice"),
                 QStringLiteral("/Applications/Ice.app")}};
    }
    bool terminate(std::int64_t) override { return false; }
    bool forceTerminate(std::int64_t) override { return false; }
    bool isTerminated(std::int64_t) override { return true; }
    void terminateSelf() override {}
};

// `widget` drawn over a plain desktop of the given darkness, with a margin around it.
QImage overDesktop(QWidget* widget, bool dark)
{
    const QPixmap shot = widget->grab();
    // The grab may carry the screen's own pixel ratio, so the layout uses its size in logical
    // points, not its pixel count.
    const QSize logical = shot.deviceIndependentSize().toSize();
    QImage image(QSize(logical.width() + 2 * kDesktopMargin, logical.height() + 2 * kDesktopMargin) * kRatio,
                 QImage::Format_ARGB32_Premultiplied);
    // Set before the painter is opened, so that the painter works in logical coordinates.
    image.setDevicePixelRatio(kRatio);
    QPainter painter(&image);
    // image.height() is in pixels; divided by the ratio, it puts the gradient's end at the bottom
    // edge in the painter's units.
    QLinearGradient desktop(0, 0, 0, image.height() / kRatio);
    desktop.setColorAt(0, dark ? QColor(0x23, 0x2a, 0x3a) : QColor(0xc9, 0xd6, 0xe6));
    desktop.setColorAt(1, dark ? QColor(0x12, 0x16, 0x20) : QColor(0xe9, 0xee, 0xf5));
    painter.fillRect(QRectF(QPointF(0, 0), image.deviceIndependentSize()), desktop);
    painter.drawPixmap(QPointF(kDesktopMargin, kDesktopMargin), shot);
    return image;
}

} // namespace

// The locals refer to one another and are destroyed in reverse order: the visibility object goes
// before the services it was given, and the temporary folder goes last, after the log and defaults
// that live in it.
platform::Result<QStringList, QString> renderHelpCardGallery(const QString& dir, const ShotCheck& check)
{
    using Rendered = platform::Result<QStringList, QString>;
    if (!QDir().mkpath(dir)) return Rendered::failure(QStringLiteral("cannot create ") + dir);
    QTemporaryDir scratch;
    if (!scratch.isValid()) return Rendered::failure(QStringLiteral("no temporary folder"));

    LogManager::Environment environment;
    environment.applicationSupportFolder = [path = scratch.path()] { return std::optional<QString>(path); };
    LogManager log(std::move(environment));
    platform::ManualScheduler scheduler;
    platform::UserDefaults defaults(QStringLiteral("io.tarnwick.ambrel.gallery"), scratch.filePath("defaults.json"));
    GalleryStatusBar bar;
    GalleryWorkspace workspace;
    platform::BackgroundWork work(scheduler);
    // Both callbacks are inert: the first answers with a failure, the second ignores its argument.
    MenuBarIconVisibility visibility(
        bar, workspace, defaults, log, scheduler, work,
        [] { return platform::Result<void, QString>::failure(QStringLiteral("review")); }, [](const QString&) {});
    visibility.captureStatusWindow();

    QStringList written;
    // Why the tree being drawn may not be shown; empty while it may.
    QString refused;
    // Keeps the first reason only; once a tree is refused, later ones are not checked. Without a
    // check nothing is refused.
    const auto vet = [&](const QWidget& tree) {
        if (!check || !refused.isEmpty()) return;
        if (const auto reason = check(tree)) refused = *reason;
    };
    // The text is the bare file name when saving failed, and "name: reason" when the check refused
    // the tree.
    const auto failed = [&](const QString& name) {
        return Rendered::failure(refused.isEmpty() ? name : name + QStringLiteral(": ") + refused);
    };
    // Tests for a refusal before touching the disk, so a refused picture is never written. A path
    // is recorded only after its file was saved.
    const auto save = [&](const QImage& image, const QString& name) {
        if (!refused.isEmpty()) return false;
        const QString path = QDir(dir).filePath(name);
        if (!image.save(path)) return false;
        written << path;
        return true;
    };
    // Builds one card, sizes it, vets it and returns its picture on the dark desktop. The view has
    // no parent layout, so it must be given its size by hand before it is grabbed; the height is
    // derived from what the content needs at the card's width. The view is destroyed on return,
    // when only the pixels are still needed.
    const auto card = [&](MenuBarIconHelpView::Configuration configuration) {
        auto view = std::make_unique<MenuBarIconHelpView>(MenuBarIconHelpView::Services{visibility, scheduler, log},
                                                          std::move(configuration));
        const int width = static_cast<int>(MenuBarIconHelpGeometry::kCardWidth);
        view->resize(width, static_cast<int>(MenuBarIconHelpGeometry::cardHeight(view->heightForWidth(width))));
        vet(*view);
        return overDesktop(view.get(), true);
    };

    struct Shot {
        const char* name;
        MenuBarIconHelpVariant variant;
    };
    // The actions do nothing but are not empty functions. Only the rescue card receives them.
    const MenuBarIconRemovalActions removal{[] {}, [] {}};
    for (const Shot shot : {Shot{"help-card-rescue.png", MenuBarIconHelpVariant::rescue},
                            Shot{"help-card-named-manager.png", MenuBarIconHelpVariant::namedManager},
                            Shot{"help-card-notch.png", MenuBarIconHelpVariant::notch},
                            Shot{"help-card-manager.png", MenuBarIconHelpVariant::manager}}) {
        // Assigned on every pass, so the manager running for the second card is gone again for the
        // third.
        workspace.managerRunning = shot.variant == MenuBarIconHelpVariant::namedManager;
        // The order matters: ask for the running manager, wait for the background work, then run
        // what it left on the scheduler. A card built earlier could still show the previous pass's
        // answer.
        visibility.refreshRunningMenuBarManager();
        work.waitUntilIdle();
        scheduler.runPending();
        MenuBarIconHelpView::Configuration configuration;
        configuration.underNotch = shot.variant == MenuBarIconHelpVariant::notch;
        if (shot.variant == MenuBarIconHelpVariant::rescue) configuration.removal = removal;
        if (!save(card(std::move(configuration)), QString::fromLatin1(shot.name)))
            return failed(QString::fromLatin1(shot.name));
    }
    // The loop's last pass already ran without a manager, so the visibility object needs no new
    // refresh here.
    workspace.managerRunning = false;
    MenuBarIconHelpView::Configuration celebrating;
    // The card begins in its celebrated state, so no scheduler ticks are needed to reach it.
    celebrating.startsCelebrated = true;
    celebrating.minTicksBeforeCelebrate = MenuBarIconHelpCardState::kNeverCelebrate;
    if (!save(card(std::move(celebrating)), QStringLiteral("celebration.png")))
        return failed(QStringLiteral("celebration.png"));

    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        const bool dark = scheme == ColorScheme::dark;
        const QString name = dark ? QStringLiteral("icon-picker-dark.png") : QStringLiteral("icon-picker-light.png");
        QWidget window;
        setWindowColorScheme(&window, scheme);
        window.setAutoFillBackground(true);
        auto* picker = new MenuBarIconPicker(MenuBarIconType::minimal, &window);
        const QSize pickerSize(300, picker->sizeHint().height());
        picker->setGeometry(QRect(QPoint(12, 12), pickerSize));
        // Twelve points of margin on each side: a picker 300 wide sits in a window 324 wide.
        window.resize(pickerSize.width() + 24, pickerSize.height() + 24);
        window.show();
        picker->comboBox()->showMenu();
        QWidget* popup = picker->comboBox()->menu();
        // Delivers the pending show and layout events, so the grabs below see the settled widgets.
        QApplication::processEvents();
        vet(window);
        // Without a menu, only the window is vetted and drawn.
        if (popup) vet(*popup);
        const QPixmap closed = window.grab();
        const QPixmap menu = popup ? popup->grab() : QPixmap();
        // Room for the window with the menu below it. A window of 324 by 50 and a menu of 280 by
        // 90 give a width of max(324, 304) = 324 and a height of 50 + 90 + 12 = 152.
        const QSizeF size(std::max(closed.deviceIndependentSize().width(), menu.deviceIndependentSize().width() + 24),
                          closed.deviceIndependentSize().height() + menu.deviceIndependentSize().height() + 12);
        QImage image((size * kRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(kRatio);
        // A new QImage has undefined pixels, and the two pictures leave gaps beside and below the
        // menu.
        image.fill(systemColor(SystemColor::windowBackground, scheme));
        QPainter painter(&image);
        painter.drawPixmap(QPointF(0, 0), closed);
        // The menu hangs under the window with its right edge 12 points from the image's: in the
        // example above it starts at x = 324 - 280 - 12 = 32.
        if (!menu.isNull())
            painter.drawPixmap(QPointF(size.width() - menu.deviceIndependentSize().width() - 12,
                                       closed.deviceIndependentSize().height()),
                               menu);
        painter.end();
        // Closed before the save, whose failure returns at once.
        picker->comboBox()->hideMenu();
        if (!save(image, name)) return failed(name);
    }
    // Finishes the log's outstanding work while its temporary folder still exists.
    log.drain();
    return Rendered::success(written);
}

} // namespace iconhelp
