/*
 * Builds and runs the dropdown's collapsible card of Bluetooth devices. Changes from the device
 * service, the stored flags, the shortcut and the permission end in two steps: rebuildBody()
 * remakes the rows and nudge if what they show has changed, and follow() applies card visibility,
 * spacing and expansion. Both derive their decisions from content(), which reads the current
 * values afresh. The permission is the exception: it is held in authorization_ and has to be read
 * again before a rebuild can reflect it. The small widgets at the top paint the symbols, buttons
 * and hairline the card is composed of.
 */
#include "ui/devices/ConnectedDevicesSection.h"

#include "devices/BLEContinuitySource.h"
#include "devices/BluetoothDeviceService.h"
#include "devices/GATTBatterySource.h"
#include "foundation/KeyboardShortcut.h"
#include "foundation/Localized.h"
#include "platform/UserDefaults.h"
#include "ui/devices/DeviceRowView.h"
#include "ui/kit/AnchoredPopover.h"
#include "ui/kit/Animation.h"
#include "ui/kit/Card.h"
#include "ui/kit/HoverTracker.h"
#include "ui/kit/SymbolGlyph.h"
#include "ui/kit/SymbolProvider.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"

#include <QtCore/QEvent>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

using namespace kit;
using namespace foundation;
using namespace devices;

namespace devicesui {

namespace {

constexpr QSizeF kHeaderIconBox(14, 14);
constexpr double kEmptySymbolPointSize = 14;
constexpr int kRowDividerInset = 44;
// The nudge's primary button: its colour and its insets around the label.
constexpr const char* kNudgeButtonHex = "2DA55F";
constexpr int kNudgeButtonHorizontalInset = 10;
constexpr int kNudgeButtonVerticalInset = 5;

// A symbol in a fixed box in a system colour at an opacity, resolved for the scheme it is drawn in.
class BoxedSymbol final : public QWidget {
public:
    // The top inset is taken off the drawing area and not added to the widget, so a caller that
    // wants the full symbol height must include it in the box.
    BoxedSymbol(SymbolName symbol, double pointSize, FontWeight weight, SystemColor color, double opacity, QSize box,
                int topInset, bool gradient, QWidget* parent)
        : QWidget(parent), symbol_(std::move(symbol)), pointSize_(pointSize), weight_(weight), color_(color),
          opacity_(opacity), topInset_(topInset), gradient_(gradient)
    {
        setFixedSize(box);
        // Clicks and hover pass through to the widget underneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Resolved at each paint, so a change between light and dark needs a repaint and no stored
        // colour to update.
        const QColor color = withOpacity(systemColor(color_, colorSchemeOf(this)), opacity_);
        const QRectF box = QRectF(rect()).adjusted(0, topInset_, 0, 0);
        const SymbolStyle style{pointSize_, weight_, color};
        if (gradient_)
            SymbolProvider::shared().paintGradient(painter, box, symbol_, style);
        else
            SymbolProvider::shared().paintFitted(painter, box, symbol_, style);
    }

private:
    SymbolName symbol_;
    double pointSize_;
    FontWeight weight_;
    SystemColor color_;
    double opacity_;
    int topInset_;
    bool gradient_;
};

// The nudge's green capsule: an optional gear and the button text, all white.
class CapsuleButton final : public QAbstractButton {
public:
    CapsuleButton(const QString& text, bool gear, QWidget* parent)
        : QAbstractButton(parent), gear_(gear), font_(systemFont(11, FontWeight::semibold))
    {
        setText(text);
        setCursor(Qt::PointingHandCursor);
        // The size is fixed once from the text, gear and font, so the text has to be set before
        // this line. A later setText() would not resize the button.
        setFixedSize(sizeHint());
    }
    bool showsGear() const { return gear_; }

    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font_);
        qreal width = metrics.horizontalAdvance(text());
        // The gear's width and its gap of 5 must match the step that paintEvent() takes before
        // drawing the text. Without a gear, a label 100.2 wide gives 101 + 2 × 10 = 121.
        if (gear_) width += gearWidth() + 5;
        return {static_cast<int>(std::ceil(width)) + 2 * kNudgeButtonHorizontalInset,
                static_cast<int>(std::ceil(metrics.height())) + 2 * kNudgeButtonVerticalInset};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = colorFromHex(QString::fromLatin1(kNudgeButtonHex));
        if (isDown()) fill = fill.darker(115);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        const QRectF box = rect();
        // A corner radius of half the height turns the rectangle into a capsule.
        painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        qreal x = kNudgeButtonHorizontalInset;
        if (gear_) {
            const qreal height = SymbolProvider::boxHeight(10);
            SymbolProvider::shared().paintFitted(painter, QRectF(x, (box.height() - height) / 2, gearWidth(), height),
                                                 "gear"_sym, {10, FontWeight::semibold, Qt::white});
            x += gearWidth() + 5;
        }
        const QFontMetricsF metrics(font_);
        painter.setFont(font_);
        painter.setPen(Qt::white);
        // Drawing at a point places the text's baseline there, so the ascent is added to the
        // centred top edge. With a box 24 high, a text height of 14 and an ascent of 11, the
        // baseline lies at 5 + 11 = 16.
        painter.drawText(QPointF(x, (box.height() - metrics.height()) / 2 + metrics.ascent()), text());
    }

private:
    static qreal gearWidth() { return SymbolProvider::boxHeight(10); }

