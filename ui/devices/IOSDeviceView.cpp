/*
 * Draws the iPhone and iPad page: a fixed header with subtitle, device picker and refresh button,
 * above one replaceable body that is either the Intel notice or the live device page. Service
 * signals, a picked device and the defaults switch all end in render(), which refreshes the header
 * each time but rebuilds the body only when its inputs differ from those last drawn. The body's
 * widgets are thrown away on a rebuild, so whatever must outlive them (picked udid, expanded
 * sections, copy feedback, pulse phase) is kept in the view and applied to the new widgets. Copy
 * feedback and the pulse change existing widgets in place, without a rebuild. build() has to run
 * before the first render(), which uses the header widgets and the body layout.
 */
#include "ui/devices/IOSDeviceView.h"

#include "devices/mobile/IOSDeviceService.h"
#include "foundation/Localized.h"
#include "platform/Scheduler.h"
#include "ui/devices/IOSDevicePageParts.h"
#include "ui/devices/IOSIntelNoticeView.h"
#include "ui/kit/Animation.h"
#include "ui/kit/Card.h"
#include "ui/kit/DynamicColorLabel.h"
#include "ui/kit/PopUpMenu.h"
#include "ui/kit/SymbolButton.h"
#include "ui/kit/SymbolProvider.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"
#include "ui/kit/TintedSymbolView.h"

#include <QtCore/QPointer>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace devicesui {

using namespace detail;
using namespace kit;
using namespace foundation;
using namespace devices;

// The header's pull-down: a capsule (primary at 8 %) holding the selected name and "chevron.up.chevron.down",
// with one item per device.
class IOSDeviceView::DevicePicker final : public QAbstractButton {
public:
    explicit DevicePicker(IOSDeviceView& view, QWidget* parent) : QAbstractButton(parent), view_(view)
    {
        setObjectName(QStringLiteral("devicePicker"));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        connect(this, &QAbstractButton::clicked, this, &DevicePicker::openMenu);
    }

    // Called on every render through renderHeader(), even while the picker is hidden. The label
    // comes from the caller, because it names the selected device and not necessarily the first
    // item.
    void setDevices(const std::vector<IOSDevice>& devices, const QString& label)
    {
        label_ = label;
        setText(label);
        items_.clear();
        for (const IOSDevice& device : devices)
            items_.push_back(
                {PopUpItem::Kind::item, device.marketingName, device.udid, {}, iosDeviceSymbol(device), true, {}});
        // A menu still open lists what was there when it opened.
        if (menu_) menu_->close();
        // sizeHint() is computed from label_, so the layout has to ask again after a change of
        // name.
        updateGeometry();
        update();
    }

