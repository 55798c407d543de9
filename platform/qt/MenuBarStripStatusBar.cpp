/*
 * Turns environment variables and stored defaults into a bar of status items, and keeps each item,
 * its window and the strip in step. createItem() reads an item's position and visibility from the
 * defaults, registers it with the strip and shows it unless it was removed earlier. Changes to an
 * item's title, picture size or visibility then end in the strip's relayout(). An item is visible
 * exactly while it owns a Window, whose signals are passed on as the item's own. The strip keeps
 * raw item pointers, so an item withdraws itself when destroyed; items and windows watch the strip
 * through a QPointer.
 */
#include "platform/qt/MenuBarStripStatusBar.h"

#include "platform/UserDefaults.h"
#include "platform/qt/MacScreenGeometry.h"
#include "platform/qt/MenuBarStrip.h"

#include <cmath>

namespace platform {

namespace {

// Order key of an item without a stored preferred position: left of every other item.
constexpr double kUnplacedPosition = 1.0e9;

// Upper bounds for what the environment may ask for; a larger value is refused with a warning, not
// clamped.
constexpr int kCrowdLimit = 200;
constexpr double kMaxNotchWidth = 4000;
constexpr double kMaxCrowdItemWidth = 400;

// createItem(), setVisible() and removeByUser() must build the same key, space included, or a
// recorded removal would not be found again.
QString keyFor(const char* prefix, const QString& autosaveName)
{
    return QString::fromUtf8(prefix) + u' ' + autosaveName;
}

// The environment's value for a warning line, cut short so a stray value cannot flood the log.
QString shown(const QString& value)
{
    return value.size() > 40 ? value.left(40) + QStringLiteral("…") : value;
}

} // namespace

// --- Window

MenuBarStripStatusBar::Window::Window(Strip& strip, Item& item) : strip_(&strip), item_(item) {}

StatusBarAppearance MenuBarStripStatusBar::Window::effectiveAppearance() const
{
    return strip_ ? strip_->appearance() : StatusBarAppearance::light;
}

std::optional<StatusBarScreen> MenuBarStripStatusBar::Window::screen() const
{
    if (!strip_) return std::nullopt;
    return strip_->screenDescription();
}

StatusItem* MenuBarStripStatusBar::Window::statusItem() const
{
    return &item_;
}

// --- Item

MenuBarStripStatusBar::Item::~Item()
{
    // The window goes first, so the item already counts as not visible when forgetItem() runs.
    window_.reset();
    if (strip_) strip_->forgetItem(this);
}

// Sizes are compared in device-independent units, before image_ is overwritten: a 36-pixel picture
// at ratio 2 replacing an 18-pixel one at ratio 1 is only redrawn. A null picture on either side,
// or an item that is not visible, takes the relayout path.
void MenuBarStripStatusBar::Item::setImage(const QImage& image, bool isTemplate)
{
    // A new picture of the old size (the battery's level moving) leaves every frame where it is.
    const bool sameSize =
        !image_.isNull() && !image.isNull() && image_.deviceIndependentSize() == image.deviceIndependentSize();
    image_ = image;
    isTemplate_ = isTemplate;
    if (!strip_) return;
    if (sameSize && isVisible())
        strip_->redrawItem(this);
    else
        strip_->relayout();
}

void MenuBarStripStatusBar::Item::setTitle(const QString& title)
{
    title_ = title;
    if (strip_) strip_->relayout();
}

void MenuBarStripStatusBar::Item::setVisible(bool visible)
{
    // A call that changes nothing returns here, so it neither lays the bar out nor touches the
    // stored removal.
    if (visible == isVisible() || !strip_) return;
    if (visible) {
        window_ = std::make_unique<Window>(*strip_, *this);
        // Connected before relayout() below, so the first frame and occlusion given to the new
        // window already reach the item's listeners.
        connect(window_.get(), &StatusBarWindow::frameChanged, this, &StatusItem::frameChanged);
        connect(window_.get(), &StatusBarWindow::occlusionChanged, this, &StatusItem::occlusionChanged);
        connect(window_.get(), &StatusBarWindow::appearanceChanged, this, &StatusItem::appearanceChanged);
        // Putting an item back clears the system's record of its removal.
        const QString key = keyFor(kStatusItemVisibleKeyPrefix, autosaveName_);
        if (strip_->defaults().hasStoredValue(key)) strip_->defaults().removeObject(key);
    } else {
        window_.reset();
    }
    strip_->relayout();
}

void MenuBarStripStatusBar::Item::performClick()
{
    if (!strip_) return;
    Q_EMIT clicked(strip_->anchorOf(this));
}

void MenuBarStripStatusBar::Item::removeByUser()
{
    // An item already off the bar is left alone, so one removal is recorded and announced once.
    if (!isVisible() || !strip_) return;
    setVisible(false);
    // Hiding alone stores nothing; this false is what makes createItem() leave the item off the
    // bar next time, until setVisible(true) erases it.
    strip_->defaults().set(keyFor(kStatusItemVisibleKeyPrefix, autosaveName_), Value(false));
    // Emitted last, when the window is gone and the default written, so a listener that shows the
    // item again is not overwritten.
    Q_EMIT removedByUser();
}

// --- MenuBarStripStatusBar

MenuBarStripStatusBar::Options MenuBarStripStatusBar::optionsFromEnvironment(const QProcessEnvironment& environment,
                                                                             const LogSink& log)
{
    Options options;
    const auto warn = [&log](const char* variable, const QString& value, const char* expected) {
        if (log)
            log(QStringLiteral("Menu bar strip: ignoring %1=\"%2\" (expected %3)")
                    .arg(QString::fromUtf8(variable), shown(value), QString::fromUtf8(expected)));
    };

    const QString appearance = environment.value(QString::fromUtf8(kAppearanceVariable)).trimmed().toLower();
    if (appearance == u"light")
        options.appearance = Appearance::light;
    else if (appearance == u"dark")
        options.appearance = Appearance::dark;
    else if (!appearance.isEmpty() && appearance != u"auto")
        warn(kAppearanceVariable, appearance, "auto, light or dark");

    const QString notch = environment.value(QString::fromUtf8(kNotchVariable)).trimmed().toLower();
    if (notch == u"on" || notch == u"yes") {
        options.notchWidth = kDefaultNotchWidth;
    } else if (!notch.isEmpty() && notch != u"off" && notch != u"no") {
        bool ok = false;
        const double width = notch.toDouble(&ok);
        if (ok && std::isfinite(width) && width >= 0 && width <= kMaxNotchWidth)
            options.notchWidth = width;
        else
            warn(kNotchVariable, notch, "a width in points, on or off");
    }

    const QString crowd = environment.value(QString::fromUtf8(kCrowdVariable)).trimmed().toLower();
    if (!crowd.isEmpty()) {
        // "12x24" gives 12 items of width 24, and "12" keeps the default width. "12x24x3" has
        // three parts, so countOk stays false and the value is refused.
        const QStringList parts = crowd.split(u'x');
        bool countOk = false;
        bool widthOk = parts.size() == 1;
        const int count = parts.size() <= 2 ? parts.front().toInt(&countOk) : 0;
        const double width = parts.size() == 2 ? parts.back().toDouble(&widthOk) : options.crowdItemWidth;
        if (countOk && widthOk && count >= 0 && count <= kCrowdLimit && std::isfinite(width) && width > 0 &&
            width <= kMaxCrowdItemWidth) {
            // Set together after both parts have passed, so a refused value changes neither.
            options.crowdCount = count;
            options.crowdItemWidth = width;
        } else {
            warn(kCrowdVariable, crowd, "<count> or <count>x<width>");
        }
    }
    return options;
}

MenuBarStripStatusBar::MenuBarStripStatusBar(UserDefaults& applicationDefaults, Options options,
                                             UserDefaults* globalDefaults)
    : strip_(std::make_unique<Strip>(applicationDefaults, std::move(options))), globalDefaults_(globalDefaults)
{
    strip_->show();
}

MenuBarStripStatusBar::~MenuBarStripStatusBar() = default;

void MenuBarStripStatusBar::setOptions(Options options)
{
    strip_->setOptions(std::move(options));
}

const MenuBarStripStatusBar::Options& MenuBarStripStatusBar::options() const
{
    return strip_->options();
}

StatusBarAppearance MenuBarStripStatusBar::appearance() const
{
    return strip_->appearance();
}

QWidget* MenuBarStripStatusBar::widget() const
{
    return strip_.get();
}

std::unique_ptr<StatusItem> MenuBarStripStatusBar::createItem(const QString& autosaveName)
{
    UserDefaults& defaults = strip_->defaults();
    const std::optional<Value> stored = defaults.object(keyFor(kStatusItemPreferredPositionKeyPrefix, autosaveName));
    // A stored value that is not a number counts as no position, and so does a non-finite one
    // below, which could not be ordered among the others.
    const std::optional<double> position = stored ? stored->asNumber() : std::nullopt;
    // Items with a stored position use up a number too. Without one, sequence 0 gets 1.0e9 and
    // sequence 1 gets 1.0e9 + 1, which is further left.
    const int sequence = strip_->nextSequence();
    // Each new item without a place of its own goes left of the earlier ones.
    auto item = std::make_unique<Item>(*strip_, autosaveName,
                                       position && std::isfinite(*position) ? *position : kUnplacedPosition + sequence,
                                       sequence);
    // Registered before setVisible() below, whose relayout() needs the item in the strip's list to
    // place it.
    strip_->addItem(item.get());
    const std::optional<Value> visible = defaults.object(keyFor(kStatusItemVisibleKeyPrefix, autosaveName));
    const bool removedEarlier = visible && visible->asBool() == false;
    if (!removedEarlier) item->setVisible(true);
    return item;
}

// Includes windows of items that overflow or lie under the housing; items without a window are
// skipped. The items own the windows, so a pointer lasts until its item is hidden or destroyed.
std::vector<StatusBarWindow*> MenuBarStripStatusBar::windows() const
{
    std::vector<StatusBarWindow*> windows;
    for (Item* item : strip_->items())
        if (Window* window = item->stripWindow()) windows.push_back(window);
    return windows;
}

std::vector<StatusBarScreen> MenuBarStripStatusBar::screens() const
{
    std::vector<StatusBarScreen> screens = MacScreenGeometry::connectedScreens();
    // The strip's own description replaces the first entry, so a housing set in the options shows
    // there. With no screen connected the list stays empty.
    if (!screens.empty()) screens.front() = strip_->screenDescription();
    return screens;
}

std::optional<Value> MenuBarStripStatusBar::menuBarAutoHidePreference() const
{
    if (!globalDefaults_) return std::nullopt;
    return globalDefaults_->object(QStringLiteral("_HIHideMenuBar"));
}

} // namespace platform
