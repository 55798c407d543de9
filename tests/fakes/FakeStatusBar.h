#pragma once

#include "platform/StatusBar.h"
#include "platform/UserDefaults.h"

#include <QtCore/QPointer>

#include <algorithm>
#include <memory>
#include <vector>

class FakeStatusBar;

// A window whose class, occlusion, frame, appearance and screen the test sets. Each setter emits
// the matching change signal when the value really changes.
class FakeStatusBarWindow final : public platform::StatusBarWindow {
public:
    FakeStatusBarWindow(QString className, QRectF frame, std::optional<platform::StatusBarScreen> screen)
        : className_(std::move(className)), frame_(frame), screen_(std::move(screen))
    {
    }

    void setOcclusionVisible(bool visible)
    {
        const std::uint32_t state = visible ? platform::kWindowOcclusionVisible : 0u;
        if (state == occlusion_) return;
        occlusion_ = state;
        Q_EMIT occlusionChanged();
    }
    void setFrame(const QRectF& frame)
    {
        if (frame == frame_) return;
        frame_ = frame;
        Q_EMIT frameChanged();
    }
    // Centres the window horizontally on x, keeping its width and origin y.
    void centreOn(double x) { setFrame(QRectF(x - frame_.width() / 2.0, frame_.y(), frame_.width(), frame_.height())); }
    void setAppearance(platform::StatusBarAppearance appearance)
    {
        if (appearance == appearance_) return;
        appearance_ = appearance;
        Q_EMIT appearanceChanged();
    }
    void setScreen(std::optional<platform::StatusBarScreen> screen) { screen_ = std::move(screen); }
    void setStatusItem(platform::StatusItem* item) { item_ = item; }

    // Interface: platform::StatusBarWindow
    QString className() const override { return className_; }
    std::uint32_t occlusionState() const override { return occlusion_; }
    QRectF frame() const override { return frame_; }
    platform::StatusBarAppearance effectiveAppearance() const override { return appearance_; }
    std::optional<platform::StatusBarScreen> screen() const override { return screen_; }
    platform::StatusItem* statusItem() const override { return item_; }

private:
    QString className_;
    std::uint32_t occlusion_ = platform::kWindowOcclusionVisible;
    QRectF frame_;
    platform::StatusBarAppearance appearance_ = platform::StatusBarAppearance::light;
    std::optional<platform::StatusBarScreen> screen_;
    QPointer<platform::StatusItem> item_;
};

// An item that records what the application shows and how often it was clicked. Its window
// belongs to the bar; the bar must outlive the item.
class FakeStatusItem final : public platform::StatusItem {
public:
    FakeStatusItem(FakeStatusBar& bar, QString autosaveName) : bar_(bar), autosaveName_(std::move(autosaveName)) {}
    ~FakeStatusItem() override;

    const QImage& image() const { return image_; }
    bool isTemplate() const { return isTemplate_; }
    const QString& title() const { return title_; }
    int clickCount() const { return clickCount_; }
    FakeStatusBarWindow* fakeWindow() const { return window_; }

    // The user ⌘-drags the item off the bar: it hides, its window goes, the system's visible key
    // turns false and removedByUser() is emitted.
    void removeByUser();

    // Interface: platform::StatusItem
    QString autosaveName() const override { return autosaveName_; }
    void setImage(const QImage& image, bool isTemplate) override
    {
        image_ = image;
        isTemplate_ = isTemplate;
    }
    void setTitle(const QString& title) override { title_ = title; }
    void setVisible(bool visible) override;
    bool isVisible() const override { return window_ != nullptr; }
    platform::StatusBarWindow* window() const override { return window_; }
    void performClick() override
    {
        ++clickCount_;
        const QRectF frame = window_ ? window_->frame() : QRectF();
        Q_EMIT clicked(frame.toRect());
    }

private:
    friend class FakeStatusBar;

    FakeStatusBar& bar_;
    QString autosaveName_;
    QImage image_;
    bool isTemplate_ = false;
    QString title_;
    int clickCount_ = 0;
    QPointer<FakeStatusBarWindow> window_;
};