    bool gear_;
    QFont font_;
};

// "Hide": small underlined secondary text.
class UnderlinedTextButton final : public QAbstractButton {
public:
    UnderlinedTextButton(const QString& text, QWidget* parent) : QAbstractButton(parent)
    {
        font_ = systemFont(10, FontWeight::medium);
        font_.setUnderline(true);
        setText(text);
        setCursor(Qt::PointingHandCursor);
        // Measured with the font and text set above, so it comes after both.
        setFixedSize(sizeHint());
    }
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font_);
        return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text()))) + 1,
                static_cast<int>(std::ceil(metrics.height()))};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(font_);
        painter.setPen(withOpacity(systemColor(SystemColor::secondaryLabel, colorSchemeOf(this)), isDown() ? 1 : 0.7));
        painter.drawText(QPointF(0, QFontMetricsF(font_).ascent()), text());
    }

private:
    QFont font_;
};

// The "Last seen" sub-header's hairline, primary 8 %, 1 point high.
class SubHeaderRule final : public QWidget {
public:
    explicit SubHeaderRule(QWidget* parent) : QWidget(parent)
    {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), withOpacity(systemColor(SystemColor::label, colorSchemeOf(this)), 0.08));
    }
};

// Empties a layout but leaves the layout itself in place for refilling. Taking item 0 until none
// is left avoids index shifts. Spacers are simply deleted, and a nested layout is emptied first
// because deleting it would not delete the widgets it arranges.
void clearLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        // Out of the tree at once, deleted later: a click of one of its buttons may be what rebuilds it.
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        if (QLayout* child = item->layout()) clearLayout(child);
        delete item;
    }
}

} // namespace

// The header's refresh symbol: it fades in and out with the header's hover, shrinks while pressed and is drawn at
// full strength while highlighted.
class ConnectedDevicesSection::RefreshButton final : public QAbstractButton {
public:
    // Three independent animations drive the look: presence for the fade with the hover, scale for
    // the press and strength for the highlight. It starts hidden, in step with present_ being
    // false.
    explicit RefreshButton(QWidget* parent)
        : QAbstractButton(parent), presence_(this, 0), scale_(this, 1), strength_(this, 0.65)
    {
        setObjectName(QStringLiteral("refresh"));
        setFixedSize(20, 20);
        setToolTip(localized(QStringLiteral("Refresh"), "Tooltip of the devices section's refresh button"));
        setCursor(Qt::PointingHandCursor);
        hide();
    }

