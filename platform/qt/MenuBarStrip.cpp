/*
 * Draws a Mac-like menu bar as a frameless window along the top of the primary screen and hosts
 * the status items in it. relayout collects the visible items and the crowd entries, has
 * MenuBarStripLayout place them, stores the result in placed_ and tells each item's window its
 * frame in Mac coordinates. Painting, hit testing and anchors read placed_, so a change of widths,
 * order or options has to go through relayout. A left press begins either a click or a drag that
 * can remove the item, and a one-shot timer keeps the clock current.
 */
#include "platform/qt/MenuBarStrip.h"
#include "platform/qt/TemplateTint.h"

#include "platform/qt/MacScreenGeometry.h"

#include <QtCore/QLocale>
#include <QtGui/QFontMetricsF>
#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <utility>

namespace platform {

namespace {

// Measurements of the Mac's menu bar, in points.
constexpr double kLeftPadding = 14;
constexpr double kLogoDiameter = 13;
constexpr double kLogoToName = 14;
constexpr double kTitleSpacing = 20;
constexpr double kClockPadding = 10;
constexpr double kClockGap = 8;
// Added on both sides of the content: an image 18 points wide takes a slot of 30.
constexpr double kItemPadding = 6;
constexpr double kMaxImageHeight = 22;
constexpr double kHighlightInset = 1;
constexpr double kHighlightRadius = 4;
constexpr double kNotchCornerRadius = 8;
constexpr int kFontPixelSize = 13;
constexpr double kGlyphSize = 15;

// Order keys of the items, smallest rightmost: the other applications' items sit at 100, 200, …
constexpr double kCrowdPositionStep = 100;

// Measuring and painting both walk this list, which keeps the measured end of the titles in step
// with what is drawn.
const QStringList& menuTitles()
{
    static const QStringList titles{QStringLiteral("File"), QStringLiteral("Edit"), QStringLiteral("View"),
                                    QStringLiteral("Window"), QStringLiteral("Help")};
    return titles;
}

// The size an image takes in the bar, in points: its own, scaled down to fit the bar's height.
QSizeF imageSizeInBar(const QImage& image)
{
    // Points, not pixels: an image 36 pixels high with a device pixel ratio of 2 counts as 18 and
    // is left alone. One of 60 × 44 points is halved to 30 × 22. Nothing is ever enlarged.
    const QSizeF size = image.deviceIndependentSize();
    if (size.height() <= kMaxImageHeight || size.height() <= 0) return size;
    return size * (kMaxImageHeight / size.height());
}

} // namespace

MenuBarStripStatusBar::Strip::Strip(UserDefaults& defaults, Options options)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      defaults_(defaults), options_(std::move(options))
{
    setObjectName(QStringLiteral("menuBarStrip"));
    setWindowTitle(QStringLiteral("Menu Bar"));
    // A dock-type window stays above ordinary windows and out of the task list on X11.
    setAttribute(Qt::WA_X11NetWmWindowTypeDock);
    // barColour is partly transparent, and without this attribute the desktop could not show
    // through.
    setAttribute(Qt::WA_TranslucentBackground);
    // Hovering needs move events while no button is held.
    setMouseTracking(true);

    clockTimer_.setSingleShot(true);
    // Precise: a coarse timer may fire up to 5 % early, before the minute turns, and only be armed again for the rest.
    clockTimer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&clockTimer_, &QTimer::timeout, this, [this] { tickClock(); });
    QObject::connect(qApp, &QGuiApplication::primaryScreenChanged, this, [this] { followPrimaryScreen(); });

    // updateAppearance compares against this value and does nothing when they match, so it needs a
    // defined start.
    appearance_ = StatusBarAppearance::light;
    updateAppearance();
    tickClock();
    // Comes after tickClock, because laying out a bar with crowd entries measures the clock text
    // that tickClock sets.
    followPrimaryScreen();
}