// A status bar whose windows, screens and auto-hide preference the test sets. createItem() puts
// the item in a new "NSStatusBarWindow" at the end of the window order, on the first screen, with
// the frame from setNextItemFrame(). With a defaults domain given, a removal by the user writes
// "NSStatusItem Visible <name>" false there. Main thread only.
class FakeStatusBar final : public platform::StatusBar {
public:
    // A 14-inch notched laptop screen: 1512 × 982 points at 2×, camera housing 200 points wide.
    static platform::StatusBarScreen notchedScreen()
    {
        platform::StatusBarScreen screen{
            QStringLiteral("Built-in Retina Display"), QRectF(0, 0, 1512, 982), 2.0, 38.0, {}, {}};
        screen.auxiliaryTopLeftArea = QRectF(0, 944, 656, 38);
        screen.auxiliaryTopRightArea = QRectF(856, 944, 656, 38);
        return screen;
    }
    static platform::StatusBarScreen plainScreen()
    {
        return platform::StatusBarScreen{QStringLiteral("Display"), QRectF(0, 0, 1920, 1080), 1.0, 0.0, {}, {}};
    }

    explicit FakeStatusBar(platform::UserDefaults* defaults = nullptr) : defaults_(defaults) {}

    void setScreens(std::vector<platform::StatusBarScreen> screens) { screens_ = std::move(screens); }
    void setAutoHidePreference(std::optional<platform::Value> value) { autoHide_ = std::move(value); }
    void setNextItemFrame(const QRectF& frame) { nextItemFrame_ = frame; }

    // Adds a window of any class at the end of the window order (on the first screen, if any).
    FakeStatusBarWindow* addWindow(const QString& className, const QRectF& frame, bool visible = true)
    {
        auto window = std::make_unique<FakeStatusBarWindow>(className, frame, firstScreen());
        window->setOcclusionVisible(visible);
        windows_.push_back(std::move(window));
        return windows_.back().get();
    }
    // The system destroys a window (its QPointers empty).
    void destroyWindow(platform::StatusBarWindow* window)
    {
        std::erase_if(windows_, [window](const auto& w) { return w.get() == window; });
    }
    int createdItems() const { return createdItems_; }

    // Interface: platform::StatusBar
    std::unique_ptr<platform::StatusItem> createItem(const QString& autosaveName) override
    {
        ++createdItems_;
        auto item = std::make_unique<FakeStatusItem>(*this, autosaveName);
        item->setVisible(true);
        return item;
    }
    std::vector<platform::StatusBarWindow*> windows() const override
    {
        std::vector<platform::StatusBarWindow*> list;
        for (const auto& window : windows_)
            list.push_back(window.get());
        return list;
    }
    std::vector<platform::StatusBarScreen> screens() const override { return screens_; }
    std::optional<platform::Value> menuBarAutoHidePreference() const override { return autoHide_; }

private:
    friend class FakeStatusItem;

    std::optional<platform::StatusBarScreen> firstScreen() const
    {
        if (screens_.empty()) return std::nullopt;
        return screens_.front();
    }
    FakeStatusBarWindow* addItemWindow(FakeStatusItem& item)
    {
        FakeStatusBarWindow* window = addWindow(QString::fromUtf8(platform::kStatusBarWindowClassName), nextItemFrame_);
        window->setStatusItem(&item);
        QObject::connect(window, &platform::StatusBarWindow::occlusionChanged, &item,
                         &platform::StatusItem::occlusionChanged);
        QObject::connect(window, &platform::StatusBarWindow::frameChanged, &item, &platform::StatusItem::frameChanged);
        QObject::connect(window, &platform::StatusBarWindow::appearanceChanged, &item,
                         &platform::StatusItem::appearanceChanged);
        return window;
    }
    void userRemoved(const FakeStatusItem& item)
    {
        if (defaults_)
            defaults_->set(QString::fromUtf8(platform::kStatusItemVisibleKeyPrefix) + u' ' + item.autosaveName(),
                           platform::Value(false));
    }

    platform::UserDefaults* defaults_;
    std::vector<platform::StatusBarScreen> screens_{plainScreen()};
    std::optional<platform::Value> autoHide_;
    QRectF nextItemFrame_{1700, 1056, 34, 24};
    std::vector<std::unique_ptr<FakeStatusBarWindow>> windows_;
    int createdItems_ = 0;
};

inline FakeStatusItem::~FakeStatusItem()
{
    if (window_) bar_.destroyWindow(window_);
}

inline void FakeStatusItem::setVisible(bool visible)
{
    if (visible == isVisible()) return;
    if (visible) {
        window_ = bar_.addItemWindow(*this);
    } else {
        bar_.destroyWindow(window_);
    }
}

inline void FakeStatusItem::removeByUser()
{
    if (!isVisible()) return;
    setVisible(false);
    bar_.userRemoved(*this);
    Q_EMIT removedByUser();
}