    bool isPresent() const { return present_; }
    void setPresent(bool present)
    {
        // follow() and the hover handler call this repeatedly, often with the same answer;
        // returning here keeps them from restarting a fade.
        if (present == present_) return;
        present_ = present;
        // Fading in needs the widget visible from the start, whereas fading out hides it only at
        // the end, in the callback. The callback checks present_ again because the pointer may
        // have come back in the meantime, and the guarded pointer covers a button deleted during
        // the fade.
        if (present) show();
        QPointer<RefreshButton> self(this);
        presence_.animateTo(present ? 1 : 0, AnimationCurve::easeInOut(0.15), [self] {
            // Faded out, it takes no clicks.
            if (self && !self->present_) self->hide();
        });
    }
    void setPressedLook(bool pressed, const AnimationCurve& curve) { scale_.animateTo(pressed ? 0.88 : 1, curve); }
    void setHighlighted(bool highlighted, const AnimationCurve& curve)
    {
        strength_.animateTo(highlighted ? 1 : 0.65, curve);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(presence_.value());
        const QPointF centre = QRectF(rect()).center();
        // Moving the origin to the centre and back makes the symbol shrink around its middle. At
        // 0.88 the 20-point width becomes 17.6, leaving 1.2 free on either side.
        painter.translate(centre);
        painter.scale(scale_.value(), scale_.value());
        painter.translate(-centre);
        // This opacity multiplies with the painter's: halfway through a fade at resting strength
        // the symbol is drawn at 0.5 × 0.65 = 0.325.
        const QColor color =
            withOpacity(systemColor(SystemColor::secondaryLabel, colorSchemeOf(this)), strength_.value());
        const qreal height = SymbolProvider::boxHeight(11);
        SymbolProvider::shared().paintFitted(painter, QRectF(0, (this->height() - height) / 2, width(), height),
                                             "arrow.clockwise"_sym, {11, FontWeight::medium, color});
    }

private:
    bool present_ = false;
    AnimatedValue presence_;
    AnimatedValue scale_;
    AnimatedValue strength_;
};