    // The kit's menu under the capsule, drawn in the scheme the window has as it opens.
    void openMenu()
    {
        // setDevices() may have left a menu closing, or a click may arrive with one open; closing
        // it first keeps one menu per picker.
        if (menu_) menu_->close();
        auto* menu = new PopUpMenu(items_, -1, ControlSize::regular, colorSchemeOf(this), this);
        menu->setObjectName(QStringLiteral("devicePickerMenu"));
        menu->setAttribute(Qt::WA_DeleteOnClose);
        // The items are captured by copy, so the index is resolved against the list this menu was
        // built from, even if setDevices() has replaced items_ since. An index outside that list
        // is ignored.
        connect(menu, &PopUpMenu::chosen, this, [this, items = items_](int index) {
            if (index >= 0 && index < static_cast<int>(items.size())) view_.selectDevice(items[index].data.toString());
        });
        menu_ = menu;
        // Opens 2 px below the capsule's bottom edge and hands over the capsule's width.
        menu->pullDown(mapToGlobal(QPointF(0, height() + 2)), width());
    }

    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(labelFont());
        const QSizeF chevron =
            SymbolProvider::shared().naturalSize("chevron.up.chevron.down"_sym, {9, FontWeight::semibold});
        // The 20 is 10 of padding at each end and the 5 is the gap before the chevron, the same
        // numbers paintEvent() uses. A label 80 wide with a chevron 8 wide gives 80 + 5 + 8 + 20 =
        // 113, and painting takes off 10 on the left and 23 on the right, leaving 80 for the text.
        // Change both places together, or the label is cut off.
        return QSize(static_cast<int>(std::ceil(metrics.horizontalAdvance(label_) + 5 + chevron.width() + 20)),
                     static_cast<int>(std::ceil(std::max(metrics.height(), chevron.height()) + 10)));
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ColorScheme scheme = colorSchemeOf(this);
        const QColor label = systemColor(SystemColor::label, scheme);
        const QRectF box = QRectF(rect());
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(label, isDown() ? 0.14 : 0.08));
        painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        const QSizeF chevron =
            SymbolProvider::shared().naturalSize("chevron.up.chevron.down"_sym, {9, FontWeight::semibold});
        const QRectF text = box.adjusted(10, 0, -(10 + 5 + chevron.width()), 0);
        painter.setFont(labelFont());
        painter.setPen(label);
        painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, label_);
        SymbolProvider::shared().paint(painter,
                                       QRectF(box.right() - 10 - chevron.width(),
                                              box.center().y() - chevron.height() / 2, chevron.width(),
                                              chevron.height()),
                                       "chevron.up.chevron.down"_sym, {9, FontWeight::semibold, label});
    }

private:
    static QFont labelFont() { return systemFont(12, FontWeight::medium); }

    IOSDeviceView& view_;
    std::vector<PopUpItem> items_;
    // The menu deletes itself when closed, so this is a QPointer that turns null by itself instead
    // of dangling.
    QPointer<PopUpMenu> menu_;
    QString label_;
};

// Delegates to the state constructor with a first snapshot, so the page is built and rendered
// before service_ is set; nothing on that path may need the service. Afterwards each changed
// signal takes a new full snapshot and passes it to setState().
IOSDeviceView::IOSDeviceView(IOSDeviceService& service, Environment environment, QWidget* parent)
    : IOSDeviceView(IOSDevicePageState::of(service), std::move(environment), parent)
{
    service_ = &service;
    connect(&service, &IOSDeviceService::changed, this, [this] { setState(IOSDevicePageState::of(*service_)); });
}

// Without a service the page shows the given state until setState() is called. copyFeedback_ takes
// the scheduler from env_, not from the moved-from parameter, so env_ must be declared before it
// in the class.
IOSDeviceView::IOSDeviceView(IOSDevicePageState state, Environment environment, QWidget* parent)
    : QWidget(parent), env_(std::move(environment)), state_(std::move(state)),
      copyFeedback_(env_.scheduler, [this] { updateCopyFeedback(); })
{
    setObjectName(QStringLiteral("IOSDeviceView"));
    build();
    // Flipping the switch can swap the notice and the live page while the view is open. It is
    // registered after build(), so the render() it triggers finds its widgets in place.
    forceIntelObserver_ = env_.defaults.observe(developersettings::kForceIntelIOSView.key(),
                                                [this](const QString&, const platform::Value&) { render(); });
    render();
}

IOSDeviceView::~IOSDeviceView() = default;