void MenuBarStripStatusBar::Strip::setOptions(Options options)
{
    options_ = std::move(options);
    updateAppearance();
    tickClock();
    // Needed even when neither call above changed anything: the notch width and the crowd's count
    // and item width enter only through the layout.
    relayout();
}

StatusBarScreen MenuBarStripStatusBar::Strip::screenDescription() const
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    StatusBarScreen described = primary ? MacScreenGeometry::describe(*primary) : StatusBarScreen{};
    const std::optional<QRectF> notch = MenuBarStripLayout::notchRect(width(), options_.notchWidth);
    if (!notch) return described;
    const QRectF& frame = described.frame;
    // Mac y grows upward, so y plus height is the screen's top edge, and top is the lower edge of
    // the bar.
    const double top = frame.y() + frame.height() - kMenuBarHeight;
    described.safeAreaTopInset = kMenuBarHeight;
    // The notch is in the strip's own coordinates, so frame.x() is added wherever a position on
    // the screen is wanted. The two areas are what remains of the bar on either side of it.
    described.auxiliaryTopLeftArea = QRectF(frame.x(), top, notch->left(), kMenuBarHeight);
    described.auxiliaryTopRightArea = QRectF(frame.x() + notch->right(), top, width() - notch->right(), kMenuBarHeight);
    return described;
}

void MenuBarStripStatusBar::Strip::redrawItem(const Item* item)
{
    // An item without a slot has nothing to redraw. toAlignedRect rounds outward, so a frame from
    // x 10.4 to 30.2 repaints 10 to 31 and leaves no stale edge.
    if (const Placed* placed = placedOf(item)) update(placed->slot.frame.toAlignedRect());
}

// Drops every raw pointer the strip keeps to the item: the list, the three mouse states and,
// through relayout, its entry in placed_. A pointer left behind would be followed by the next
// paint or mouse event.
void MenuBarStripStatusBar::Strip::forgetItem(Item* item)
{
    std::erase(items_, item);
    if (hovered_ == item) hovered_ = nullptr;
    if (pressed_ == item) pressed_ = nullptr;
    if (dragged_ == item) dragged_ = nullptr;
    relayout();
}

void MenuBarStripStatusBar::Strip::relayout()
{
    struct Entry {
        double position;
        int sequence;
        Item* item;
        int crowdIndex;
    };
    std::vector<Entry> entries;
    for (Item* item : items_)
        if (item->isVisible()) entries.push_back({item->position(), item->sequence(), item, -1});
    // The other applications' items were there before ours.
    for (int i = 0; i < options_.crowdCount; ++i)
        entries.push_back({kCrowdPositionStep * (i + 1), -1, nullptr, i});
    // An empty bar places nothing and measures no text: the strip is made before the font database has filled.
    if (entries.empty() && placed_.empty()) return;
    // Ordered by position, then by sequence. An item of ours at 150 falls between the crowd
    // entries at 100 and 200; one at exactly 100 comes after the crowd entry there, whose sequence
    // is -1.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.position != b.position ? a.position < b.position : a.sequence < b.sequence;
    });

    MenuBarStripLayout::Input input;
    input.barWidth = width();
    input.menuTitlesEnd = menuTitlesEnd();
    // The items end to the left of the clock and its gaps: in a bar 1500 wide with a clock of 120,
    // at 1500 - 10 - 120 - 8 = 1362.
    input.statusAreaEnd = width() - kClockPadding - clockWidth() - kClockGap;
    input.notchWidth = options_.notchWidth;
    for (const Entry& entry : entries)
        input.itemWidths.push_back(entry.item ? itemWidth(*entry.item) : options_.crowdItemWidth);
    // Slots are matched to entries by index below, so the widths must be passed in the sorted
    // order.
    const std::vector<MenuBarStripLayout::Slot> slotsPlaced = MenuBarStripLayout::place(input);

    placed_.clear();
    for (std::size_t i = 0; i < entries.size(); ++i)
        placed_.push_back({entries[i].item, entries[i].crowdIndex, slotsPlaced[i]});

    // Telling a window may run code that destroys items or lays the bar out again; the newer layout wins.
    struct Move {
        QPointer<Item> item;
        QRectF frame;
        bool visible;
    };
    // Collected in full before any window is told, because place() may lead back here and rebuild
    // placed_ during the loop.
    std::vector<Move> moves;
    const double primaryHeight = MacScreenGeometry::primaryScreenHeight();
    for (const Placed& placed : placed_) {
        if (!placed.item) continue;
        const QRectF global = placed.slot.frame.translated(geometry().topLeft());
        moves.push_back({placed.item, MacScreenGeometry::toMac(global, primaryHeight),
                         placed.slot.placement == MenuBarStripLayout::Placement::shown});
    }
    update();
    // A nested layout raises the counter. If this pass is number 7 and a window's reaction starts
    // number 8, the check in the loop ends pass 7, so its older frames do not overwrite the newer
    // ones.
    const std::uint64_t generation = ++layoutGeneration_;
    for (const Move& move : moves) {
        if (generation != layoutGeneration_) return;
        if (move.item && move.item->stripWindow()) move.item->stripWindow()->place(move.frame, move.visible);
    }
}

