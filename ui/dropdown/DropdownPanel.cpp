#include "ui/dropdown/DropdownPanel.h"

#include "foundation/LocalizationManager.h"
#include "ui/dropdown/DropdownEnvironment.h"
#include "ui/dropdown/DropdownLayout.h"
#include "ui/dropdown/MenuBarDropdownView.h"
#include "ui/kit/ShapeEffects.h"
#include "ui/kit/ShapePath.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/WindowPixels.h"

#include <QtGui/QBackingStore>
#include <QtGui/QBitmap>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPaintEvent>
#include <QtGui/QPainter>
#include <QtGui/QRegion>
#include <QtGui/QScreen>

#include <algorithm>
#include <array>
#include <cmath>

using namespace kit;

namespace dropdown {

namespace {

// The drawn shadow: soft, mostly below the window, as the window server draws a menu's.
constexpr qreal kShadowRadius = 12;
constexpr qreal kShadowOffsetY = 6;
// How far the blur reaches past the shape (three standard deviations of a radius-2σ blur).
constexpr int kShadowReach = 18;
// How far a corner's curve reaches along each edge (a continuous corner takes 1.6 radii), rounded up.
constexpr int kShadowCornerExtent = MenuBarExtraWindow::kCornerRadius * 16 / 10 + 1;

bool platformDrawsShadows()
{
    // An X11 compositor shadows popup windows itself, and without one nothing translucent can show.
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

QMargins shadowMargins()
{
    if (platformDrawsShadows()) return {};
    const int offset = static_cast<int>(kShadowOffsetY);
    return {kShadowReach, kShadowReach - offset, kShadowReach, kShadowReach + offset};
}

} // namespace

// Clips the content to the window's rounded shape and draws the hairline border over it. It lies over the
// content as its last sibling, so every repaint of the content repaints it too: it erases what the content
// painted outside the shape (antialiased at the edge), puts back the shadow there, and strokes the outline.
class MenuBarExtraWindow::CornerMask final : public QWidget {
public:
    explicit CornerMask(MenuBarExtraWindow& window) : QWidget(&window), window_(window)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF bounds = rect();
        const QPainterPath shape = continuousRoundedRect(bounds, kCornerRadius);
        QPainterPath outside;
        outside.addRect(bounds);
        outside = outside.subtracted(shape);

        // Only the corners lie outside the shape. Each is worked on under its own small clip, so no fill there is
        // tall enough for Qt to hand to its raster thread pool.
        const qreal corner = std::min({shape.boundingRect().width() / 2, shape.boundingRect().height() / 2,
                                       std::ceil(kCornerRadius * kCornerReach) + 1});
        const bool drawsShadow = !shadowMargins().isNull();
        for (const QPointF& origin : {bounds.topLeft(), QPointF(bounds.right() - corner, bounds.top()),
                                      QPointF(bounds.left(), bounds.bottom() - corner),
                                      QPointF(bounds.right() - corner, bounds.bottom() - corner)}) {
            const QRect box = QRectF(origin, QSizeF(corner, corner)).toAlignedRect();
            if (!event->region().intersects(box)) continue;
            painter.save();
            painter.setClipRect(box);
            painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
            painter.fillPath(outside, Qt::black);
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            if (drawsShadow) {
                painter.setClipPath(outside, Qt::IntersectClip);
                painter.translate(-pos());
                window_.paintShadow(painter);
            }
            painter.restore();
        }

        // The window server's outline of a menu: a faint dark edge, and in dark mode a light rim just inside it.
        const ColorScheme scheme = colorSchemeOf(this);
        const bool light = scheme == ColorScheme::light;
        edge_.paint(painter, event->region(), bounds, kCornerRadius, QColor(0, 0, 0, light ? 38 : 150), 1);
        if (!light)
            rim_.paint(painter, event->region(), bounds.adjusted(1, 1, -1, -1), kCornerRadius - 1,
                       QColor(255, 255, 255, 36), 1);
    }

    // An outline kept whole (at a fractional scale) covers the window, and a closed window does not keep it.
    void hideEvent(QHideEvent*) override
    {
        edge_.release();
        rim_.release();
    }

private:
    // How far a continuous corner takes of each edge, in radii (ShapePath's easing adds 0.6 to the radius).
    static constexpr qreal kCornerReach = 1.6;

    MenuBarExtraWindow& window_;
    CachedRoundedOutline edge_;
    CachedRoundedOutline rim_;
};

int MenuBarExtraWindow::shadowMargin()
{
    return shadowMargins().left();
}

MenuBarExtraWindow::MenuBarExtraWindow(QWidget* parent) : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("menuBarExtraWindow"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose, false);
    mask_ = new CornerMask(*this);
}

