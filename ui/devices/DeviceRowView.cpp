/*
 * Builds one device row from small painted widgets: a kind icon on the left and, beside it, a
 * header line, a level bar and, for earbuds with several batteries, a slot line. The constructor
 * runs build(), which takes its texts and level colours from the functions of DeviceRowRules. The
 * painted widgets resolve their colours in paintEvent, so a repaint follows the scheme of that
 * moment. What changes afterwards is the lock hint: a click on the question mark goes to
 * setLockHintShown, which creates the popover or closes it, and the popover's closed signal clears
 * the row's pointer to it.
 */
#include "ui/devices/DeviceRowView.h"

#include "foundation/Localized.h"
#include "ui/kit/AnchoredPopover.h"
#include "ui/kit/SymbolButton.h"
#include "ui/kit/SymbolGlyph.h"
#include "ui/kit/SymbolProvider.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>

#include <cmath>

using namespace kit;
using namespace foundation;
using namespace devices;

namespace devicesui {

namespace {

constexpr qreal kBarHeight = 3;
constexpr int kPopoverWidth = 280;
constexpr int kPopoverInset = 14;

// A symbol in a fixed box, in a row colour times an opacity of its own, resolved for the scheme it is drawn in.
class RowSymbol final : public QWidget {
public:
    RowSymbol(SymbolName symbol, double pointSize, FontWeight weight, RowColor color, double opacity, QSize box,
              int topInset, QWidget* parent)
        : QWidget(parent), symbol_(std::move(symbol)), pointSize_(pointSize), weight_(weight), color_(color),
          opacity_(opacity), topInset_(topInset)
    {
        setFixedSize(box);
        // Presses on the symbol fall through to the widget beneath it, so an icon never takes a
        // click from the row.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setProperty("symbolName", symbol_.toString());
        setProperty("symbolOpacity", opacity_);
    }
    const RowColor& rowColor() const { return color_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor color = withOpacity(color_.resolve(colorSchemeOf(this)), color_.opacity * opacity_);
        const qreal height = SymbolProvider::boxHeight(pointSize_);
        // Centres the symbol in the space under the top inset. In a 22-point box with an inset of
        // 1, a symbol 17 high starts at 1 + (21 - 17) / 2 = 3; one higher than 21 starts at 1 and
        // is held to 21.
        const QRectF box(0, topInset_ + std::max<qreal>(0, (this->height() - topInset_ - height) / 2), width(),
                         std::min<qreal>(height, this->height() - topInset_));
        SymbolProvider::shared().paintFitted(painter, box, symbol_, {pointSize_, weight_, color});
    }

private:
    SymbolName symbol_;
    double pointSize_;
    FontWeight weight_;
    RowColor color_;
    double opacity_;
    int topInset_;
};

SymbolName kindSymbol(const BluetoothDevice& device)
{
    const auto available = [](const QString& name) {
        return SymbolProvider::shared().isAvailable(SymbolName::fromString(name));
    };
    // The candidates go in with a test for what the provider can draw, so the choice is made among
    // symbols available here and not by the kind alone.
    return SymbolName::fromString(DeviceKind::resolveSymbolName(device.kind.symbolCandidates(), available));
}

QFont roundedDigits(double pointSize, FontWeight weight)
{
    return systemFont(pointSize, weight, FontDesign::rounded);
}

} // namespace

// DeviceRowText ---------------------------------------------------------------------------------------------------

DeviceRowText::DeviceRowText(QString text, QFont font, RowColor color, bool elides, QWidget* parent)
    : QWidget(parent), text_(std::move(text)), font_(std::move(font)), color_(color), elides_(elides)
{
    const QFontMetricsF metrics(font_);
    // Baseline and height start from the text's own font and hold until setLine replaces them.
    baseline_ = metrics.ascent();
    height_ = static_cast<int>(std::ceil(metrics.height()));
    // An eliding text asks for its whole width and gives it up before anything beside it does.
    setSizePolicy(elides_ ? QSizePolicy::Preferred : QSizePolicy::Fixed, QSizePolicy::Fixed);
}

qreal DeviceRowText::naturalWidth() const
{
    // Must measure the same way as paintEvent draws: with fixed-width digits the line can be wider
    // than its plain advance, and the size hint is built on this number.
    return monospacedDigits_ ? monospacedDigitsWidth(font_, text_) : QFontMetricsF(font_).horizontalAdvance(text_);
}

void DeviceRowText::setMonospacedDigits(bool monospaced)
{
    monospacedDigits_ = monospaced;
    // The digit mode changes the natural width, so the layout has to ask for the hint again; a
    // repaint alone would keep the old width.
    updateGeometry();
    update();
}

QString DeviceRowText::shownText() const
{
    if (!elides_) return text_;
    // Computed from the current width on each call, so the ellipsis follows a resize without any
    // stored text to refresh.
    return QFontMetricsF(font_).elidedText(text_, Qt::ElideRight, width());
}

void DeviceRowText::setLine(qreal baseline, int height)
{
    // Takes the line's metrics instead of the font's, which lets a 10-point text stand on the
    // baseline of a 12-point one: both widgets get the same height and the same ascent.
    baseline_ = baseline;
    height_ = height;
    updateGeometry();
    update();
}

QSize DeviceRowText::sizeHint() const
{
    // Rounded up, since a text 41.2 wide in a widget of 41 would lose its edge or be elided for no
    // reason.
    return {static_cast<int>(std::ceil(naturalWidth())), height_};
}

QSize DeviceRowText::minimumSizeHint() const
{
    // A minimum of 0 lets the layout squeeze an eliding text down to nothing, while the other
    // texts keep their full width.
    return {elides_ ? 0 : sizeHint().width(), height_};
}

void DeviceRowText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(color_.resolve(colorSchemeOf(this)));
    painter.setFont(font_);
    if (monospacedDigits_)
        drawMonospacedDigits(painter, QPointF(0, baseline_), font_, shownText());
    else
        painter.drawText(QPointF(0, baseline_), shownText());
}