// The result is in Qt's global coordinates, unlike the Mac frames given to the windows. It is
// empty for an item without a slot. The placement is not looked at, so an item that has a slot but
// is not shown still yields that slot's frame.
QRect MenuBarStripStatusBar::Strip::anchorOf(const Item* item) const
{
    const Placed* placed = placedOf(item);
    if (!placed) return {};
    return placed->slot.frame.translated(geometry().topLeft()).toAlignedRect();
}

bool MenuBarStripStatusBar::Strip::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::PaletteChange:
    case QEvent::ApplicationPaletteChange:
        updateAppearance();
        break;
    case QEvent::FontChange:
    case QEvent::ApplicationFontChange:
        // The cached widths belong to the old font and must go before relayout reads them. The
        // widest digit goes as well, since another font may have a different one.
        menuTitlesEnd_.reset();
        clockRoom_.clear();
        widestDigit_ = QChar();
        relayout();
        // Not redundant: relayout returns early for an empty bar, yet the titles and the clock
        // still need drawing in the new font.
        update();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void MenuBarStripStatusBar::Strip::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The clock, the end of the status area and the notch all depend on the width.
    relayout();
}

QFont MenuBarStripStatusBar::Strip::menuFont(bool bold) const
{
    QFont menu = font();
    menu.setPixelSize(kFontPixelSize);
    menu.setWeight(bold ? QFont::Bold : QFont::Normal);
    return menu;
}

QColor MenuBarStripStatusBar::Strip::labelColour() const
{
    return appearance_ == StatusBarAppearance::dark ? QColor(Qt::white) : QColor(Qt::black);
}

QColor MenuBarStripStatusBar::Strip::barColour() const
{
    return appearance_ == StatusBarAppearance::dark ? QColor(30, 30, 32, 214) : QColor(246, 246, 246, 222);
}

// An image takes precedence over the title, as in paintItem. The two must agree, or the content
// would not fit its slot.
double MenuBarStripStatusBar::Strip::itemWidth(const Item& item) const
{
    if (!item.image().isNull()) return imageSizeInBar(item.image()).width() + 2 * kItemPadding;
    return QFontMetricsF(menuFont(false)).horizontalAdvance(item.title()) + 2 * kItemPadding;
}