// The stored flags are opened through deps_ because the parameter has been moved from by then. The
// body builds the fixed parts first, then connects the signals, and fills in the rows last.
ConnectedDevicesSection::ConnectedDevicesSection(Dependencies dependencies, bool autoExpandOnDesktop, QWidget* parent)
    : CollapsibleSectionCard(parent), deps_(std::move(dependencies)), expanded_(deps_.defaults, kExpanded),
      userToggled_(deps_.defaults, kUserToggled), autoExpandOnDesktop_(autoExpandOnDesktop)
{
    setObjectName(QStringLiteral("ConnectedDevicesSection"));
    // Has to run before the first content(), which takes the permission from authorization_.
    readAuthorization();
    setTitle(localized(QStringLiteral("Connected Devices"), "Title of the devices section in the dropdown"));
    setIcon(kHeaderIconBox, [](QPainter& painter, const QRectF& box, ColorScheme scheme) {
        SymbolProvider::shared().paintFitted(painter, box, "laptopcomputer.and.iphone"_sym,
                                             {12, FontWeight::regular, systemColor(SystemColor::label, scheme)});
    });

    // Created ahead of the first follow(), which uses it without a null check.
    refresh_ = new RefreshButton(this);
    addHeaderAccessory(refresh_);
    connect(refresh_, &QAbstractButton::clicked, this, &ConnectedDevicesSection::refresh);
    headerHover_ = new HoverTracker(header());
    // The hover is stored, not applied directly, because the button also depends on the section
    // being open and monitoring being on; updateRefreshButton() combines them.
    connect(headerHover_, &HoverTracker::hoveredChanged, this, [this](bool hovered) {
        headerHovered_ = hovered;
        updateRefreshButton();
    });

    bodyLayout()->setContentsMargins(0, 0, 0, 8);
    bodyLayout()->addWidget(new SectionDivider(0, 0, body()));
    bodyLayout()->addSpacing(8);
    // The list and the empty state both live in the body for good; rebuildBody() makes one of them
    // visible and hides the other.
    list_ = new QWidget(body());
    list_->setObjectName(QStringLiteral("list"));
    auto* listLayout = new QVBoxLayout(list_);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(0);
    bodyLayout()->addWidget(list_);

    empty_ = new QWidget(body());
    empty_->setObjectName(QStringLiteral("emptyState"));
    auto* emptyLayout = new QHBoxLayout(empty_);
    emptyLayout->setContentsMargins(kHorizontalInset, 10, kHorizontalInset, 10);
    emptyLayout->setSpacing(10);
    // The box is one point higher than the symbol and the top inset uses up that point, which
    // lowers the symbol slightly against the title without cutting it.
    emptyLayout->addWidget(
        new BoxedSymbol("dot.radiowaves.left.and.right"_sym, kEmptySymbolPointSize, FontWeight::regular,
                        SystemColor::secondaryLabel, 0.5,
                        QSize(20, static_cast<int>(SymbolProvider::boxHeight(kEmptySymbolPointSize)) + 1), 1, false,
                        empty_),
        0, Qt::AlignTop);
    auto* text = new QVBoxLayout;
    text->setSpacing(3);
    emptyTitle_ = systemColorLabel(
        localized(QStringLiteral("No devices connected"), "Empty state of the dropdown's devices section"),
        systemFont(12, FontWeight::medium), SystemColor::label, empty_);
    setTextSystemColor(emptyTitle_, SystemColor::label, 0.75);
    emptyTitle_->setObjectName(QStringLiteral("emptyTitle"));
    emptyText_ = systemColorLabel(localized(QStringLiteral("Make sure your AirPods, iPhone, or accessories are paired "
                                                           "and Bluetooth is on."),
                                            "Under the empty state of the dropdown's devices section"),
                                  systemFont(11), SystemColor::secondaryLabel, empty_);
    emptyText_->setObjectName(QStringLiteral("emptyText"));
    emptyText_->setWordWrap(true);
    text->addWidget(emptyTitle_);
    text->addWidget(emptyText_);
    // The stretch hands the remaining width to the text column, which the word-wrapped line needs
    // in order to break sensibly.
    emptyLayout->addLayout(text, 1);
    bodyLayout()->addWidget(empty_);

    connect(this, &CollapsibleSectionCard::headerActivated, this, &ConnectedDevicesSection::toggleSection);
    // The service's publishes reach the section only while it is on screen; its show event catches up.
    whileShown_ = new WhileShown(this, nullptr);
    // Rows come first, so that the expansion then applies to the current content.
    const auto followService = [this] {
        rebuildBody();
        follow(true);
    };
    whileShown_->connect(&deps_.service, &BluetoothDeviceService::devicesChanged, followService);
    whileShown_->connect(&deps_.service, &BluetoothDeviceService::isEnabledChanged, followService);
    whileShown_->connect(&deps_.service, &BluetoothDeviceService::hiddenIDsChanged, followService);
    // A change of the stored flags opens or closes the section but alters no device, so the rows
    // are left alone. These observers are not tied to the section being on screen, unlike the
    // service's signals.
    const auto onSetting = [this](bool, bool) { follow(true); };
    expandedObserver_ = expanded_.onChange(onSetting);
    userToggledObserver_ = userToggled_.onChange(onSetting);
    // The shortcut acts only while the card is drawn.
    toggleObserver_ = deps_.notifications.addObserver(QString::fromLatin1(ambrelShortcutToggleDevices), nullptr,
                                                      [this](const platform::Notification&) {
                                                          if (content().drawsCard) toggleSection();
                                                      });
    // The initial state is applied without animation, since there is no earlier state to move
    // from.
    rebuildBody();
    follow(false);
}

ConnectedDevicesSection::~ConnectedDevicesSection()
{
    // The header's tracker outlives this part of the section: the window it hides on the way out reports the
    // pointer leaving, which must not reach a section that is already half gone.
    if (headerHover_) disconnect(headerHover_, nullptr, this, nullptr);
}

QAbstractButton* ConnectedDevicesSection::refreshButton() const
{
    return refresh_;
}

ConnectedDevicesExpansion ConnectedDevicesSection::expansion() const
{
    // Read from storage at each call, so a flag changed elsewhere counts at once.
    return {expanded_.get(), userToggled_.get(), autoExpandOnDesktop_};
}

ConnectedDevicesContent ConnectedDevicesSection::content() const
{
    return connectedDevicesContent(expansion().showsExpanded(), deps_.service.isEnabled(),
                                   !deps_.service.visibleDevices().empty(), authorization_);
}