// BatteryProgressBar ----------------------------------------------------------------------------------------------

BatteryProgressBar::BatteryProgressBar(std::optional<int> percent, bool isConnected, bool isCharging, qreal barHeight,
                                       QWidget* parent)
    : QWidget(parent), percent_(percent), isConnected_(isConnected), isCharging_(isCharging), barHeight_(barHeight)
{
    setObjectName(QStringLiteral("levelBar"));
    setFixedHeight(static_cast<int>(std::ceil(barHeight_)));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize BatteryProgressBar::sizeHint() const
{
    // The 40 is only a preferred width; the expanding policy stretches the bar across the column.
    return {40, static_cast<int>(std::ceil(barHeight_))};
}

void BatteryProgressBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Applies to the whole painter, so it fades track and fill alike, on top of the opacity each
    // brush already has.
    painter.setOpacity(opacity());
    const ColorScheme scheme = colorSchemeOf(this);
    const qreal radius = barHeight_ / 2;
    const QRectF track(0, 0, width(), barHeight_);
    painter.setBrush(withOpacity(systemColor(SystemColor::label, scheme), 0.15));
    painter.drawRoundedRect(track, radius, radius);
    // At 45 % a bar 200 wide is filled for 90. With no level or a level of 0 the track is left
    // standing alone.
    const qreal fill = width() * fraction();
    if (fill <= 0) return;
    painter.setBrush(fillColor().resolve(scheme));
    // The horizontal radius is held to half the fill, so a very short fill still has round ends: 1
    // % of 200 is 2 wide and gets a radius of 1, not 1.5.
    painter.drawRoundedRect(QRectF(0, 0, fill, barHeight_), std::min(radius, fill / 2), radius);
}

// DeviceRowView ---------------------------------------------------------------------------------------------------

DeviceRowView::DeviceRowView(BluetoothDevice device, const QDateTime& now, QWidget* parent)
    : QWidget(parent), device_(std::move(device))
{
    setObjectName(QStringLiteral("deviceRow"));
    // Runs once per row, as it installs the row's layout. The last-seen label is worded for this
    // `now` and does not age by itself.
    build(now);
}

DeviceRowView::~DeviceRowView()
{
    // The popover is a window of its own; it goes with the row.
    if (hintPopover_) delete hintPopover_.data();
}