// Computed once and kept until the font changes. paintEvent steps through the same paddings and
// advances, so a change to the spacing belongs in both places.
double MenuBarStripStatusBar::Strip::menuTitlesEnd() const
{
    if (menuTitlesEnd_) return *menuTitlesEnd_;
    // The name starts at 14 + 13 + 14 = 41 points.
    double x = kLeftPadding + kLogoDiameter + kLogoToName;
    x += QFontMetricsF(menuFont(true)).horizontalAdvance(QStringLiteral("Ambrel"));
    const QFontMetricsF regular(menuFont(false));
    for (const QString& title : menuTitles())
        x += kTitleSpacing + regular.horizontalAdvance(title);
    menuTitlesEnd_ = x;
    return x;
}

double MenuBarStripStatusBar::Strip::clockWidth() const
{
    // An empty clockRoom_ means not measured yet, which lets the first layout or paint do the
    // measuring.
    if (clockRoom_.isEmpty()) measureClock();
    return clockWidth_;
}

QRectF MenuBarStripStatusBar::Strip::clockRect() const
{
    const double width = clockWidth();
    // The right edge stays at the padding and the spare point goes to the left: with a bar of 1500
    // and a clock of 120 the rect runs from 1369 to 1490.
    return QRectF(this->width() - kClockPadding - width - 1, 0, width + 1, height());
}

QDateTime MenuBarStripStatusBar::Strip::now() const
{
    return options_.clock ? options_.clock() : QDateTime::currentDateTime();
}

