#pragma once

#include "platform/Value.h"

#include <QtCore/QObject>
#include <QtCore/QRect>
#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

// The class name of the window that holds one status item on the Mac.
inline constexpr const char* kStatusBarWindowClassName = "NSStatusBarWindow";
// NSWindowOcclusionStateVisible: set in occlusionState() while any part of the window is on screen.
inline constexpr std::uint32_t kWindowOcclusionVisible = 2;
// The height of the menu bar, in points.
inline constexpr double kMenuBarHeight = 24.0;
// The defaults key the system sets false in the application's defaults when the user ⌘-drags an item
// out of the menu bar; followed by a space and the item's autosave name.
inline constexpr const char* kStatusItemVisibleKeyPrefix = "NSStatusItem Visible";
// The defaults key (a double) under which the system keeps an item's place in the bar, counted from
// its right end; followed by a space and the item's autosave name.
inline constexpr const char* kStatusItemPreferredPositionKeyPrefix = "NSStatusItem Preferred Position";

// The effective appearance of a status bar window: the menu bar's own, which may differ from the
// application's.
enum class StatusBarAppearance { light, dark };

// One screen as the Mac describes it. Geometry is in points in the Mac's global screen coordinates:
// origin at the bottom-left of the primary screen, y growing upwards.
struct StatusBarScreen {
    QString name;
    QRectF frame;
    double backingScaleFactor = 1.0;
    // safeAreaInsets.top: the height of the camera housing; 0 on screens without one.
    double safeAreaTopInset = 0.0;
    // auxiliaryTopLeftArea / auxiliaryTopRightArea: the menu-bar strips left and right of the camera
    // housing; both empty on screens without one.
    std::optional<QRectF> auxiliaryTopLeftArea;
    std::optional<QRectF> auxiliaryTopRightArea;

    bool operator==(const StatusBarScreen&) const = default;
};

class StatusItem;

// A window of the application as the Mac shows it to the application; the status bar's own windows
// have the class name kStatusBarWindowClassName. Owned by the status bar: it is destroyed when the
// system takes its item off the bar (hold it in a QPointer). Main thread only.
class StatusBarWindow : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~StatusBarWindow() override = default;

    virtual QString className() const = 0;
    // NSWindowOcclusionState bits; see kWindowOcclusionVisible.
    virtual std::uint32_t occlusionState() const = 0;
    // In screen points, Mac coordinates (a status bar window's origin y is screen height − 24).
    virtual QRectF frame() const = 0;
    virtual StatusBarAppearance effectiveAppearance() const = 0;
    // The screen the window is on, or nullopt when it is on none.
    virtual std::optional<StatusBarScreen> screen() const = 0;
    // The status bar button this window holds, or null (windows of other classes hold none).
    virtual StatusItem* statusItem() const = 0;

Q_SIGNALS:
    void appearanceChanged();
    void occlusionChanged();
    void frameChanged();
};

// The application's item in the status bar. Created by StatusBar::createItem and owned by the
// caller; destroying it takes it off the bar. Main thread only.
//
// Besides its own signals, an item relays the three change signals of the window that holds it.
class StatusItem : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~StatusItem() override = default;

    // The name under which the system keeps the item's position and visibility ("Item-0").
    virtual QString autosaveName() const = 0;

    // The image drawn in the bar; its devicePixelRatio gives its size in points. The bar tints a
    // template image to its label colour and draws any other image as it is. A null image shows the
    // title instead.
    virtual void setImage(const QImage& image, bool isTemplate) = 0;
    // The text shown while there is no image.
    virtual void setTitle(const QString& title) = 0;

    // Puts the item on the bar or takes it off. An item the user removed is not visible until
    // setVisible(true) puts it back.
    virtual void setVisible(bool visible) = 0;
    virtual bool isVisible() const = 0;

    // The window that holds the item while it is on the bar, else null.
    virtual StatusBarWindow* window() const = 0;

    // Acts as a user's click on the button would: emits clicked().
    virtual void performClick() = 0;

Q_SIGNALS:
    // The item was clicked; anchorInScreen is its frame in Qt's global coordinates (logical pixels,
    // y down), for placing a panel below it.
    void clicked(QRect anchorInScreen);
    // The user ⌘-dragged the item off the bar. The item is no longer visible, its window is gone,
    // and "NSStatusItem Visible <autosaveName>" is false in the application's defaults.
    void removedByUser();
    void appearanceChanged();
    void occlusionChanged();
    void frameChanged();
};

// The system's status bar (the right-hand side of the menu bar) and the screens that carry it.
// Main thread only.
class StatusBar {
public:
    virtual ~StatusBar() = default;

    // A new item, shown at once, whose position and visibility the system keeps under autosaveName.
    virtual std::unique_ptr<StatusItem> createItem(const QString& autosaveName) = 0;

    // The application's windows in window order (front to back); the status bar owns them.
    virtual std::vector<StatusBarWindow*> windows() const = 0;
    // The connected screens, the primary one first.
    virtual std::vector<StatusBarScreen> screens() const = 0;
    // The global preference "_HIHideMenuBar" of any application as stored, or nullopt when missing;
    // true when the user lets the menu bar hide automatically.
    virtual std::optional<Value> menuBarAutoHidePreference() const = 0;
};

} // namespace platform
