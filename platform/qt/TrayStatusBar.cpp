/*
 * Presents status items as system tray icons. The bar creates items that the caller owns and keeps
 * raw pointers to them in a shared registry, from which an item removes itself when destroyed.
 * Image, title and palette changes all end in refreshIcon(), which redraws the icon from the
 * stored state. An item's window object exists just while the item is visible, so it serves as the
 * visibility flag too, and windows() collects those that exist.
 */
#include "platform/qt/TrayStatusBar.h"
#include "platform/qt/TemplateTint.h"

#include "platform/qt/MacScreenGeometry.h"

#include <QtCore/QEvent>
#include <QtGui/QFontMetricsF>
#include <QtGui/QGuiApplication>
#include <QtGui/QIcon>
#include <QtGui/QPainter>
#include <QtGui/QPalette>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QSystemTrayIcon>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

constexpr int kTitleHeight = 22;
constexpr int kTitlePixelSize = 13;

QColor trayTextColour()
{
    return QGuiApplication::palette().color(QPalette::WindowText);
}

StatusBarAppearance paletteAppearance()
{
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128 ? StatusBarAppearance::dark
                                                                                : StatusBarAppearance::light;
}

// A tray shows icons only, so a title is drawn into one.
QImage titleImage(const QString& title)
{
    const qreal ratio = qApp->devicePixelRatio();
    QFont font = QApplication::font();
    font.setPixelSize(kTitlePixelSize);
    // Rounded up with two units to spare: an advance of 30.4 gives 31 + 2 = 33, and at a ratio of
    // 2 the image is 66 by 44 pixels.
    const double width = std::max(1.0, std::ceil(QFontMetricsF(font).horizontalAdvance(title)) + 2);
    QImage image(QSize(static_cast<int>(width * ratio), static_cast<int>(kTitleHeight * ratio)),
                 QImage::Format_ARGB32_Premultiplied);
    // Set before painting, so that the painter works in logical units and the font size and
    // rectangle below need no scaling.
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(trayTextColour());
    painter.drawText(QRectF(0, 0, width, kTitleHeight), Qt::AlignCenter, title);
    return image;
}

} // namespace

struct TrayStatusBar::Registry {
    std::vector<Item*> items;
};

class TrayStatusBar::Window final : public StatusBarWindow {
public:
    Window(const QSystemTrayIcon& icon, StatusItem& item) : icon_(icon), item_(item) {}

    // Interface: StatusBarWindow
    QString className() const override { return QString::fromUtf8(kStatusBarWindowClassName); }
    std::uint32_t occlusionState() const override { return kWindowOcclusionVisible; }
    QRectF frame() const override
    {
        return MacScreenGeometry::toMac(QRectF(icon_.geometry()), MacScreenGeometry::primaryScreenHeight());
    }
    StatusBarAppearance effectiveAppearance() const override { return paletteAppearance(); }
    std::optional<StatusBarScreen> screen() const override
    {
        // No screen may contain the icon's centre; the primary screen then stands in, and nullopt
        // is left for having no screen at all.
        const QScreen* screen = QGuiApplication::screenAt(icon_.geometry().center());
        if (!screen) screen = QGuiApplication::primaryScreen();
        if (!screen) return std::nullopt;
        return MacScreenGeometry::describe(*screen);
    }
    StatusItem* statusItem() const override { return &item_; }

private:
    const QSystemTrayIcon& icon_;
    StatusItem& item_;
};

class TrayStatusBar::Item final : public StatusItem {
public:
    Item(std::weak_ptr<Registry> registry, QString autosaveName)
        : registry_(std::move(registry)), autosaveName_(std::move(autosaveName))
    {
        // Trigger and context activations both count as clicks; double and middle clicks are
        // ignored.
        connect(&icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::Context) performClick();
        });
        // The tray follows the desktop's colours; a template icon is tinted again when they change.
        qApp->installEventFilter(this);
        refreshIcon();
    }
    ~Item() override
    {
        // The lock fails once the bar is gone, as the bar holds the only lasting reference; there
        // is then no list to leave.
        if (const auto registry = registry_.lock()) std::erase(registry->items, this);
    }

    Window* trayWindow() const { return window_.get(); }

    // Interface: StatusItem
    QString autosaveName() const override { return autosaveName_; }
    void setImage(const QImage& image, bool isTemplate) override
    {
        image_ = image;
        isTemplate_ = isTemplate;
        refreshIcon();
    }
    void setTitle(const QString& title) override
    {
        title_ = title;
        icon_.setToolTip(title);
        refreshIcon();
    }
    void setVisible(bool visible) override
    {
        // A repeated call must not replace the window, since callers may hold the pointer from
        // window(). Hiding destroys it, so such a pointer ends there.
        if (visible == isVisible()) return;
        if (visible) {
            window_ = std::make_unique<Window>(icon_, *this);
            // Relayed from signal to signal, so the one emission in eventFilter() reaches
            // listeners of the window and of the item.
            connect(window_.get(), &StatusBarWindow::appearanceChanged, this, &StatusItem::appearanceChanged);
        } else {
            window_.reset();
        }
        icon_.setVisible(visible);
    }
    bool isVisible() const override { return window_ != nullptr; }
    StatusBarWindow* window() const override { return window_.get(); }
    void performClick() override { Q_EMIT clicked(icon_.geometry()); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A filter on the application sees the events of other objects too, hence the test of the
        // receiver. The icon is redrawn before listeners hear of the change, and the event is
        // passed on rather than consumed.
        if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange) {
            refreshIcon();
            if (window_) Q_EMIT window_->appearanceChanged();
        }
        return StatusItem::eventFilter(watched, event);
    }

private:
    void refreshIcon()
    {
        // An image wins over a title, which then shows only as the tooltip; with neither, the icon
        // is empty. Tinting works on a copy, so image_ keeps its original pixels for the next
        // palette.
        QImage shown = image_;
        if (shown.isNull() && !title_.isEmpty())
            shown = titleImage(title_);
        else if (!shown.isNull() && isTemplate_)
            shown = tintedTemplateImage(shown, trayTextColour());
        icon_.setIcon(shown.isNull() ? QIcon() : QIcon(QPixmap::fromImage(shown)));
    }

    std::weak_ptr<Registry> registry_;
    QString autosaveName_;
    QImage image_;
    bool isTemplate_ = false;
    QString title_;
    QSystemTrayIcon icon_;
    // Declared after icon_, which it refers to, so it is destroyed first.
    std::unique_ptr<Window> window_;
};

bool TrayStatusBar::isAvailable()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

TrayStatusBar::TrayStatusBar() : registry_(std::make_shared<Registry>()) {}

TrayStatusBar::~TrayStatusBar() = default;

std::unique_ptr<StatusItem> TrayStatusBar::createItem(const QString& autosaveName)
{
    auto item = std::make_unique<Item>(registry_, autosaveName);
    registry_->items.push_back(item.get());
    item->setVisible(true);
    return item;
}

std::vector<StatusBarWindow*> TrayStatusBar::windows() const
{
    std::vector<StatusBarWindow*> windows;
    for (Item* item : registry_->items)
        if (Window* window = item->trayWindow()) windows.push_back(window);
    return windows;
}

std::vector<StatusBarScreen> TrayStatusBar::screens() const
{
    return MacScreenGeometry::connectedScreens();
}

std::optional<Value> TrayStatusBar::menuBarAutoHidePreference() const
{
    return std::nullopt;
}

} // namespace platform