void MenuBarStripStatusBar::Strip::tickClock()
{
    const QDateTime time = now();
    const QString text =
        QLocale(QLocale::English, QLocale::UnitedKingdom).toString(time, QStringLiteral("ddd d MMM HH:mm"));
    // When the text is unchanged, nothing is repainted and only the timer is armed again.
    if (text != clockText_) {
        clockText_ = text;
        // The items move only when the clock's room does; otherwise the clock alone is drawn again. A clock not
        // yet measured is measured by the first layout or paint that needs it.
        if (clockRoom_.isEmpty())
            update();
        else if (measureClock())
            relayout();
        else
            update(clockRect().toAlignedRect());
    }
    // Wake just after the next minute starts.
    const int intoMinute = time.time().second() * 1000 + time.time().msec();
    // At 59.9 seconds into a minute this waits 60000 - 59900 + 50 = 150 ms and fires 50 ms after
    // the turn. Each tick reads the time afresh, so a changed system clock is picked up at the
    // next one, about a minute later at most.
    clockTimer_.start(60'000 - intoMinute + 50);
}

// Returns true only when the clock's width has changed, which is the caller's cue to lay the items
// out again.
bool MenuBarStripStatusBar::Strip::measureClock() const
{
    // The clock's room is its text with every digit as wide as the widest, as the Mac's clock keeps its digits of
    // one width: the minutes turning never move the items, and the text is measured only when a day's name, the
    // month or the number of digits changes. Shaping a text in this font takes a good part of a millisecond.
    const QFontMetricsF metrics(menuFont(false));
    if (widestDigit_.isNull()) {
        double widest = -1;
        for (char16_t digit = u'0'; digit <= u'9'; ++digit) {
            const double advance = metrics.horizontalAdvance(QChar(digit));
            // The strict comparison keeps the first of equally wide digits, so a font with even
            // digits settles on 0.
            if (advance > widest) {
                widest = advance;
                widestDigit_ = QChar(digit);
            }
        }
    }
    // With 0 as the widest digit, 09:41 and 09:42 both become 00:00 and the second is not shaped
    // again. Going from day 9 to day 10 adds a digit and so leads to a new measurement.
    QString room = clockText_;
    for (QChar& c : room)
        if (c.isDigit()) c = widestDigit_;
    if (room == clockRoom_) return false;
    clockRoom_ = room;
    const double width = metrics.horizontalAdvance(room);
    const bool moved = width != clockWidth_;
    clockWidth_ = width;
    return moved;
}

void MenuBarStripStatusBar::Strip::followPrimaryScreen()
{
    // The previous screen's connection goes first; otherwise connections would pile up with each
    // call, and a former primary screen would keep triggering this.
    QObject::disconnect(screenConnection_);
    QScreen* primary = QGuiApplication::primaryScreen();
    // With no screen the strip keeps its geometry until primaryScreenChanged calls this again.
    if (!primary) return;
    screenConnection_ = QObject::connect(primary, &QScreen::geometryChanged, this, [this] { followPrimaryScreen(); });
    const QRect screen = primary->geometry();
    setGeometry(screen.x(), screen.y(), screen.width(), static_cast<int>(kMenuBarHeight));
    // A screen may move without changing its width, which brings no resize, yet the windows'
    // global frames have to follow.
    relayout();
}

void MenuBarStripStatusBar::Strip::updateAppearance()
{
    StatusBarAppearance resolved = StatusBarAppearance::light;
    switch (options_.appearance) {
    case Appearance::light:
        break;
    case Appearance::dark:
        resolved = StatusBarAppearance::dark;
        break;
    case Appearance::automatic:
        // Automatic follows the palette: a window colour in the darker half of the 0 to 255
        // lightness range gives the dark look.
        if (palette().color(QPalette::Window).lightness() < 128) resolved = StatusBarAppearance::dark;
        break;
    }
    if (resolved == appearance_) return;
    // Stored before the signals go out, so a receiver that causes a repaint already gets the new
    // colours.
    appearance_ = resolved;
    update();
    // A receiver may destroy items on the way.
    std::vector<QPointer<Item>> told(items_.begin(), items_.end());
    for (const QPointer<Item>& item : told)
        if (item && item->stripWindow()) Q_EMIT item->stripWindow()->appearanceChanged();
}

MenuBarStripStatusBar::Item* MenuBarStripStatusBar::Strip::itemAt(const QPointF& point) const
{
    // Crowd entries and items that are not shown are passed over, so they react to neither
    // hovering nor clicks.
    for (const Placed& placed : placed_) {
        if (!placed.item || placed.slot.placement != MenuBarStripLayout::Placement::shown) continue;
        if (placed.slot.frame.contains(point)) return placed.item;
    }
    return nullptr;
}

const MenuBarStripStatusBar::Strip::Placed* MenuBarStripStatusBar::Strip::placedOf(const Item* item) const
{
    for (const Placed& placed : placed_)
        if (placed.item == item) return &placed;
    return nullptr;
}

void MenuBarStripStatusBar::Strip::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    Item* item = itemAt(event->position());
    if (!item) return;
    // ⌘ on the Mac; Meta (the Super key) here, or Control where the window manager keeps Super-drag.
    if (event->modifiers() & (Qt::MetaModifier | Qt::ControlModifier)) {
        dragged_ = item;
        dragPoint_ = event->position();
        // placedOf cannot return null here, as itemAt has just found the item in placed_. The
        // offset keeps the grabbed spot under the pointer: grabbed at x 510 in a slot starting at
        // 500, the item is drawn 10 to the left of the pointer.
        dragGrabOffset_ = event->position() - placedOf(item)->slot.frame.topLeft();
    } else {
        // Only remembered for now; the release decides whether it becomes a click.
        pressed_ = item;
    }
    update();
}

void MenuBarStripStatusBar::Strip::mouseMoveEvent(QMouseEvent* event)
{
    // During a drag the item follows the pointer and the hover state is left as it was.
    if (dragged_) {
        dragPoint_ = event->position();
        update();
        return;
    }
    Item* hovered = itemAt(event->position());
    if (hovered != hovered_) {
        hovered_ = hovered;
        update();
    }
}

void MenuBarStripStatusBar::Strip::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    const QPointF point = event->position();
    // Cleared before removeByUser runs, since that may destroy the item or lead back into the
    // strip. Only the distance below the bar counts, so dragging sideways never removes anything.
    if (Item* item = std::exchange(dragged_, nullptr)) {
        update();
        // Let go inside the bar, the item goes back to its place.
        if (point.y() > height() + kRemovalDistance) item->removeByUser();
        return;
    }
    Item* item = std::exchange(pressed_, nullptr);
    update();
    // A click needs press and release on the same item, so sliding off before letting go cancels
    // it. An item destroyed in between has already been cleared from pressed_ by forgetItem.
    if (item && itemAt(point) == item) item->performClick();
}