void ConnectedDevicesSection::setAutoExpandOnDesktop(bool autoExpand)
{
    // An unchanged hint must not trigger another animated update.
    if (autoExpand == autoExpandOnDesktop_) return;
    autoExpandOnDesktop_ = autoExpand;
    follow(true);
}

void ConnectedDevicesSection::readAuthorization()
{
    // Without a permission source the access counts as granted, so the nudge does not appear.
    authorization_ = deps_.authorization ? deps_.authorization() : BluetoothAuthorization::allowedAlways;
}

void ConnectedDevicesSection::toggleSection()
{
    // Worked out before either flag is written, because expansion() reads the stored values. Take
    // an auto-expanded section with isExpanded stored as false: computed here, the result is false
    // and the section closes. Computed after userToggled_ is set, it would be a plain flip to true
    // and the section would stay open.
    const ConnectedDevicesExpansion next = expansion().toggled();
    // User-toggled first: with it stored, the desktop hint no longer holds the section open.
    userToggled_.set(true);
    expanded_.set(next.isExpanded);
}

void ConnectedDevicesSection::refresh()
{
    deps_.service.refreshNow();
    // The press and the highlight are timed feedback for the click; they do not wait for the
    // service to finish refreshing.
    setRefreshPressed(true);
    setRefreshHighlighted(true, 0.12);
    // Each click's resets run at their own times; a later click cancels none of them.
    std::erase_if(resets_, [](const platform::TimerHandle& handle) { return !handle.isActive(); });
    // The timers may fire after the section is gone, so they hold a guarded pointer instead of
    // this.
    const QPointer<ConnectedDevicesSection> self(this);
    resets_.push_back(deps_.scheduler.schedule(platform::durationFromSeconds(kPressedResetSeconds), [self] {
        if (self) self->setRefreshPressed(false);
    }));
    // The highlight comes in over 0.12 seconds and leaves over 0.6, so it appears promptly and
    // dies away slowly.
    resets_.push_back(deps_.scheduler.schedule(platform::durationFromSeconds(kHighlightResetSeconds), [self] {
        if (self) self->setRefreshHighlighted(false, 0.6);
    }));
}

void ConnectedDevicesSection::setRefreshPressed(bool pressed)
{
    refreshPressed_ = pressed;
    // Pressing uses a shorter spring than letting go, so the symbol shrinks quickly and returns
    // more gently.
    refresh_->setPressedLook(pressed, pressed ? AnimationCurve::spring(0.16, 0.7) : AnimationCurve::spring(0.32, 0.6));
}

void ConnectedDevicesSection::setRefreshHighlighted(bool highlighted, double fadeSeconds)
{
    refreshHighlighted_ = highlighted;
    refresh_->setHighlighted(highlighted, AnimationCurve::easeOut(fadeSeconds));
}

// The nudge's button does one of two things, matching the text it carries. After a refusal it
// opens the system's privacy settings and changes nothing here. Otherwise it starts both battery
// sources, provided monitoring is on, and brings the section up to date.
void ConnectedDevicesSection::requestBluetoothAccess()
{
    if (bluetoothAccessDenied(authorization_)) {
        if (deps_.openURL) deps_.openURL(QUrl(QString::fromLatin1(kBluetoothPrivacySettingsURL)));
        return;
    }
    // With monitoring off, the sources must stay stopped, so only the permission is read again.
    if (deps_.service.isEnabled()) {
        deps_.service.bleSource().start();
        deps_.service.gattSource().start();
        deps_.service.updateScanMode();
    }
    // Reads the permission as it stands right after the start. An answer given later is picked up
    // when the section is next shown or the button is pressed again.
    readAuthorization();
    rebuildBody();
    follow(true);
}

void ConnectedDevicesSection::hideSection()
{
    // The service stops its readers, drops their devices and republishes; the section follows from its signals.
    deps_.service.setIsEnabled(false);
}

void ConnectedDevicesSection::showEvent(QShowEvent* event)
{
    CollapsibleSectionCard::showEvent(event);
    // The user may have changed the permission in System Settings while the section was off
    // screen. It is read before the rebuild because the nudge and its texts depend on it.
    readAuthorization();
    // What the service published while the section was off screen, and the rows' last-seen labels as of now.
    rebuildBody();
    follow(false);
}