// Makes the parts that last as long as the view. The body is not among them: bodyLayout_ stays
// empty here and is filled by rebuildBody().
void IOSDeviceView::build()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 24);
    layout->setSpacing(18);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    subtitle_ =
        new DynamicColorLabel(localized(QStringLiteral("Battery health, cycles, and lifetime stats for a connected "
                                                       "iPhone or iPad."),
                                        "IOSDeviceView header subtitle"),
                              systemFont(12), secondary(), this);
    subtitle_->setObjectName(QStringLiteral("subtitle"));
    subtitle_->setWordWrap(true);
    // The stretch factor of 1 gives the subtitle the spare width, which keeps the picker and the
    // refresh button at the right edge.
    header->addWidget(subtitle_, 1, Qt::AlignVCenter);
    picker_ = new DevicePicker(*this, this);
    header->addWidget(picker_, 0, Qt::AlignVCenter);
    auto* refresh = new SymbolButton("arrow.clockwise"_sym, 12, FontWeight::semibold, secondary(), this);
    refresh->setObjectName(QStringLiteral("refreshButton"));
    refresh->setToolTip(localized(QStringLiteral("Refresh"), "IOSDeviceView refresh button help"));
    connect(refresh, &QAbstractButton::clicked, this, &IOSDeviceView::refresh);
    refreshButton_ = refresh;
    header->addWidget(refresh, 0, Qt::AlignVCenter);
    layout->addLayout(header);

    bodyLayout_ = new QVBoxLayout;
    bodyLayout_->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(bodyLayout_);
    // Takes up the height left over, so a short body stays at the top.
    layout->addStretch(1);
}

void IOSDeviceView::setState(IOSDevicePageState state)
{
    // The comparison covers every field of the snapshot, devices included, so a changed signal
    // that alters nothing on the page ends here.
    if (state == state_) return;
    state_ = std::move(state);
    render();
}

// The udid is stored without checking it against the current devices; render() works from whatever
// selectedDevice() resolves it to.
void IOSDeviceView::selectDevice(const QString& udid)
{
    selectedUDID_ = udid;
    render();
}

// Reads the setting anew on each call instead of caching it. In the Apple-silicon variant with the
// switch off this is false and the live page shows; in the other variant it is true for either
// switch position.
bool IOSDeviceView::showsIntelNotice() const
{
    return showsIntelUnsupportedNotice(env_.appleSiliconVariant,
                                       developersettings::kForceIntelIOSView.readFrom(env_.defaults));
}

void IOSDeviceView::refresh()
{
    // The button is disabled while a refresh runs, and the service ignores a second one anyway.
    if (state_.isRefreshing) return;
    if (service_) service_->refresh();
    // Emitted with or without a service, so a view built from a plain state still reports the
    // click.
    Q_EMIT refreshRequested();
}

void IOSDeviceView::render()
{
    renderHeader();
    const bool notice = showsIntelNotice();
    const std::optional<IOSDevice> selected = selectedDevice();
    // The resolved device's udid is compared, not the picked one. Picking the device that is
    // already shown changes selectedUDID_ but not this value, and the body is kept.
    const std::optional<QString> selection = selected ? std::optional(selected->udid) : std::nullopt;
    // The notice's sample reads no device data; the live page is rebuilt only when what it shows changed.
    if (body_ && notice == bodyShowsNotice_ &&
        (notice || (renderedState_ == state_ && renderedSelection_ == selection)))
        return;
    bodyShowsNotice_ = notice;
    renderedState_ = state_;
    renderedSelection_ = selection;
    rebuildBody();
}

// Runs before the body check in render(), so the button's enabled state and the picker follow the
// state even while the notice is up.
void IOSDeviceView::renderHeader()
{
    picker_->setVisible(showsIOSDevicePicker(state_.devices));
    picker_->setDevices(state_.devices, iosDevicePickerLabel(selectedDevice()));
    refreshButton_->setEnabled(!state_.isRefreshing);
}

void IOSDeviceView::rebuildBody()
{
    // These lists point into the body about to be deleted, so they are emptied first and filled
    // again as liveBody() makes the new widgets.
    copyButtons_.clear();
    reportButton_ = nullptr;
    pulsing_.clear();
    if (body_) {
        bodyLayout_->removeWidget(body_);
        // Deleted at once, not later, so the old and the new body never share the layout. No
        // widget of the old body may be used past this point.
        delete body_.data();
    }
    body_ = bodyShowsNotice_ ? new IOSIntelNoticeView(env_.defaults, env_.openUrl, this) : liveBody();
    bodyLayout_->addWidget(body_);
    // The new report button has no text until this call. It also restores the copied mark on a row
    // whose 1.2 s are still running when the rebuild happens.
    updateCopyFeedback();
}