void MenuBarStripStatusBar::Strip::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (!hovered_) return;
    // No move event follows once the pointer is outside, so without this the highlight would stay
    // on.
    hovered_ = nullptr;
    update();
}

void MenuBarStripStatusBar::Strip::paintEvent(QPaintEvent* event)
{
    // A tick of the clock repaints only the clock: what lies outside the dirty area is neither shaped nor drawn.
    const QRectF dirty = event->rect();
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    const QColor label = labelColour();
    const double barHeight = height();

    // Source mode replaces the pixels, so the translucent colour does not build up over what was
    // there. The normal mode is restored afterwards because text and smooth edges have to blend
    // with the bar.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), barColour());
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);

    // Logo, application name and menu titles.
    if (dirty.intersects(QRectF(0, 0, menuTitlesEnd(), barHeight))) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(label);
        painter.drawEllipse(QRectF(kLeftPadding, (barHeight - kLogoDiameter) / 2, kLogoDiameter, kLogoDiameter));
        painter.setPen(label);
        double x = kLeftPadding + kLogoDiameter + kLogoToName;
        painter.setFont(menuFont(true));
        const QString name = QStringLiteral("Ambrel");
        const double nameWidth = QFontMetricsF(menuFont(true)).horizontalAdvance(name);
        // The spare point allows for rounding in the text's width. It is not added to x, which
        // keeps the titles in line with menuTitlesEnd.
        painter.drawText(QRectF(x, 0, nameWidth + 1, barHeight), Qt::AlignLeft | Qt::AlignVCenter, name);
        x += nameWidth;
        painter.setFont(menuFont(false));
        const QFontMetricsF regular(menuFont(false));
        for (const QString& title : menuTitles()) {
            x += kTitleSpacing;
            const double w = regular.horizontalAdvance(title);
            painter.drawText(QRectF(x, 0, w + 1, barHeight), Qt::AlignLeft | Qt::AlignVCenter, title);
            x += w;
        }
    }

    // Clock.
    if (dirty.intersects(clockRect())) {
        painter.setPen(label);
        painter.setFont(menuFont(false));
        painter.drawText(clockRect(), Qt::AlignRight | Qt::AlignVCenter, clockText_);
    }

    // Status items.
    for (const Placed& placed : placed_) {
        if (placed.slot.placement != MenuBarStripLayout::Placement::shown) continue;
        if (!dirty.intersects(placed.slot.frame)) continue;
        if (!placed.item) {
            paintCrowdGlyph(painter, placed.crowdIndex, placed.slot.frame);
        } else if (placed.item != dragged_) {
            // While an item is pressed no other one shows a hover highlight, even with the pointer
            // over it.
            const Highlight highlight = placed.item == pressed_                ? Highlight::pressed
                                        : placed.item == hovered_ && !pressed_ ? Highlight::hovered
                                                                               : Highlight::none;
            paintItem(painter, *placed.item, placed.slot.frame, highlight);
        }
    }
    // Drawn after the other items so that it lies on top of them. Its slot stays empty meanwhile,
    // and the part dragged beyond the strip is cut off at the window's edge.
    if (const Placed* placed = dragged_ ? placedOf(dragged_) : nullptr) {
        const QRectF frame(dragPoint_ - dragGrabOffset_, placed->slot.frame.size());
        paintItem(painter, *dragged_, frame, Highlight::pressed);
    }

    // Last, so the notch covers whatever was drawn beneath it.
    paintNotch(painter);
}