// Brings the card in line with content() and leaves the rows untouched, so callers whose change
// affects the rows run rebuildBody() first. It can be called at any time after construction,
// including when nothing has changed.
void ConnectedDevicesSection::follow(bool animated)
{
    const ConnectedDevicesContent now = content();
    // Nothing at all: no card, and no space above it either.
    card()->setVisible(now.drawsCard);
    layout()->setContentsMargins(0, now.drawsCard ? kTopSpacing : 0, 0, 0);
    const bool shown = now.isContentShown;
    // Only opening is animated; closing passes no animation even when the caller asks for one.
    setExpanded(shown, animated && shown ? std::optional(Motion::sectionExpand()) : std::nullopt);
    updateRefreshButton();
}

void ConnectedDevicesSection::updateRefreshButton()
{
    // Both parts are needed: if monitoring is switched off while the pointer rests on the header,
    // the button still goes away.
    refresh_->setPresent(headerHovered_ && content().refreshAvailable);
}

// Compares a snapshot of what would be shown with the one last built, and remakes the widgets only
// when they differ. This spares the rows from being replaced at each reading the service
// publishes.
void ConnectedDevicesSection::rebuildBody()
{
    const ConnectedDevicesContent now = content();
    const ConnectedDevicesLists lists = splitConnectedDevices(deps_.service.visibleDevices());
    // The snapshot includes the permission, since the nudge's texts vary with it, and the whole
    // content value. A changed open state therefore also leads to a rebuild the next time this
    // runs.
    ShownBody shown{now, authorization_, {}};
    const QDateTime at = deps_.scheduler.now();
    for (const auto* list : {&lists.live, &lists.stale}) {
        // Copied by value on purpose: the time is cleared in the copy below, while the lists keep
        // the real one for addRows().
        for (BluetoothDevice device : *list) {
            std::optional<QString> label;
            if (!deviceRowIsLive(device)) label = deviceRowLastSeenLabel(device.lastSeen, at);
            // The label stands in for the time in the comparison. A live device heard at 10:00 and
            // again at 10:01 compares equal if nothing else changed; a device without a live
            // reading differs once its label text does.
            device.lastSeen = QDateTime();
            shown.rows.emplace_back(std::move(device), std::move(label));
        }
    }
    // A reading heard again (a new last-seen time behind the same label) shows nothing new.
    if (shownBody_ == shown) return;
    shownBody_ = std::move(shown);

    // The cast relies on the constructor having given list_ a vertical box layout.
    auto* layout = static_cast<QVBoxLayout*>(list_->layout());
    clearLayout(layout);
    addRows(lists.live);
    // Live rows need no heading; the "Last seen" one appears only if rows follow it.
    if (!lists.stale.empty()) {
        auto* header = new QWidget(list_);
        header->setObjectName(QStringLiteral("lastSeenHeader"));
        auto* row = new QHBoxLayout(header);
        row->setContentsMargins(kHorizontalInset, 10, kHorizontalInset, 4);
        row->setSpacing(8);
        QLabel* label = systemColorLabel(
            localized(QStringLiteral("Last seen"), "Sub-header above the devices without a live reading").toUpper(),
            systemFont(10, FontWeight::semibold), SystemColor::secondaryLabel, header);
        setTextSystemColor(label, SystemColor::secondaryLabel, 0.7);
        label->setObjectName(QStringLiteral("lastSeenTitle"));
        label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        row->addWidget(label, 0, Qt::AlignVCenter);
        row->addWidget(new SubHeaderRule(header), 1, Qt::AlignVCenter);
        layout->addWidget(header);
        addRows(lists.stale);
    }
    // The nudge goes below the rows, so devices already known stay at the top while the permission
    // is missing.
    if (now.permissionNeeded) {
        if (now.dividerAboveNudge) {
            layout->addSpacing(4);
            auto* divider = new SectionDivider(kHorizontalInset, kHorizontalInset, list_);
            divider->setObjectName(QStringLiteral("nudgeDivider"));
            layout->addWidget(divider);
            layout->addSpacing(4);
        }
        layout->addWidget(makeNudge());
    }
    // With monitoring on, access granted and no visible device, showsList is false and the empty
    // state appears.
    list_->setVisible(now.showsList);
    empty_->setVisible(!now.showsList);
}