void DeviceRowView::build(const QDateTime& now)
{
    // The same lowest level colours the icon and fills the bar, so with several batteries both
    // speak for the weakest one.
    const std::optional<int> lowest = device_.lowestPercent();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(10);

    auto* icon = new RowSymbol(kindSymbol(device_), 16, FontWeight::regular, deviceRowIconColor(lowest),
                               device_.isConnected ? 0.85 : 0.35, QSize(22, 22), 1, this);
    icon->setObjectName(QStringLiteral("kindIcon"));
    row->addWidget(icon, 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    // No automatic spacing: the gaps of 7 and 5 are added by hand, so the second one exists only
    // when the slot line does.
    column->setSpacing(0);
    column->addWidget(makeHeaderLine(now));
    column->addSpacing(7);
    // Charging counts for any battery, not just the lowest: earbuds at 20 % beside a charging case
    // show a green bar filled to a fifth.
    column->addWidget(
        new BatteryProgressBar(lowest, device_.isConnected, deviceRowAnyCharging(device_), kBarHeight, this));
    if (deviceRowShowsSlots(device_)) {
        column->addSpacing(5);
        column->addWidget(makeSlotLine());
    }
    row->addLayout(column, 1);
}

QWidget* DeviceRowView::makeHeaderLine(const QDateTime& now)
{
    auto* line = new QWidget(this);
    line->setObjectName(QStringLiteral("headerLine"));
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    // Every text of the line stands on the name's baseline.
    const QFontMetricsF nameMetrics(systemFont(12, FontWeight::medium));
    const qreal baseline = nameMetrics.ascent();
    const int height = static_cast<int>(std::ceil(nameMetrics.height()));
    // Gives a text the name's metrics and hands it back, so the call can wrap the construction. A
    // text added to this line without it would stand on its own font's baseline.
    const auto place = [&](DeviceRowText* text) {
        text->setLine(baseline, height);
        return text;
    };

    // Device names are the user's own; they are shown as they are.
    auto* name = place(new DeviceRowText(
        deviceRowDisplayName(device_), systemFont(12, FontWeight::medium),
        device_.isConnected ? RowColor{SystemColor::label} : RowColor{SystemColor::secondaryLabel}, true, line));
    name->setObjectName(QStringLiteral("name"));
    name->setToolTip(device_.name);
    layout->addWidget(name);

    const bool live = deviceRowIsLive(device_);
    if (!live) {
        // The label can be missing even for a device that is not live, for instance when it was
        // last seen 7 days ago or more.
        if (const std::optional<QString> label = deviceRowLastSeenLabel(device_.lastSeen, now)) {
            auto* lastSeen = place(
                new DeviceRowText(*label, systemFont(10), RowColor{SystemColor::secondaryLabel, 0.6}, false, line));
            lastSeen->setObjectName(QStringLiteral("lastSeen"));
            layout->addWidget(lastSeen);
        }
    }
    // Independent of the label above: a phone last seen 8 days ago has no label but still gets the
    // dot and the question mark.
    if (deviceRowShowsLockHint(device_)) {
        auto* dot = place(new DeviceRowText(localized(QStringLiteral("·"), "Separator dot"), systemFont(10),
                                            RowColor{SystemColor::secondaryLabel, 0.45}, false, line));
        dot->setObjectName(QStringLiteral("hintDot"));
        layout->addWidget(dot);
        auto* button = new SymbolButton("questionmark.circle"_sym, 10, FontWeight::regular,
                                        dynamicColor(SystemColor::secondaryLabel).opacity(0.45), line, 0);
        button->setObjectName(QStringLiteral("lockHint"));
        button->setFixedSize(14, 14);
        // The state is read at the moment of the click, so the button opens the hint again after
        // it was closed some other way.
        connect(button, &QAbstractButton::clicked, this, [this] { setLockHintShown(!isLockHintShown()); });
        // setLockHintShown needs this pointer twice: as the popover's anchor and as the sign that
        // the row has a hint at all.
        hintButton_ = button;
        layout->addWidget(button, 0, Qt::AlignVCenter);
    }
    // At least 6 points before the percent; the rest of the width goes here, not to the name.
    layout->addSpacing(6);
    layout->addStretch(1);

    if (const std::optional<QString> percent = deviceRowPercentText(device_)) {
        // Reading the level without a test is fine here, because deviceRowPercentText gives a text
        // only when lowestPercent() has a value.
        const RowColor level = deviceRowLevelColor(*device_.lowestPercent());
        auto* group = new QWidget(line);
        group->setObjectName(QStringLiteral("percentGroup"));
        auto* groupLayout = new QHBoxLayout(group);
        groupLayout->setContentsMargins(0, 0, 0, 0);
        groupLayout->setSpacing(2);
        // The bolt takes the level's colour, not the bar's charging green: at 15 % and charging,
        // bolt and number are orange over a green bar.
        if (deviceRowAnyCharging(device_)) {
            auto* bolt = new RowSymbol("bolt.fill"_sym, 9, FontWeight::bold, level, 1.0,
                                       QSize(8, static_cast<int>(std::ceil(SymbolProvider::boxHeight(9)))), 0, group);
            bolt->setObjectName(QStringLiteral("bolt"));
            groupLayout->addWidget(bolt, 0, Qt::AlignVCenter);
        }
        auto* text = place(new DeviceRowText(*percent, roundedDigits(12, FontWeight::semibold), level, false, group));
        text->setObjectName(QStringLiteral("percent"));
        text->setMonospacedDigits(true);
        groupLayout->addWidget(text, 0, Qt::AlignVCenter);
        // Keeps the bolt and number at their full size when the row gets narrow, so the name gives
        // way instead.
        group->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        layout->addWidget(group);
    }
    return line;
}

QWidget* DeviceRowView::makeSlotLine()
{
    auto* line = new QWidget(this);
    line->setObjectName(QStringLiteral("slotLine"));
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // One set of metrics, from the bold letter font, serves letters, percents and separators, so
    // their different weights share a baseline.
    const QFontMetricsF metrics(roundedDigits(9, FontWeight::bold));
    // Slots appear in the order of the device's battery list; nothing is sorted or skipped, and a
    // battery without a level still gets its letter and a dash.
    for (std::size_t i = 0; i < device_.batteries.size(); ++i) {
        const BluetoothBattery& battery = device_.batteries[i];
        auto* entry = new QWidget(line);
        entry->setObjectName(QStringLiteral("slot"));
        auto* entryLayout = new QHBoxLayout(entry);
        entryLayout->setContentsMargins(0, 0, 0, 0);
        entryLayout->setSpacing(2);
        auto* letter = new DeviceRowText(slotLetter(battery.slot), roundedDigits(9, FontWeight::bold),
                                         RowColor{SystemColor::secondaryLabel, 0.55}, false, entry);
        letter->setObjectName(QStringLiteral("slotLetter"));
        auto* percent = new DeviceRowText(slotPercentText(battery), roundedDigits(9, FontWeight::semibold),
                                          slotPercentColor(battery.percent), false, entry);
        percent->setObjectName(QStringLiteral("slotPercent"));
        percent->setMonospacedDigits(true);
        for (DeviceRowText* text : {letter, percent}) {
            text->setLine(metrics.ascent(), static_cast<int>(std::ceil(metrics.height())));
            entryLayout->addWidget(text);
        }
        layout->addWidget(entry);
        // Separators go between entries only, so three batteries get two. Adding to i, not
        // subtracting from the unsigned size, keeps the test right for an empty list too.
        if (i + 1 < device_.batteries.size()) {
            auto* separator =
                new DeviceRowText(localized(QStringLiteral("·"), "Separator dot"), systemFont(9, FontWeight::bold),
                                  RowColor{SystemColor::secondaryLabel, 0.4}, false, line);
            separator->setObjectName(QStringLiteral("slotSeparator"));
            separator->setLine(metrics.ascent(), static_cast<int>(std::ceil(metrics.height())));
            layout->addWidget(separator);
        }
    }
    // Takes up the spare width, so the entries stay together on the left.
    layout->addStretch(1);
    return line;
}

QWidget* DeviceRowView::makeLockHintContent() const
{
    // Made without a parent, so the caller has to pass it on; setLockHintShown gives it to the
    // popover.
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("lockHintContent"));
    content->setFixedWidth(kPopoverWidth);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(kPopoverInset, kPopoverInset, kPopoverInset, kPopoverInset);
    column->setSpacing(8);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(6);
    titleRow->addWidget(new SymbolGlyph("dot.radiowaves.left.and.right"_sym, {11, FontWeight::semibold},
                                        SystemColor::blue, SymbolGlyph::Fill::gradient, content),
                        0, Qt::AlignVCenter);
    QLabel* title =
        systemColorLabel(lockHintTitle(device_), systemFont(12, FontWeight::semibold), SystemColor::label, content);
    title->setObjectName(QStringLiteral("lockHintTitle"));
    titleRow->addWidget(title, 1, Qt::AlignVCenter);
    column->addLayout(titleRow);
    QLabel* message = systemColorLabel(lockHintMessage(device_), systemFont(11), SystemColor::secondaryLabel, content);
    message->setObjectName(QStringLiteral("lockHintMessage"));
    // With the width fixed at 280 and an inset of 14 on each side, the message wraps at 252 and
    // the popover's height follows from the text.
    message->setWordWrap(true);
    column->addWidget(message);
    return content;
}

void DeviceRowView::setLockHintShown(bool shown)
{
    // Does nothing on a row without a hint or when the wanted state already holds, so repeated
    // calls cannot stack a second popover.
    if (!hintButton_ || shown == isLockHintShown()) return;
    if (!shown) {
        // The pointer is not cleared here; the closed handler connected below does that for every
        // way of closing.
        hintPopover_->close();
        return;
    }
    // The content is built afresh at each opening, from the device this row holds.
    auto* popover = new AnchoredPopover(makeLockHintContent(), hintButton_, AnchoredPopover::ArrowEdge::top);
    // The button toggles on its click: if the press alone closed the popover, the click that
    // follows would find it closed and open it again.
    popover->setSwallowsAnchorPress(true);
    // Closed from outside (a click elsewhere, Escape) or by the button: the popover deletes itself.
    connect(popover, &AnchoredPopover::closed, this, [this] { hintPopover_ = nullptr; });
    // Stored, with the closed handler already connected, before present(), so a close that comes
    // at once still clears the pointer.
    hintPopover_ = popover;
    popover->present();
}

} // namespace devicesui