void MenuBarStripStatusBar::Strip::paintItem(QPainter& painter, const Item& item, const QRectF& frame,
                                             Highlight highlight) const
{
    const QColor label = labelColour();
    if (highlight != Highlight::none) {
        // The highlight is the label colour at low opacity, so it darkens a light bar and lightens
        // a dark one.
        QColor fill = label;
        fill.setAlphaF(highlight == Highlight::pressed ? 0.22f : 0.12f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(frame.adjusted(0, kHighlightInset, 0, -kHighlightInset), kHighlightRadius,
                                kHighlightRadius);
    }
    if (!item.image().isNull()) {
        const QSizeF size = imageSizeInBar(item.image());
        // Centred in the slot: an image 30 wide in a frame of 42 leaves 6 on each side.
        const QRectF target(frame.x() + (frame.width() - size.width()) / 2,
                            frame.y() + (frame.height() - size.height()) / 2, size.width(), size.height());
        // A template image is tinted in the label colour to suit the appearance; any other image
        // keeps its own colours.
        painter.drawImage(target, item.isTemplate() ? tintedTemplateImage(item.image(), label) : item.image());
        return;
    }
    painter.setPen(label);
    painter.setFont(menuFont(false));
    painter.drawText(frame, Qt::AlignCenter, item.title());
}

// Neutral shapes standing for other applications' icons.
void MenuBarStripStatusBar::Strip::paintCrowdGlyph(QPainter& painter, int index, const QRectF& frame) const
{
    const QColor label = labelColour();
    const QRectF box(frame.center().x() - kGlyphSize / 2, frame.center().y() - kGlyphSize / 2, kGlyphSize, kGlyphSize);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(label, 1.5));
    // The shapes repeat every four entries, so index 4 is a ring again.
    switch (index % 4) {
    case 0: // a ring with a dot
        painter.drawEllipse(box.adjusted(1, 1, -1, -1));
        painter.setBrush(label);
        painter.drawEllipse(QRectF(box.center() - QPointF(2, 2), QSizeF(4, 4)));
        break;
    case 1: // three bars
        painter.setPen(Qt::NoPen);
        painter.setBrush(label);
        for (int bar = 0; bar < 3; ++bar) {
            // The bars are 5, 9 and 13 high and share a bottom edge. Starting at offsets 1, 6 and
            // 11 with a width of 3, they leave one point free on either side of the 15-point box.
            const double h = 5.0 + 4.0 * bar;
            painter.drawRoundedRect(QRectF(box.x() + 1 + 5.0 * bar, box.bottom() - 1 - h, 3, h), 1, 1);
        }
        break;
    case 2: // a rounded square
        painter.drawRoundedRect(box.adjusted(1.5, 1.5, -1.5, -1.5), 3, 3);
        break;
    default: // a diamond
        painter.setPen(Qt::NoPen);
        painter.setBrush(label);
        painter.drawPolygon(
            QPolygonF({QPointF(box.center().x(), box.top() + 1), QPointF(box.right() - 1, box.center().y()),
                       QPointF(box.center().x(), box.bottom() - 1), QPointF(box.left() + 1, box.center().y())}));
        break;
    }
}

void MenuBarStripStatusBar::Strip::paintNotch(QPainter& painter) const
{
    const std::optional<QRectF> notch = MenuBarStripLayout::notchRect(width(), options_.notchWidth);
    if (!notch) return;
    const double r = kNotchCornerRadius;
    const QRectF n = *notch;
    QPainterPath path;
    // The upper corners stay square, flush with the screen's edge. Each lower corner is a curve
    // whose control point is the corner itself, beginning and ending r away from it.
    path.moveTo(n.left(), 0);
    path.lineTo(n.right(), 0);
    path.lineTo(n.right(), n.bottom() - r);
    path.quadTo(n.right(), n.bottom(), n.right() - r, n.bottom());
    path.lineTo(n.left() + r, n.bottom());
    path.quadTo(n.left(), n.bottom(), n.left(), n.bottom() - r);
    path.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawPath(path);
}

} // namespace platform