// Adds cards from top to bottom and stops early when there is no more to show: after the messages
// without a device, after the device card without a ready pairing or a battery reading. The cards
// are created with the view as parent and move under body when its layout takes them, which is why
// deleting body removes them too; a card left out of the layout would stay behind in the view.
QWidget* IOSDeviceView::liveBody()
{
    QWidget* body = vstack(this, 18);
    body->setObjectName(QStringLiteral("livePage"));
    auto* layout = static_cast<QVBoxLayout*>(body->layout());
    const std::optional<IOSDevice> selected = selectedDevice();
    for (const IOSMessageCard& card : iosMessageCards(state_, selected))
        layout->addWidget(messageCard(card));
    if (!selected) return body;
    layout->addWidget(deviceCard(*selected));
    if (selected->pairing.kind() != IOSPairingState::Kind::ready || !selected->battery) return body;
    layout->addWidget(statRow(iosBatteryStats(*selected, *selected->battery), body));
    for (const IOSSectionFigure& section : iosBatterySections(*selected, *selected->battery))
        layout->addWidget(sectionCard(section, body, sectionActions(section)));
    layout->addWidget(reportButton(*selected));
    return body;
}

QWidget* IOSDeviceView::messageCard(const IOSMessageCard& message)
{
    const DynamicColor tint = dynamicColor(message.tint);
    Card* card = roundedPanel(this, 16, tint.opacity(0.09), tint.opacity(0.22));
    card->setObjectName(QStringLiteral("messageCard"));
    card->setProperty("kind", static_cast<int>(message.kind));
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    auto* icon = new TintedSymbolView(message.icon, {20, FontWeight::regular}, tint, card, 28);
    if (message.kind == IOSMessageCard::Kind::connecting) {
        // At pulse 0 the icon is fully opaque (0.45 + 0.55 = 1), at 0.5 it is at 0.725 and at 1 at
        // 0.45, so it dims without vanishing. The function reads pulse_ at each paint, so
        // setPulse() only has to repaint the icon.
        icon->opacity = [this] { return 0.45 + 0.55 * (1 - pulse_); };
        pulsing_.emplace_back(icon);
    }
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* text = new QVBoxLayout;
    text->setSpacing(3);
    auto* title = new DynamicColorLabel(message.title, systemFont(13, FontWeight::semibold), primary(), card);
    title->setObjectName(QStringLiteral("messageTitle"));
    title->setWordWrap(true);
    auto* body = new DynamicColorLabel(message.text, systemFont(12), secondary(), card);
    body->setObjectName(QStringLiteral("messageText"));
    body->setWordWrap(true);
    body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->addWidget(title);
    text->addWidget(body);
    row->addLayout(text, 1);
    card->contentLayout()->addLayout(row);
    return card;
}