// Appends to the list's layout without clearing it, so the order of calls is the order on screen.
// An empty vector adds nothing.
void ConnectedDevicesSection::addRows(const std::vector<BluetoothDevice>& devices)
{
    auto* layout = static_cast<QVBoxLayout*>(list_->layout());
    const QDateTime now = deps_.scheduler.now();
    for (const BluetoothDevice& device : devices) {
        // The row gets the current time along with the device, and its last-seen text is not
        // refreshed here afterwards; a changed label leads to new rows through rebuildBody().
        layout->addWidget(new DeviceRowView(device, now, list_));
        // Each list ends without a divider.
        if (device.id != devices.back().id) layout->addWidget(new SectionDivider(kRowDividerInset, 0, list_));
    }
}

// Builds a new nudge for the current authorization_ each time. The caller puts it into the list's
// layout, and clearLayout() removes it at the next rebuild.
QWidget* ConnectedDevicesSection::makeNudge()
{
    const PermissionNudgeTexts texts = permissionNudgeTexts(authorization_);
    auto* nudge = new QWidget(list_);
    nudge->setObjectName(QStringLiteral("permissionNudge"));
    auto* column = new QVBoxLayout(nudge);
    column->setContentsMargins(kHorizontalInset, 10, kHorizontalInset, 10);
    column->setSpacing(10);

    auto* top = new QHBoxLayout;
    top->setSpacing(10);
    // Drawn in a box of 22 by 22; the button row's left margin further down depends on that width.
    top->addWidget(new BoxedSymbol("bluetooth"_sym, 14, FontWeight::regular, SystemColor::blue, 1.0, QSize(22, 22), 0,
                                   true, nudge),
                   0, Qt::AlignTop);
    auto* text = new QVBoxLayout;
    text->setSpacing(3);
    QLabel* title = systemColorLabel(texts.title, systemFont(12, FontWeight::semibold), SystemColor::label, nudge);
    title->setObjectName(QStringLiteral("nudgeTitle"));
    QLabel* subtitle = systemColorLabel(texts.subtitle, systemFont(11), SystemColor::secondaryLabel, nudge);
    subtitle->setObjectName(QStringLiteral("nudgeSubtitle"));
    subtitle->setWordWrap(true);
    text->addWidget(title);
    text->addWidget(subtitle);
    top->addLayout(text, 1);
    column->addLayout(top);

    auto* buttons = new QHBoxLayout;
    // The symbol's 22 plus the spacing of 10 make 32, which lines the buttons up with the text
    // above. Changing either number means changing this one.
    buttons->setContentsMargins(32, 0, 0, 0);
    buttons->setSpacing(10);
    auto* primary = new CapsuleButton(texts.button, texts.showsGear, nudge);
    primary->setObjectName(QStringLiteral("nudgeButton"));
    // The button's class is local to this source, so the property lets code elsewhere read the
    // gear state by name.
    primary->setProperty("showsGear", texts.showsGear);
    // The click can rebuild the list and take this very button out of it, which is why
    // clearLayout() defers the deletion.
    connect(primary, &QAbstractButton::clicked, this, &ConnectedDevicesSection::requestBluetoothAccess);
    auto* hide = new UnderlinedTextButton(localized(QStringLiteral("Hide"), "Hides the devices section"), nudge);
    hide->setObjectName(QStringLiteral("nudgeHide"));
    hide->setToolTip(localized(QStringLiteral("Hide this section. Re-enable in Settings → Devices."),
                               "Tooltip of the devices section's Hide button"));
    // Hiding means switching monitoring off, not storing a flag of the section's own; the card
    // disappears once no visible device remains either.
    connect(hide, &QAbstractButton::clicked, this, &ConnectedDevicesSection::hideSection);
    buttons->addWidget(primary, 0, Qt::AlignVCenter);
    buttons->addStretch(1);
    buttons->addWidget(hide, 0, Qt::AlignVCenter);
    column->addLayout(buttons);
    return nudge;
}

} // namespace devicesui