void MenuBarExtraWindow::setContent(QWidget* content)
{
    if (content_ || !content) return;
    content_ = content;
    content->setParent(this);
    content->setGeometry(contentRect());
    content->show();
    mask_->raise();
}

QPoint MenuBarExtraWindow::positionBelow(const QRect& anchor, const QSize& size, const QRect& screen)
{
    int x = anchor.left();
    int y = anchor.bottom() + 1 + kGapBelowItem;
    if (!screen.isEmpty()) {
        x = std::min(x, screen.right() + 1 - size.width() - kScreenEdgeInset);
        x = std::max(x, screen.left() + kScreenEdgeInset);
        const int above = anchor.top() - kGapBelowItem - size.height();
        const bool onScreen = screen.contains(anchor.center());
        if (onScreen && y + size.height() > screen.bottom() + 1 && above >= screen.top()) y = above;
    }
    return {x, y};
}

void MenuBarExtraWindow::openBelow(const QRect& anchor, const QSize& size)
{
    // A tray that cannot say where its icon is: open at the pointer, which is on the icon just clicked.
    anchor_ = anchor.isEmpty() ? QRect(QCursor::pos(), QSize(1, 1)) : anchor;
    const QScreen* screen = QGuiApplication::screenAt(anchor_.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    const QPoint topLeft = positionBelow(anchor_, size, screen ? screen->geometry() : QRect());
    setContentFrame(QRect(topLeft, size));
    // Each opening decides afresh whether its closing press goes on to the widget beneath.
    setAttribute(Qt::WA_NoMouseReplay, false);
    show();
    raise();
    activateWindow();
}

QRectF MenuBarExtraWindow::contentFrame() const
{
    return QRectF(geometry()).marginsRemoved(QMarginsF(shadowMargins()));
}

void MenuBarExtraWindow::pinHeight(double height)
{
    const auto pinned = pinnedFrame(contentFrame(), height);
    if (!pinned) return;
    setContentFrame(QRect(pinned->topLeft().toPoint(), QSize(qRound(pinned->width()), qRound(pinned->height()))));
}

void MenuBarExtraWindow::setContentFrame(const QRect& frame)
{
    setGeometry(frame.marginsAdded(shadowMargins()));
}

QRect MenuBarExtraWindow::contentRect() const
{
    return rect().marginsRemoved(shadowMargins());
}

void MenuBarExtraWindow::paintShadow(QPainter& painter)
{
    const QMargins margins = shadowMargins();
    if (margins.isNull()) return;
    const QRect content = contentRect();
    const bool light = colorSchemeOf(this) == ColorScheme::light;
    const ShadowStyle style{QColor(0, 0, 0, light ? 70 : 130), kShadowRadius, QPointF(0, kShadowOffsetY)};
    // The edges' profile stops changing this far from a corner: past the corner's curve and the blur's reach.
    constexpr int kSteady = kShadowCornerExtent + kShadowReach;
    constexpr int kTileSide = 2 * kSteady + 1;
    if (content.width() < kTileSide || content.height() < kTileSide) {
        kit::paintShadow(painter, continuousRoundedRect(QRectF(content), kCornerRadius), style);
        return;
    }
    const qreal ratio = devicePixelRatioF();
    if (shadowTile_.isNull() || !qFuzzyCompare(shadowTile_.devicePixelRatioF(), ratio) || shadowTileLight_ != light) {
        const QSize logical(margins.left() + kTileSide + margins.right(), margins.top() + kTileSide + margins.bottom());
        shadowTile_ = QImage((QSizeF(logical) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        shadowTile_.setDevicePixelRatio(ratio);
        shadowTile_.fill(Qt::transparent);
        QPainter tilePainter(&shadowTile_);
        tilePainter.setRenderHint(QPainter::Antialiasing);
        const QRectF square(margins.left(), margins.top(), kTileSide, kTileSide);
        kit::paintShadow(tilePainter, continuousRoundedRect(square, kCornerRadius), style);
        shadowTileLight_ = light;
    }
    // Nine slices: the tile's corners as they are, its middle row and column stretched along the edges.
    const QSize window = size();
    const int sourceWidth = margins.left() + kTileSide + margins.right();
    const int sourceHeight = margins.top() + kTileSide + margins.bottom();
    const std::array<int, 4> sourceX{0, margins.left() + kSteady, margins.left() + kSteady + 1, sourceWidth};
    const std::array<int, 4> sourceY{0, margins.top() + kSteady, margins.top() + kSteady + 1, sourceHeight};
    const std::array<int, 4> targetX{0, sourceX[1], window.width() - (sourceWidth - sourceX[2]), window.width()};
    const std::array<int, 4> targetY{0, sourceY[1], window.height() - (sourceHeight - sourceY[2]), window.height()};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            if (row == 1 && column == 1) continue; // under the content
            const QRectF target(QPointF(targetX[column], targetY[row]), QPointF(targetX[column + 1], targetY[row + 1]));
            const QRectF source(QPointF(sourceX[column], sourceY[row]) * ratio,
                                QPointF(sourceX[column + 1], sourceY[row + 1]) * ratio);
            if (!target.isEmpty()) painter.drawImage(target, shadowTile_, source);
        }
    }
}

void MenuBarExtraWindow::applyShape()
{
    const QRect content = contentRect();
    if (content_) content_->setGeometry(content);
    mask_->setGeometry(content);
    mask_->raise();
    if (platformDrawsShadows()) {
        // Without a compositor the corners would show black; the shape also gives a compositor's shadow its outline.
        const QPainterPath shape = continuousRoundedRect(QRectF(content), kCornerRadius);
        setMask(QRegion(shape.toFillPolygon().toPolygon()));
    }
}

void MenuBarExtraWindow::paintEvent(QPaintEvent*)
{
    if (shadowMargins().isNull()) return;
    QPainter painter(this);
    painter.setClipRegion(QRegion(rect()).subtracted(contentRect()));
    paintShadow(painter);
}

void MenuBarExtraWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    applyShape();
}

void MenuBarExtraWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    releasePixels_.cancel();
    // A store dropped at the last closing has new pixels: they are faulted in here rather than by Qt's pool.
    writeBackingStorePixels(*this);
    if (appeared_) return;
    appeared_ = true;
    Q_EMIT appeared();
}

void MenuBarExtraWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    releaseImages();
    if (!appeared_) return;
    appeared_ = false;
    Q_EMIT disappeared();
}

void MenuBarExtraWindow::releaseImages()
{
    // The window is kept between openings, its backing store is not: it holds four bytes a pixel of the whole
    // window. Qt's repaint manager sizes the store to the window again before the first paint after the next show.
    // One pixel, not none: an empty size is not one every platform's store accepts. The shadow's tile is small and
    // stays, so no opening blurs again. A few seconds' grace spares a quick reopening the allocation and the
    // page faults of a new store, while the memory at rest stays what it was.
    const auto release = [this] {
        if (QBackingStore* store = backingStore(); store && store->size() != QSize(1, 1)) store->resize(QSize(1, 1));
    };
    if (!scheduler_) return release();
    releasePixels_ = scheduler_->schedule(kPixelsKeptAfterClosing, release);
}

void MenuBarExtraWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MenuBarExtraWindow::mousePressEvent(QMouseEvent* event)
{
    // A popup receives every press while it is open, those outside it too.
    const QPointF global = event->globalPosition();
    event->accept();
    if (contentFrame().contains(global)) return;
    // The item's own click would open the window again right after this press closes it.
    if (anchor_.contains(global.toPoint())) setAttribute(Qt::WA_NoMouseReplay);
    close();
}

// --- DropdownPanel

DropdownPanel::DropdownPanel(DropdownEnvironment& env, std::optional<ColorScheme> appearance, QObject* parent)
    : QObject(parent)
{
    window_ = new MenuBarExtraWindow;
    window_->setScheduler(env.scheduler);
    setWindowColorScheme(window_, appearance);
    window_->setLocale(env.localization.locale());
    view_ = new MenuBarDropdownView(env, window_);
    window_->setContent(view_);
    connect(view_, &MenuBarDropdownView::targetHeightChanged, window_, &MenuBarExtraWindow::pinHeight);
    connect(window_, &MenuBarExtraWindow::appeared, view_, &MenuBarDropdownView::dropdownDidAppear);
    connect(window_, &MenuBarExtraWindow::disappeared, view_, &MenuBarDropdownView::dropdownDidDisappear);
}

DropdownPanel::~DropdownPanel()
{
    // Hidden first, so the view's disappear action runs while the view still exists.
    window_->hide();
    delete window_;
}

void DropdownPanel::openBelow(const QRect& anchor)
{
    window_->openBelow(anchor, QSize(kWidth, qRound(view_->targetHeight())));
}

void DropdownPanel::close()
{
    window_->close();
}

bool DropdownPanel::isOpen() const
{
    return window_->isVisible();
}

} // namespace dropdown