QWidget* IOSDeviceView::deviceCard(const IOSDevice& device)
{
    Card* card = roundedPanel(this, 16);
    card->setObjectName(QStringLiteral("deviceCard"));
    auto* row = new QHBoxLayout;
    row->setSpacing(14);
    row->addWidget(
        new TintedSymbolView(iosDeviceSymbol(device), {34, FontWeight::regular}, primary().opacity(0.82), card, 44));
    auto* text = new QVBoxLayout;
    text->setSpacing(3);
    auto* name = new DynamicColorLabel(device.name.isEmpty() ? device.marketingName : device.name,
                                       systemFont(18, FontWeight::semibold), primary(), card);
    name->setObjectName(QStringLiteral("deviceName"));
    text->addWidget(name);
    QStringList details;
    // The marketing name goes here only when the title does not already show it. A device named
    // "Work phone" gets "iPhone 15 · iOS 18.5 · 256 GB" below its name; one without a name has
    // "iPhone 15" as title and only the system line below. Empty parts are skipped, so no
    // separator is left hanging.
    if (!device.name.isEmpty() && device.name != device.marketingName) details << device.marketingName;
    if (const QString system = iosDeviceSystemLine(device); !system.isEmpty()) details << system;
    auto* line = new DynamicColorLabel(details.join(QStringLiteral(" · ")), systemFont(11), secondary(), card);
    line->setObjectName(QStringLiteral("deviceDetails"));
    text->addWidget(line);
    row->addLayout(text, 1);

    // How the device is reached, as a small capsule.
    const bool wifi = device.connection == IOSDevice::Connection::wifi;
    auto* connection = new QWidget(card);
    auto* capsule = new QHBoxLayout(connection);
    capsule->setContentsMargins(9, 4, 9, 4);
    capsule->setSpacing(4);
    capsule->addWidget(new TintedSymbolView(wifi ? "wifi"_sym : "cable.connector"_sym, {10, FontWeight::semibold},
                                            secondary(), connection));
    capsule->addWidget(new DynamicColorLabel(IOSDevice::rawValue(device.connection), systemFont(11, FontWeight::medium),
                                             secondary(), connection));
    Card* pill = roundedPanel(card, 0, primary().opacity(0.06), dynamicColor(SystemColor::clear), 10);
    pill->contentLayout()->addWidget(connection);
    row->addWidget(pill, 0, Qt::AlignVCenter);
    card->contentLayout()->addLayout(row);
    return card;
}

QWidget* IOSDeviceView::reportButton(const IOSDevice& device)
{
    auto* holder = new QWidget(this);
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    // A capsule-shaped text button, as the page's other plain-style controls.
    class ReportButton final : public QAbstractButton {
    public:
        explicit ReportButton(QWidget* parent) : QAbstractButton(parent)
        {
            setCursor(Qt::PointingHandCursor);
            setFocusPolicy(Qt::NoFocus);
        }
        // 28 is 14 of padding at each end, 5 the gap after the icon and 15 the room kept for the
        // icon, whose real width paintEvent() measures. A text 70 wide asks for 70 + 15 + 5 + 28 =
        // 118. The result changes with the text, so whoever sets the text must also call
        // updateGeometry().
        QSize sizeHint() const override
        {
            const QFontMetricsF metrics(systemFont(12, FontWeight::medium));
            return QSize(static_cast<int>(std::ceil(metrics.horizontalAdvance(text()) + 15 + 5 + 28)),
                         static_cast<int>(std::ceil(metrics.height() + 12)));
        }

    protected:
        void paintEvent(QPaintEvent*) override
        {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            const ColorScheme scheme = colorSchemeOf(this);
            // The class is local to this method, so updateCopyFeedback() passes the state in as a
            // dynamic property. Before it is first set, the property reads as false.
            const bool copied = property("copied").toBool();
            const QColor label = systemColor(SystemColor::label, scheme);
            const QColor accent = copied ? systemColor(SystemColor::green, scheme) : label;
            const QRectF box(rect());
            painter.setPen(Qt::NoPen);
            painter.setBrush(withOpacity(label, isDown() ? 0.14 : 0.08));
            painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
            const SymbolName symbol = copied ? "checkmark"_sym : "doc.on.doc"_sym;
            const QSizeF icon = SymbolProvider::shared().naturalSize(symbol, {11, FontWeight::semibold});
            SymbolProvider::shared().paint(
                painter, QRectF(14, box.center().y() - icon.height() / 2, icon.width(), icon.height()), symbol,
                {11, FontWeight::semibold, accent});
            painter.setFont(systemFont(12, FontWeight::medium));
            painter.setPen(accent);
            painter.drawText(box.adjusted(14 + icon.width() + 5, 0, -14, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
        }
    };
    auto* button = new ReportButton(holder);
    button->setObjectName(QStringLiteral("copyReportButton"));
    button->setToolTip(localized(QStringLiteral("Copies every figure of this device as text, for a support mail."),
                                 "IOSDeviceView copy report help"));
    // The device is captured by copy because the reference passed in does not outlive the build of
    // the page. The report therefore describes the same snapshot the page shows.
    connect(button, &QAbstractButton::clicked, this, [this, device] { copyReport(device); });
    layout->addWidget(button);
    reportButton_ = button;
    return holder;
}

// Ties one section card to the view's lasting state. The section is an element of a temporary
// list, so the callbacks take copies of its key and values and never a reference to it.
SectionActions IOSDeviceView::sectionActions(const IOSSectionFigure& section)
{
    SectionActions actions;
    actions.expanded = expandedInfo_.count(section.key) > 0;
    actions.toggleInfo = [this, key = section.key](QWidget* explanation) { toggleInfo(key, explanation); };
    actions.copyButtonMade = [this](CopyButton* button) {
        const QString value = button->value();
        connect(button, &QAbstractButton::clicked, this, [this, value] { copyToPasteboard(value); });
        // Registered so that updateCopyFeedback() can mark the button; an unregistered one would
        // copy but show no feedback.
        copyButtons_.emplace_back(button);
    };
    return actions;
}

// Shows or hides the explanation in place, without a rebuild. The first click finds no entry,
// inserts the key and shows the text; the second finds it, erases it and hides the text. The set
// is keyed by section and not by device, so an expanded section stays expanded after a rebuild or
// a change of device.
void IOSDeviceView::toggleInfo(const QString& key, QWidget* explanation)
{
    const bool expand = expandedInfo_.count(key) == 0;
    if (expand)
        expandedInfo_.insert(key);
    else
        expandedInfo_.erase(key);
    if (explanation) explanation->setVisible(expand);
}

void IOSDeviceView::copyToPasteboard(const QString& value)
{
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        clipboard->clear();
        clipboard->setText(value);
    }
    // Comes back through the callback given in the constructor, which runs updateCopyFeedback().
    copyFeedback_.copied(value);
}

void IOSDeviceView::copyReport(const IOSDevice& device)
{
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        clipboard->clear();
        clipboard->setText(iosDeviceReport(device));
    }
    // The report has its own flag and timer, apart from copyFeedback_, so copying a row does not
    // clear the report's feedback, nor the other way round. Both last kDuration, 1200 ms.
    copiedReport_ = true;
    reportReset_ = env_.scheduler.schedule(IOSCopyFeedback::kDuration, [this] {
        copiedReport_ = false;
        updateCopyFeedback();
    });
    updateCopyFeedback();
}

void IOSDeviceView::updateCopyFeedback()
{
    // Buttons are matched by value, so two rows with the same value are both marked after either
    // is copied. With nothing copied the optional is empty and equals no value, which clears every
    // mark.
    for (const QPointer<CopyButton>& button : copyButtons_)
        if (button) button->showCopied(copyFeedback_.value() == button->value());
    if (reportButton_) {
        reportButton_->setText(copiedReport_ ? localized(QStringLiteral("Copied"), "IOSDeviceView copy report feedback")
                                             : localized(QStringLiteral("Copy Report"), "IOSDeviceView copy report"));
        reportButton_->setProperty("copied", copiedReport_);
        // The two texts differ in width, so the size has to be asked for again; the repaint then
        // picks up the symbol and colour that follow from the property.
        reportButton_->updateGeometry();
        reportButton_->update();
    }
}
// Setter driven by the animation started in showEvent(). It repaints just the registered icons and
// never renders, so it stays cheap at every step; without a connecting card it only stores the
// value.
void IOSDeviceView::setPulse(qreal pulse)
{
    pulse_ = pulse;
    for (const QPointer<QWidget>& widget : pulsing_)
        if (widget) widget->update();
}

void IOSDeviceView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A view can be shown many times, and the animation repeats forever, so a second start would
    // add another one on the same property. It runs on across rebuilds, and a new connecting icon
    // joins at the current phase.
    if (pulseStarted_) return;
    pulseStarted_ = true;
    animateProperty(this, "pulse", 1.0, AnimationCurve::easeInOut(0.85).repeatForever(true));
}

} // namespace devicesui
