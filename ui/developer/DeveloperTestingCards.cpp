/*
 * Builds the cards of the developer section, one free function per card, out of small painted
 * widgets and layout helpers kept in the unnamed namespace. Controls hold no test logic: they
 * write into the shared DeveloperTests or the services behind its env(), and buttons call its
 * methods. The closures capture those objects by reference, so they have to outlive the cards.
 * Where a card mirrors a model that can change elsewhere, one closure (rebuild or follow) brings
 * the widgets up to date; it runs once while the card is built and again on each change signal.
 * Signal connections use a widget of the card as context, so they end when that widget is deleted.
 */
#include "ui/developer/DeveloperTestingCards.h"

#include "ui/developer/DevMockDevicesCard.h"
#include "ui/developer/DevSectionCard.h"
#include "ui/developer/DeveloperEnvironment.h"
#include "ui/developer/DeveloperTests.h"

#include "battery/AlertManager.h"
#include "battery/BatteryService.h"
#include "charging/ChargingService.h"
#include "devices/BluetoothDeviceService.h"
#include "devices/GATTDiagnostic.h"
#include "foundation/Localized.h"
#include "foundation/LogManager.h"
#include "platform/UserDefaults.h"
#include "ui/dropdown/DropdownEnvironment.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/PopUpButton.h"
#include "ui/kit/ShapeEffects.h"
#include "ui/kit/ShapePath.h"
#include "ui/kit/SymbolProvider.h"
#include "ui/settings/ModernSlider.h"
#include "ui/settings/SettingsSwitch.h"
#include "ui/settings/alerts/AlertCardRules.h"

#include <QtCore/QPointer>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace {

// The shown titles of the developer tables' entries, looked up by their English text.
QString presetTitle(std::int64_t level)
{
    // A level without an entry here still gets a usable title from the fallback below: 20 becomes
    // "20%". The levels listed are those whose title goes through localization.
    switch (level) {
    case 3:
        return localized(QStringLiteral("Crit (3%)"), "Developer preset test: the critical level");
    case 15:
        return localized(QStringLiteral("15%"), "Developer preset test: 15 percent");
    case 50:
        return localized(QStringLiteral("50%"), "Developer preset test: 50 percent");
    case 85:
        return localized(QStringLiteral("85%"), "Developer preset test: 85 percent");
    }
    return QStringLiteral("%1%").arg(level);
}

// Maps a scenario's stored value to its shown title. The value itself stays the picker's item data
// and is what gets selected and saved, so titles can be reworded freely, while a changed value
// would no longer match here. An unknown value is returned as it is, so its entry shows something
// instead of a blank.
QString scenarioTitle(const QString& value)
{
    const char* comment = "Developer widget sample scenario";
    if (value == QLatin1String("household")) return localized(QStringLiteral("Household"), comment);
    if (value == QLatin1String("manyDevices")) return localized(QStringLiteral("Many devices"), comment);
    if (value == QLatin1String("lowBatteries")) return localized(QStringLiteral("Low batteries"), comment);
    if (value == QLatin1String("allAway")) return localized(QStringLiteral("All away"), comment);
    if (value == QLatin1String("empty")) return localized(QStringLiteral("Empty"), comment);
    if (value == QLatin1String("bluetoothOff")) return localized(QStringLiteral("Bluetooth off"), comment);
    if (value == QLatin1String("stale")) return localized(QStringLiteral("Stale"), comment);
    if (value == QLatin1String("appQuit")) return localized(QStringLiteral("App quit"), comment);
    if (value == QLatin1String("desktopMac")) return localized(QStringLiteral("Desktop Mac"), comment);
    return value;
}

// Works like scenarioTitle: the title is for display, the value is what the picker hands to
// setWidgetBackgroundStyle, and a value missing here is shown raw.
QString backgroundStyleTitle(const QString& value)
{
    const char* comment = "Developer widget background style";
    if (value == QLatin1String("regular")) return localized(QStringLiteral("Regular material (default)"), comment);
    if (value == QLatin1String("frosted")) return localized(QStringLiteral("Frosted glass"), comment);
    if (value == QLatin1String("ultraThin")) return localized(QStringLiteral("Ultra thin material"), comment);
    if (value == QLatin1String("thin")) return localized(QStringLiteral("Thin material"), comment);
    if (value == QLatin1String("thick")) return localized(QStringLiteral("Thick material"), comment);
    if (value == QLatin1String("clear")) return localized(QStringLiteral("Clear (no background)"), comment);
    if (value == QLatin1String("solid")) return localized(QStringLiteral("Solid (pre-26 look)"), comment);
    return value;
}

// A plain-style tile: a tinted rounded rectangle (radius 4) behind lines of centred content, 4 points inset above
// and below, sharing its row's width with its neighbours.
class TestTile final : public QAbstractButton {
public:
    // One row of a tile's content. Lines are stacked from top to bottom in the order given.
    struct Line {
        enum class Kind { symbol, text, dot } kind;
        QString text; // the symbol's name for a symbol
        // For a dot this is the diameter; the weight then has no effect.
        double pointSize;
        FontWeight weight = FontWeight::regular;
    };
    // The fill and the stroke share one colour and differ in opacity, from 0 to 1. The colour is
    // kept as a SystemColor and resolved at paint time, so a tile follows a change between light
    // and dark without being rebuilt.
    TestTile(std::vector<Line> lines, SystemColor color, double fill, double strokeOpacity, double strokeWidth,
             QWidget* parent)
        : QAbstractButton(parent), lines_(std::move(lines)), color_(color), fill_(fill), strokeOpacity_(strokeOpacity),
          strokeWidth_(strokeWidth)
    {
        // Neither Tab nor a click moves the keyboard focus to the tile.
        setFocusPolicy(Qt::NoFocus);
        // Expanding lets the tiles of a row share its width; Fixed holds the height to what
        // sizeHint computes from the lines.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The painted lines mean nothing to Qt, so the text lines are also joined into the
        // button's text, which is where Qt's accessibility takes a button's name from. A tile
        // showing "20%" over "Low" is named "20% Low"; symbols and dots are left out.
        QStringList texts;
        for (const Line& line : lines_)
            if (line.kind == Line::Kind::text) texts << line.text;
        setText(texts.join(QLatin1Char(' ')));
    }
    QSize sizeHint() const override
    {
        // Starts with the insets, 4 above and 4 below. The line heights and the gaps between lines
        // are added next, so three lines come to 8 + their heights + 2. paintEvent walks the same
        // numbers, and a change in one place has to be made in the other.
        double height = 8;
        double width = 0;
        for (const Line& line : lines_) {
            const QSizeF size = lineSize(line);
            height += size.height();
            width = std::max(width, size.width());
        }
        // One point between neighbouring lines. The size is unsigned, so the lower bound of 1 is
        // needed for an empty tile: 0 - 1 would wrap round to a huge number.
        height += static_cast<double>(std::max<std::size_t>(lines_.size(), 1) - 1);
        return {static_cast<int>(std::ceil(width)) + 4, static_cast<int>(std::ceil(height))};
    }
    // A tile may be squeezed to a width of 10 when the row is crowded, but never below its full
    // height, as the lines would then be cut off.
    QSize minimumSizeHint() const override { return {10, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ColorScheme scheme = colorSchemeOf(this);
        const QColor color = systemColor(color_, scheme);
        // The half-point inset keeps a 1-point stroke, which is centred on the path, from being
        // clipped at the widget's edge.
        const QPainterPath shape = continuousRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4);
        // Pressing doubles the fill's opacity as feedback, 0.2 to 0.4 for a preset. The cap
        // matters for a fill above 0.5, since an opacity can't exceed 1.
        painter.fillPath(shape, withOpacity(color, isDown() ? std::min(1.0, fill_ * 2) : fill_));
        strokePath(painter, shape, withOpacity(color, strokeOpacity_), strokeWidth_);
        // The top inset, half of the 8 that sizeHint starts with.
        double y = 4;
        const QColor label = systemColor(SystemColor::label, scheme);
        for (const Line& line : lines_) {
            const QSizeF size = lineSize(line);
            // The box spans the tile's whole width, so each kind of line is centred across the
            // tile and not just within its own natural width.
            const QRectF box(0, y, width(), size.height());
            switch (line.kind) {
            case Line::Kind::symbol:
                SymbolProvider::shared().paint(painter, box, SymbolName::fromString(line.text),
                                               {line.pointSize, line.weight, label});
                break;
            case Line::Kind::dot: {
                // An ellipse fills the rectangle it is given, so the dot is centred by hand: half
                // its diameter to the left of the box's centre.
                const QRectF dot(box.center().x() - line.pointSize / 2, box.top(), line.pointSize, line.pointSize);
                painter.setPen(Qt::NoPen);
                painter.setBrush(color);
                painter.drawEllipse(dot);
                break;
            }
            case Line::Kind::text:
                painter.setFont(systemFont(line.pointSize, line.weight));
                painter.setPen(label);
                painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, line.text);
                break;
            }
            // Advances by the line and the same 1-point gap that sizeHint counts.
            y += size.height() + 1;
        }
    }

private:
    // The single source of a line's size for both sizeHint and paintEvent, which keeps the
    // reserved height and the drawn positions in step.
    static QSizeF lineSize(const Line& line)
    {
        switch (line.kind) {
        case Line::Kind::symbol:
            return SymbolProvider::shared().naturalSize(SymbolName::fromString(line.text),
                                                        {line.pointSize, line.weight});
        case Line::Kind::dot:
            return {line.pointSize, line.pointSize};
        case Line::Kind::text: {
            const QFontMetricsF metrics(systemFont(line.pointSize, line.weight));
            // The height is the font's full line height and not that of the glyphs, so tiles with
            // different words in the same fonts come out equally tall.
            return {metrics.horizontalAdvance(line.text), metrics.height()};
        }
        }
        // Reached only by a kind outside the enum, as the three cases above all return.
        return {};
    }
    std::vector<Line> lines_;
    SystemColor color_;
    double fill_;
    double strokeOpacity_;
    double strokeWidth_;
};

// A bordered mini button with its title at 9 points in a tint, for the device rows.
class MiniButton final : public QAbstractButton {
public:
    MiniButton(const QString& title, SystemColor tint, QWidget* parent) : QAbstractButton(parent), tint_(tint)
    {
        setText(title);
        setFocusPolicy(Qt::NoFocus);
        // Sets the widget's own font, because both sizeHint and paintEvent read it back through
        // font(). Measuring and drawing with the same font is what makes the title fit.
        setFont(systemFont(9));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        // Leaves 6 points at each side of the title and 2 above and below. The centred drawing in
        // paintEvent relies on this room, having no insets of its own.
        return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text()))) + 12,
                static_cast<int>(std::ceil(metrics.height())) + 4};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Resolved on each paint, so the title and the background follow the current colour
        // scheme.
        const QColor tint = systemColor(tint_, colorSchemeOf(this));
        const QPainterPath shape = continuousRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4);
        painter.fillPath(shape, withOpacity(tint, isDown() ? 0.3 : 0.14));
        painter.setFont(font());
        painter.setPen(tint);
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
    }

private:
    SystemColor tint_;
};

// Makes a one-point separator line. Its colour is resolved from the parent's scheme when the line
// is made, unlike the painted buttons here, which look it up on each paint.
QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(1);
    line->setContentsMargins(0, 1, 0, 1);
    // A plain QFrame line is drawn in the palette's WindowText colour, so that is the role to
    // change.
    QPalette p = line->palette();
    p.setColor(QPalette::WindowText, systemColor(SystemColor::separator, colorSchemeOf(parent)));
    line->setPalette(p);
    return line;
}

// Empties a layout, deleting its widgets and nested layouts.
void clearLayout(QLayout* layout)
{
    // takeAt hands over ownership of the item and returns null once the layout is empty, which
    // ends the loop. Index 0 is right each time, as the remaining items move up.
    while (QLayoutItem* item = layout->takeAt(0)) {
        // Deletion is put off until control is back in the event loop. A rebuild may be set off by
        // a click on one of these very widgets, whose handler must be able to return first.
        if (QWidget* widget = item->widget()) widget->deleteLater();
        // A nested layout has to be emptied before it is deleted, since deleting a layout leaves
        // its widgets alive under their parent. A widget's own inner layout isn't reached here; it
        // goes with the widget.
        if (QLayout* child = item->layout()) clearLayout(child);
        // For a nested layout the item is the layout object itself, so this deletes it as well.
        delete item;
    }
}

// A mini switch with its label at 10 points, in a row.
struct SwitchRow {
    // The row is what callers place in a layout, show or give a tooltip. The toggle is what they
    // connect and keep up to date. The row owns the toggle and its label, so deleting it ends
    // both.
    QWidget* row;
    SettingsSwitch* toggle;
};
SwitchRow switchRow(const QString& label, SystemColor tint, QWidget* parent, const char* name)
{
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    // The switch takes a finished colour, so the tint is resolved here against the parent's
    // scheme.
    auto* toggle = new SettingsSwitch(systemColor(tint, colorSchemeOf(parent)), SettingsSwitch::Size::mini, row);
    toggle->setObjectName(QString::fromLatin1(name));
    // The switch gets the label as its text too, because the visible label is a separate widget
    // and Qt names a button by the button's own text.
    toggle->setText(label);
    line->addWidget(toggle);
    auto* text = new DevLabel(label, systemFont(10), SystemColor::label, row);
    text->setWordWrap(true);
    // The label takes all the width the switch leaves, and wraps within it when the text is long.
    line->addWidget(text, 1);
    return {row, toggle};
}

// The kit's slider over 0…max in whole steps, in an accent colour, bound to `binding`.
ModernSlider* miniSlider(int maximum, SystemColor accent, QWidget* parent, const char* name,
                         ModernSlider::Binding binding)
{
    // The binding is a getter and a setter over a double, so the value lives with the caller.
    // Anything that shows the number, such as a label beside the slider, has to be refreshed by
    // the caller, from the setter or from a change signal.
    auto* slider = new ModernSlider(std::move(binding), 0, maximum, 1, accent, parent);
    slider->setObjectName(QString::fromLatin1(name));
    return slider;
}

// A pink or orange capsule badge ("ACTIVE", "SAMPLE DATA") at 8 points, bold, white.
class CapsuleBadge final : public QLabel {
public:
    CapsuleBadge(const QString& text, SystemColor fill, QWidget* parent) : QLabel(text, parent), fill_(fill)
    {
        setFont(systemFont(8, FontWeight::bold));
        // The margins are part of QLabel's size hint, so the capsule that paintEvent fills reaches
        // 6 points past the text at the sides and 2 above and below.
        setContentsMargins(6, 2, 6, 2);
        QPalette p = palette();
        p.setColor(QPalette::WindowText, Qt::white);
        setPalette(p);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        {
            // This painter lives in a block of its own so that it is finished before
            // QLabel::paintEvent opens another one; a widget can have just one active painter at a
            // time. The order also puts the text on top of the capsule.
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.fillPath(continuousRoundedRect(rect(), 4), systemColor(fill_, colorSchemeOf(this)));
        }
        QLabel::paintEvent(event);
    }

private:
    SystemColor fill_;
};

// Keeps an observation of the defaults as long as its parent lives.
class ObserverHolder final : public QObject {
public:
    using QObject::QObject;
    platform::ObserverToken token;
};

// Puts widgets side by side in a new row without margins. The row becomes their parent whatever
// they were created with, so callers may pass widgets that have no parent yet. With `stretch` the
// spare width collects at the right end; without it the widgets share that width.
QWidget* hbox(QWidget* parent, int spacing, std::initializer_list<QWidget*> widgets, bool stretch = false)
{
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(spacing);
    for (QWidget* widget : widgets) {
        widget->setParent(row);
        // A label gives way by wrapping, so a long one never pushes the row past the card.
        if (auto* label = qobject_cast<QLabel*>(widget)) label->setWordWrap(true);
        // The order of the list is the layout index. Callers that set a stretch on index 1
        // afterwards mean the second widget of the list.
        line->addWidget(widget);
    }
    if (stretch) line->addStretch(1);
    return row;
}

// A colour swatch: Auto is an outline circle, a colour a filled one; the chosen one wears a white ring.
class ColorSwatch final : public QAbstractButton {
public:
    // An empty optional stands for Auto.
    ColorSwatch(std::optional<AlertColor> color, QWidget* parent) : QAbstractButton(parent), color_(color)
    {
        setFocusPolicy(Qt::NoFocus);
        // The checked state only decides whether the ring is drawn. Nothing here makes swatches
        // exclusive; the click handler that owns the group has to do that.
        setCheckable(true);
        // Room for a 16-point circle with 1 point around it for the ring.
        setFixedSize(18, 18);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ColorScheme scheme = colorSchemeOf(this);
        const QRectF swatch(1, 1, 16, 16);
        if (!color_) {
            painter.setPen(QPen(withOpacity(systemColor(SystemColor::secondaryLabel, scheme), 0.6), 1.5));
            painter.setBrush(Qt::NoBrush);
            // Insetting by half of the 1.5-point pen puts the outline's outer edge exactly on the
            // 16-point circle, so Auto looks as large as the filled swatches.
            painter.drawEllipse(swatch.adjusted(0.75, 0.75, -0.75, -0.75));
        } else {
            const QColor color = systemColor(alertSystemColor(*color_), scheme);
            painter.setPen(Qt::NoPen);
            painter.setBrush(standardGradient(color, swatch.topLeft(), swatch.bottomLeft()));
            painter.drawEllipse(swatch);
        }
        if (isChecked()) {
            painter.setPen(QPen(Qt::white, 1.5));
            painter.setBrush(Qt::NoBrush);
            // The inset is again half the pen, so the ring covers the outermost 1.5 points of the
            // widget. The circle starts 1 point in, which makes the ring overlap its rim by half a
            // point and leaves no gap between them.
            painter.drawEllipse(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75));
        }
    }

private:
    std::optional<AlertColor> color_;
};

// Made without a parent: the caller must pass it on to hbox, which adopts it.
DevLabel* rowLabel(const QString& text)
{
    return new DevLabel(text, systemFont(10), SystemColor::secondaryLabel);
}

// The controls of the arbitrary device test: device, type, colour, level, position and glow. They read and write the
// tests' view state, so a rebuild for a new device list keeps every choice.
QWidget* arbitraryDeviceTestControls(DeveloperTests& tests, const std::vector<BluetoothDevice>& devices,
                                     QWidget* parent)
{
    // All controls sit in this one widget, which is also the context of their connections. When
    // the device list changes, the old box is thrown away with its handlers and a new one is
    // filled from `tests`.
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("arbitraryDeviceTestControls"));
    auto* rows = new QVBoxLayout(box);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);

    // Every device, not only the rows' first six.
    auto* picker = new PopUpButton(PopUpButton::Style::bordered, ControlSize::small, box);
    picker->setObjectName(QStringLiteral("testDevicePicker"));
    // The name is shown and the id is the data, so two devices with the same name stay distinct
    // choices.
    for (const BluetoothDevice& device : devices)
        picker->addItem(device.name, device.id);
    // Selects by id and not by position, as a device may have moved in the new list. An id that
    // isn't in the list would leave no match, which is why the caller syncs the selection before
    // building these controls.
    picker->setCurrentIndex(picker->findData(tests.customDeviceTestID));
    QObject::connect(picker, &PopUpButton::activated, box,
                     [picker, &tests](int) { tests.customDeviceTestID = picker->currentData().toString(); });
    rows->addWidget(hbox(
        box, 4, {rowLabel(localized(QStringLiteral("Device:"), "Developer device test: the device")), picker}, true));

    auto* type = new PopUpButton(PopUpButton::Style::bordered, ControlSize::small, box);
    type->setObjectName(QStringLiteral("testDeviceType"));
    type->addItem(localized(QStringLiteral("Low Battery"), "Developer device test: a low-battery alert"),
                  QStringLiteral("lowBattery"));
    type->addItem(localized(QStringLiteral("Charged"), "Developer device test: a charged alert"),
                  QStringLiteral("charged"));
    // The handler below goes by index and not by the items' data, so the order of the two entries
    // is fixed: 0 is low battery, 1 is charged. Reordering the items means changing both places.
    type->setCurrentIndex(tests.customDeviceTestType == AlertType::lowBattery ? 0 : 1);
    QObject::connect(type, &PopUpButton::activated, box, [&tests](int index) {
        tests.customDeviceTestType = index == 0 ? AlertType::lowBattery : AlertType::charged;
    });
    rows->addWidget(hbox(
        box, 6, {rowLabel(localized(QStringLiteral("Type:"), "Developer device test: the alert type")), type}, true));

    // Four swatches, Auto first; no yellow.
    auto* swatches = new QWidget(box);
    auto* swatchLine = new QHBoxLayout(swatches);
    swatchLine->setContentsMargins(0, 0, 0, 0);
    swatchLine->setSpacing(4);
    // The second member serves as tooltip and as the end of the object name, giving names such as
    // "swatchAuto" and "swatchRed".
    const std::pair<std::optional<AlertColor>, const char*> colors[] = {
        {std::nullopt, "Auto"}, {AlertColor::red, "Red"}, {AlertColor::orange, "Orange"}, {AlertColor::green, "Green"}};
    std::vector<ColorSwatch*> all;
    for (const auto& [color, tip] : colors) {
        auto* swatch = new ColorSwatch(color, swatches);
        swatch->setObjectName(QStringLiteral("swatch") + QString::fromLatin1(tip));
        swatch->setToolTip(QString::fromLatin1(tip));
        // Both sides are optionals: Auto is checked when no colour is set, and a colour when it
        // equals the chosen one.
        swatch->setChecked(tests.customDeviceTestColor == color);
        all.push_back(swatch);
        swatchLine->addWidget(swatch);
    }
    // Connected in a second loop because each handler keeps its own copy of `all`. Captured while
    // the list was still being filled, the copy would lack the swatches added later.
    for (std::size_t i = 0; i < all.size(); ++i) {
        QObject::connect(all[i], &QAbstractButton::clicked, box, [&tests, all, i, color = colors[i].first] {
            tests.customDeviceTestColor = color;
            // Sets the whole group explicitly, which makes the choice exclusive. It also covers a
            // click on the swatch already chosen: the button has unchecked itself by then, and
            // this checks it again.
            for (std::size_t j = 0; j < all.size(); ++j)
                all[j]->setChecked(j == i);
        });
    }
    rows->addWidget(hbox(
        box, 6, {rowLabel(localized(QStringLiteral("Color:"), "Developer device test: the colour")), swatches}, true));

    auto* level = new DevLabel(QString(), systemFont(10), SystemColor::label);
    // Reads the level back from `tests`, so the same closure serves for the first text and for
    // each move of the slider. The level is a double and the cast drops any fraction to match the
    // %lld in the format.
    const auto showLevel = [level, &tests] {
        level->setText(formatLocalized(localized(QStringLiteral("Level: %lld%"), "Developer level test: its level"),
                                       {static_cast<long long>(tests.customDeviceTestLevel)}));
    };
    auto* slider = miniSlider(100, SystemColor::cyan, box, "testDeviceLevel",
                              {[&tests] { return tests.customDeviceTestLevel; },
                               [&tests, showLevel](double value) {
                                   // The level is stored before the label is refreshed, since
                                   // showLevel reads the stored value.
                                   tests.customDeviceTestLevel = value;
                                   showLevel();
                               }});
    // The label was created empty, and the setter runs only when the slider changes.
    showLevel();
    auto* levelRow = hbox(box, 4, {level, slider});
    // hbox builds its rows on a QHBoxLayout, so the cast holds. Index 1 is the slider, which takes
    // the width the label leaves.
    static_cast<QHBoxLayout*>(levelRow->layout())->setStretch(1, 1);
    rows->addWidget(levelRow);

    auto* position = new PopUpButton(PopUpButton::Style::bordered, ControlSize::small, box);
    position->setObjectName(QStringLiteral("testDevicePosition"));
    position->addItem(displayName(AlertPosition::top), QStringLiteral("top"));
    position->addItem(displayName(AlertPosition::center), QStringLiteral("center"));
    // As with the alert type, the handler goes by index: 0 is the top and 1 the centre.
    position->setCurrentIndex(tests.customDeviceTestPosition == AlertPosition::top ? 0 : 1);
    QObject::connect(position, &PopUpButton::activated, box, [&tests](int index) {
        tests.customDeviceTestPosition = index == 0 ? AlertPosition::top : AlertPosition::center;
    });
    const SwitchRow glow = switchRow(localized(QStringLiteral("Glow"), "Developer device test: the screen glow"),
                                     SystemColor::cyan, box, "testDeviceGlow");
    // The stored choice is put in before the handler is connected, so restoring it does not count
    // as a change by the user.
    glow.toggle->setCheckedSilently(tests.customDeviceTestShowGlow);
    QObject::connect(glow.toggle, &QAbstractButton::toggled, box,
                     [&tests](bool on) { tests.customDeviceTestShowGlow = on; });
    rows->addWidget(hbox(
        box, 6,
        {rowLabel(localized(QStringLiteral("Pos:"), "Developer device test: the toast position")), position, glow.row},
        true));
    return box;
}

} // namespace

namespace developertestingcards {

// The card has a fixed part and a live part. The preset tiles come from a static table and are
// made once, while the tiles for the user's own alerts are thrown away and made again whenever the
// AlertManager reports a change.
QWidget* makeBatteryAlertsCard(DeveloperTests& tests, QWidget* parent)
{
    auto* card = new DevSectionCard("bell.badge.fill"_sym, QStringLiteral("Battery Alerts"), SystemColor::orange,
                                    QStringLiteral("Test battery notifications with preset levels"), parent);
    card->setObjectName(QStringLiteral("batteryAlertsCard"));

    auto* presets = new QHBoxLayout;
    presets->setSpacing(4);
    for (const DeveloperTests::Preset& preset : DeveloperTests::presets()) {
        using Line = TestTile::Line;
        // The preset that has a tooltip is treated as the critical one. It gets the tooltip text
        // below and a stroke at full opacity in place of 0.5, so giving another preset a tooltip
        // in the table would mark it as critical too.
        const bool critical = preset.hasTooltip;
        auto* tile = new TestTile({{Line::Kind::symbol, QString::fromLatin1(preset.symbol), 10, FontWeight::bold},
                                   {Line::Kind::text, presetTitle(preset.level), 7}},
                                  preset.color, 0.2, critical ? 1.0 : 0.5, 1, card);
        tile->setObjectName(QStringLiteral("preset%1").arg(preset.level));
        if (critical)
            tile->setToolTip(localized(
                QStringLiteral("Tests critical notification (3%) with Screen Glow and Centered Toast effects"),
                "Tooltip of the developer section's critical preset"));
        // The level is copied out so that the handler doesn't depend on the loop's reference to
        // the table entry.
        const std::int64_t level = preset.level;
        QObject::connect(tile, &QAbstractButton::clicked, card, [&tests, level] { tests.firePresetTest(level); });
        presets->addWidget(tile);
    }
    card->contentLayout()->addLayout(presets);

    // The custom alerts follow the alert list.
    auto* custom = new QVBoxLayout;
    // The custom tiles get a layout of their own, so that rebuild can empty it without touching
    // the presets above.
    custom->setSpacing(6);
    card->contentLayout()->addLayout(custom);
    AlertManager& alerts = tests.env().alerts;
    // The layout and the card are captured as pointers by value, because this closure goes on
    // being called after the function has returned.
    const auto rebuild = [&tests, &alerts, custom, card] {
        clearLayout(custom);
        const std::vector<BatteryAlert>& all = alerts.batteryAlerts();
        // Comes after the clearing, so when the last alert to be shown is removed, its old heading
        // and tiles disappear too.
        if (!DeveloperTests::showsCustomAlertHeading(all)) return;
        auto* heading = new DevLabel(localized(QStringLiteral("Test Your Custom Alerts"),
                                               "Heading of the developer section's custom alert tests"),
                                     systemFont(10), SystemColor::blue, card);
        heading->setObjectName(QStringLiteral("customAlertsHeading"));
        custom->addWidget(heading);
        auto* grid = new QGridLayout;
        grid->setVerticalSpacing(3);
        int index = 0;
        for (const BatteryAlert& alert : DeveloperTests::customAlertTestAlerts(all)) {
            using Line = TestTile::Line;
            const QString percent =
                formatLocalized(localized(QStringLiteral("%lld%"), "Developer custom alert test: its percentage"),
                                {static_cast<long long>(alert.percentage)});
            const QString kind = alert.type == AlertType::lowBattery
                                     ? localized(QStringLiteral("Low"), "Developer custom alert test: low battery")
                                     : localized(QStringLiteral("Charged"), "Developer custom alert test: charged");
            // Dot, percentage and kind from top to bottom. Dot, fill and stroke all take the
            // alert's own colour.
            auto* tile = new TestTile(
                {{Line::Kind::dot, QString(), 8}, {Line::Kind::text, percent, 7}, {Line::Kind::text, kind, 6}},
                alertSystemColor(alert.color), 0.15, 0.3, 0.5, card);
            tile->setObjectName(QStringLiteral("customAlertTest"));
            // The alert is captured by value: `alert` refers into the manager's list, which may be
            // replaced while the tile exists. A click tests the alert as it was when the tile was
            // made.
            QObject::connect(tile, &QAbstractButton::clicked, card, [&tests, alert] { tests.testCustomAlert(alert); });
            // Fills two columns row by row: index 0 and 1 form the first row, and index 2 starts
            // the second at the left.
            grid->addWidget(tile, index / 2, index % 2);
            ++index;
        }
        // Equal stretch keeps both columns the same width, whatever their texts.
        grid->setColumnStretch(0, 1);
        grid->setColumnStretch(1, 1);
        custom->addLayout(grid);
    };
    // The signal reports later changes only, so the present alerts are shown by a direct call.
    rebuild();
    QObject::connect(&alerts, &AlertManager::batteryAlertsChanged, card, rebuild);
    return card;
}

// The device rows and the arbitrary test are rebuilt as a whole whenever the device list changes.
// The GATT button is added outside the rebuilt layout and stays as it is, also when no device is
// found.
QWidget* makeDeviceNotificationsCard(DeveloperTests& tests, QWidget* parent)
{
    auto* card = new DevSectionCard("ipad.and.iphone"_sym, QStringLiteral("Device Notifications"), SystemColor::cyan,
                                    QStringLiteral("Fire overlays for any detected Bluetooth device"), parent);
    card->setObjectName(QStringLiteral("deviceNotificationsCard"));
    auto* list = new QVBoxLayout;
    list->setSpacing(3);
    card->contentLayout()->addLayout(list);
    BluetoothDeviceService& service = tests.env().dropdown.bluetooth;
    const auto rebuild = [&tests, &service, list, card] {
        clearLayout(list);
        const std::vector<BluetoothDevice>& devices = service.devices();
        // Has to run before the controls are built, because the device picker selects its entry by
        // the id kept in `tests`. It is called for an empty list as well, ahead of the early
        // return.
        tests.syncTestDeviceSelection(devices);
        if (devices.empty()) {
            auto* none = new DevLabel(
                localized(QStringLiteral("No devices detected"), "Developer device tests: the device list is empty"),
                systemFont(9), SystemColor::secondaryLabel, card);
            none->setObjectName(QStringLiteral("noDevices"));
            none->setContentsMargins(0, 2, 0, 2);
            list->addWidget(none);
            // Without devices the message replaces everything else in this layout: the rows, the
            // divider, the picker controls and their fire button.
            return;
        }
        // The rows are capped at kDeviceTestRows to keep the card short. Devices past the cap can
        // still be tested through the picker below, which is given the full list.
        const std::size_t rows = std::min(devices.size(), DeveloperTests::kDeviceTestRows);
        for (std::size_t i = 0; i < rows; ++i) {
            const BluetoothDevice& device = devices[i];
            auto* row = new QWidget(card);
            row->setObjectName(QStringLiteral("deviceTestRow"));
            // The rows share one object name, so the id is attached as a property to tell them
            // apart.
            row->setProperty("deviceID", device.id);
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(0, 0, 0, 0);
            line->setSpacing(4);
            // Lets the device kind choose among its candidate symbols by asking which ones the
            // provider can draw.
            const auto available = [](const QString& name) {
                return SymbolProvider::shared().isAvailable(SymbolName::fromString(name));
            };
            const SymbolName symbol =
                SymbolName::fromString(DeviceKind::resolveSymbolName(device.kind.symbolCandidates(), available));
            // A frame 14 points wide for each symbol, however wide its drawing, makes the device
            // names start at the same position in all rows.
            line->addWidget(new DevSymbolView(
                symbol, 10, FontWeight::regular, SystemColor::secondaryLabel,
                QSize(14, DevSymbolView::naturalFrame(symbol, 10, FontWeight::regular).height()), row));
            auto* name = new DevLabel(device.name, systemFont(9), SystemColor::label, row);
            name->setMinimumWidth(10);
            // Ignored takes the name's natural width out of the layout's reckoning. A long name
            // then gives way to the two buttons instead of pushing them out of the card, down to
            // the minimum of 10.
            name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            line->addWidget(name, 1);
            auto* low = new MiniButton(localized(QStringLiteral("Low"), "Developer device test: a low-battery toast"),
                                       SystemColor::orange, row);
            low->setObjectName(QStringLiteral("lowTest"));
            auto* full = new MiniButton(localized(QStringLiteral("Full"), "Developer device test: a charged toast"),
                                        SystemColor::green, row);
            full->setObjectName(QStringLiteral("fullTest"));
            // The capture copies the device, as the reference points into the service's list. The
            // button keeps working on the device as it was at the last rebuild.
            QObject::connect(low, &QAbstractButton::clicked, row,
                             [&tests, device] { tests.fireDeviceTestAlert(device, AlertType::lowBattery); });
            QObject::connect(full, &QAbstractButton::clicked, row,
                             [&tests, device] { tests.fireDeviceTestAlert(device, AlertType::charged); });
            line->addWidget(low);
            line->addWidget(full);
            list->addWidget(row);
        }
        list->addWidget(divider(card));
        auto* heading = new DevLabel(localized(QStringLiteral("Test Arbitrary Device Notification"),
                                               "Heading of the developer section's arbitrary device test"),
                                     systemFont(10), SystemColor::cyan, card);
        list->addWidget(heading);
        list->addWidget(arbitraryDeviceTestControls(tests, devices, card));
        // Unlike the rows' buttons, this one asks the service for its devices at the moment of the
        // click. The rest of the test (the chosen id, level, colour and so on) is already in
        // `tests`, written there by the controls.
        auto* fire = new DevActionButton(
            "play.circle.fill"_sym, QStringLiteral("Test Device Notification"), SystemColor::cyan, true,
            [&tests, &service] { tests.fireArbitraryDeviceTest(service.devices()); }, card);
        fire->setObjectName(QStringLiteral("arbitraryDeviceTest"));
        fire->setToolTip(
            localized(QStringLiteral(
                          "Fires the overlay for the selected device at the chosen level with the current alert delay"),
                      "Tooltip of the developer section's arbitrary device test"));
        list->addWidget(fire);
    };
    rebuild();
    // The card is the context, so rebuild is no longer called once the card, and with it the
    // layout it fills, is gone.
    QObject::connect(&service, &BluetoothDeviceService::devicesChanged, card, rebuild);

    card->contentLayout()->addWidget(divider(card));
    // May be null, so the pointer is checked on the click. The button is shown either way and then
    // writes a line to the log.
    GATTDiagnostic* gatt = tests.env().gattDiagnostic;
    LogManager* log = &tests.env().dropdown.log;
    auto* diagnostic = new DevActionButton(
        "iphone"_sym, QStringLiteral("GATT iPhone Battery Diagnostic"), SystemColor::cyan, true,
        [gatt, log] {
            if (!gatt) {
                log->log(QStringLiteral("⚠️ GATT Diagnostic: not available in this build"));
                return;
            }
            gatt->run();
        },
        card);
    diagnostic->setObjectName(QStringLiteral("gattDiagnostic"));
    diagnostic->setToolTip(localized(QStringLiteral("Scan for iPhone/iPad, connect via GATT, check if Battery Service "
                                                    "(0x180F) is exposed. Results in logs."),
                                     "Tooltip of the developer section's GATT diagnostic"));
    card->contentLayout()->addWidget(diagnostic);
    return card;
}

// This card is a class of its own and needs just the Bluetooth service and the pins from the
// environment.
QWidget* makeMockDevicesCard(DeveloperTests& tests, QWidget* parent)
{
    return new DevMockDevicesCard(tests.env().dropdown.bluetooth, tests.env().pins, parent);
}

QWidget* makeBatteryLevelCard(DeveloperTests& tests, QWidget* parent)
{
    auto* card = new DevSectionCard("battery.50"_sym, QStringLiteral("Battery Level & State"), SystemColor::purple,
                                    QStringLiteral("Preview a notification for any level and charging state"), parent);
    card->setObjectName(QStringLiteral("batteryLevelCard"));
    // A reference to state held by `tests`, not a copy. The level and the charging choice
    // therefore outlast this card, and a card built later starts from them.
    DeveloperTests::LevelTest& state = tests.levelTest();
    auto* label = new DevLabel(QString(), systemFont(10), SystemColor::label, card);
    label->setObjectName(QStringLiteral("levelLabel"));
    // Used for the initial text and again from the slider's setter. The cast drops the fraction of
    // the stored double.
    const auto showLevel = [label, &state] {
        label->setText(formatLocalized(localized(QStringLiteral("Level: %lld%"), "Developer level test: its level"),
                                       {static_cast<long long>(state.level)}));
    };
    auto* slider = miniSlider(100, SystemColor::purple, card, "levelSlider",
                              {[&state] { return state.level; },
                               [&state, showLevel](double value) {
                                   // Stored first, because showLevel reads the state and not the
                                   // argument.
                                   state.level = value;
                                   showLevel();
                               }});
    showLevel();
    auto* row = hbox(card, 4, {label, slider});
    static_cast<QHBoxLayout*>(row->layout())->setStretch(1, 1);
    card->contentLayout()->addWidget(row);
    const SwitchRow charging =
        switchRow(localized(QStringLiteral("Simulate Charging"), "Developer level test: whether the preview charges"),
                  SystemColor::yellow, card, "simulateCharging");
    charging.toggle->setCheckedSilently(state.isCharging);
    QObject::connect(charging.toggle, &QAbstractButton::toggled, card, [&state](bool on) { state.isCharging = on; });
    card->contentLayout()->addWidget(charging.row);
    // The button passes no values: the slider and the switch have written theirs to the level
    // test's state as they were changed.
    auto* fire = new DevActionButton(
        "play.circle.fill"_sym, QStringLiteral("Test Custom Notification"), SystemColor::purple, true,
        [&tests] { tests.fireCustomLevelTest(); }, card);
    fire->setObjectName(QStringLiteral("testCustomNotification"));
    card->contentLayout()->addWidget(fire);
    return card;
}

// The switches and the slider write to the BatteryService and don't touch each other. What the
// card shows comes back the other way, through the model's change signals and the follow closure
// at the end. The card therefore also keeps up with changes made elsewhere.
QWidget* makeContentCreationCard(DeveloperTests& tests, QWidget* parent)
{
    auto* card = new DevSectionCard("film.fill"_sym, QStringLiteral("Content Creation Mode"), SystemColor::purple,
                                    QStringLiteral("Fake menu bar icon state for screenshots/videos"), parent);
    card->setObjectName(QStringLiteral("contentCreationCard"));
    BatteryService& battery = tests.env().dropdown.battery;
    ChargingService& charging = tests.env().dropdown.charging;
    auto* badge = new CapsuleBadge(localized(QStringLiteral("ACTIVE"), "Developer badge: a fake battery state is on"),
                                   SystemColor::pink, card);
    badge->setObjectName(QStringLiteral("activeBadge"));
    card->setTrailing(badge);
    QVBoxLayout* rows = card->contentLayout();

    const SwitchRow fake = switchRow(
        localized(QStringLiteral("Enable Fake Battery Display"), "Developer switch: the fake battery display"),
        SystemColor::pink, card, "fakeBatteryDisplay");
    // Only the model is set here. The badge and the editor appear when its signal reaches follow.
    QObject::connect(fake.toggle, &QAbstractButton::toggled, card,
                     [&battery](bool on) { battery.setFakeBatteryEnabled(on); });
    rows->addWidget(fake.row);
    const SwitchRow desktop = switchRow(
        localized(QStringLiteral("Simulate Desktop Mac (no battery)"), "Developer switch: treat this Mac as a desktop"),
        SystemColor::teal, card, "simulateDesktop");
    desktop.row->setToolTip(localized(
        QStringLiteral("Pretends this Mac has no internal battery: shows the 'No built-in battery' ribbon header, "
                       "hides the Battery Info section and Battery Settings row, and switches the menu bar icon to "
                       "the static logo."),
        "Tooltip of the developer section's desktop-Mac simulation"));
    QObject::connect(desktop.toggle, &QAbstractButton::toggled, card,
                     [&battery](bool on) { battery.setSimulateNoBattery(on); });
    rows->addWidget(desktop.row);

    // What's New as a user of an older version would get it.
    auto* versions = new PopUpButton(PopUpButton::Style::bordered, ControlSize::small, card);
    versions->setObjectName(QStringLiteral("whatsNewFrom"));
    versions->setFixedWidth(80);
    // The callback may be unset, and calling an empty function would throw; the list is then
    // empty.
    QStringList all = tests.env().actions.whatsNewVersions ? tests.env().actions.whatsNewVersions() : QStringList();
    // Makes sure the version now chosen is in the list, so that the lookup below finds it. With no
    // versions supplied, the picker has this single entry.
    if (!all.contains(tests.whatsNewPreviewFrom)) all << tests.whatsNewPreviewFrom;
    for (const QString& version : all)
        versions->addItem(version, version);
    versions->setCurrentIndex(versions->findData(tests.whatsNewPreviewFrom));
    rows->addWidget(hbox(card, 6,
                         {new DevLabel(localized(QStringLiteral("What's New as if upgrading from"),
                                                 "Developer What's New preview: the version picker's label"),
                                       systemFont(10), SystemColor::secondaryLabel),
                          versions},
                         true));
    // Created without a title, as the title names the chosen version and is set by titlePreview.
    auto* preview = new DevActionButton(
        "sparkles.rectangle.stack"_sym, QString(), SystemColor::purple, false, [&tests] { tests.previewWhatsNew(); },
        card);
    preview->setObjectName(QStringLiteral("previewWhatsNew"));
    preview->setToolTip(localized(
        QStringLiteral("Opens the exact What's New sheet a user last on the selected version gets after updating: "
                       "several unseen versions are merged into one sheet, the newest first. Picking the current "
                       "version shows nothing, like a real up-to-date user. Never marks anything as seen."),
        "Tooltip of the developer section's What's New preview"));
    const auto titlePreview = [preview, &tests] {
        preview->setText(QStringLiteral("Preview What's New popup (from %1)").arg(tests.whatsNewPreviewFrom));
    };
    titlePreview();
    QObject::connect(versions, &PopUpButton::activated, card, [versions, &tests, titlePreview](int) {
        // The new version is stored before the title is made from it.
        tests.whatsNewPreviewFrom = versions->currentData().toString();
        titlePreview();
    });
    rows->addWidget(preview);

    // Also without a title at first: it quotes the current charge limit, which follow fills in and
    // renews when the limit changes.
    auto* atLimit = new DevActionButton(
        "leaf.fill"_sym, QString(), SystemColor::green, true, [&tests] { tests.simulateAtChargeLimit(); }, card);
    atLimit->setObjectName(QStringLiteral("simulateAtChargeLimit"));
    atLimit->setToolTip(localized(
        QStringLiteral("Sets the fake battery to your charge limit while 'charging' so the protected battery-limit UI "
                       "shows in the header. Turn on charge management to also show the footer row."),
        "Tooltip of the developer section's charge-limit simulation"));
    rows->addWidget(atLimit);
    // One row of the table of plain tool buttons, which differ in nothing but this data. A new
    // tool needs a new row and a DeveloperTests method without arguments.
    struct Tool {
        const char* symbol;
        const char* title;
        SystemColor tint;
        const char* name;
        // A pointer to a member function, called on `tests` when the button is clicked.
        void (DeveloperTests::*action)();
        QString tooltip;
    };
    const Tool tools[] = {
        {"key.fill", "Reset Low Power helper nudge", SystemColor::yellow, "resetNudge",
         &DeveloperTests::resetLowPowerHelperNudge,
         localized(QStringLiteral("Forgets that the 'Want to save some time with Ambrel?' popup was shown, so it "
                                  "appears again after the next password-based Low Power Mode toggle."),
                   "Tooltip of a developer content tool")},
        {"lock.rotation", "Forget cached admin password (LPM)", SystemColor::yellow, "forgetAdminPassword",
         &DeveloperTests::forgetCachedAdminPassword,
         localized(QStringLiteral("Drops the admin credential macOS caches for 5 minutes after a password prompt, so "
                                  "the next Low Power Mode toggle without the helper prompts again immediately."),
                   "Tooltip of a developer content tool")},
        {"trash.fill", "Uninstall helper (test LPM nudge)", SystemColor::orange, "uninstallHelper",
         &DeveloperTests::uninstallHelperForNudgeTest,
         localized(QStringLiteral("Unregisters the charging helper daemon and clears the Low Power Mode opt-in, so the "
                                  "helper reads as 'not installed' and the popup flow can be tested end to end."),
                   "Tooltip of a developer content tool")},
        {"applewatch", "Apple Watch probe (writes to log)", SystemColor::cyan, "probeWatch",
         &DeveloperTests::probeAppleWatch,
         localized(
             QStringLiteral("Asks every reachable iPhone for its paired Apple Watch and tries every known "
                            "registry key, logging each result with timings ('Watch relay probe:' lines). Works "
                            "with the Show Apple Watch toggle off. Takes up to a minute; export logs afterwards."),
             "Tooltip of a developer content tool")},
    };
    for (const Tool& tool : tools) {
        // The action is copied into the closure because the table is a local array and is gone by
        // the time of a click.
        auto* button = new DevActionButton(
            SymbolName::fromString(QString::fromLatin1(tool.symbol)), QString::fromLatin1(tool.title), tool.tint, false,
            [&tests, action = tool.action] { (tests.*action)(); }, card);
        button->setObjectName(QString::fromLatin1(tool.name));
        button->setToolTip(tool.tooltip);
        rows->addWidget(button);
    }

    // The fake battery's editor, while the display is on.
    auto* editor = new QWidget(card);
    editor->setObjectName(QStringLiteral("fakeBatteryEditor"));
    auto* stack = new QVBoxLayout(editor);
    // The left margin indents the editor, which marks it as belonging to the fake display switch.
    stack->setContentsMargins(8, 0, 0, 0);
    stack->setSpacing(6);
    auto* level = new DevLabel(QString(), systemFont(10), SystemColor::label, editor);
    level->setObjectName(QStringLiteral("fakeLevelLabel"));
    // The slider reads and writes the model directly. The setter doesn't refresh the label, as it
    // does in the level card, because the model's percent signal does so through follow. The model
    // counts in whole percent, hence the casts both ways.
    auto* levelSlider =
        miniSlider(100, SystemColor::pink, editor, "fakeLevelSlider",
                   {[&battery] { return static_cast<double>(battery.fakeBatteryPercent()); },
                    [&battery](double value) { battery.setFakeBatteryPercent(static_cast<std::int64_t>(value)); }});
    auto* levelRow = hbox(editor, 4, {level, levelSlider});
    static_cast<QHBoxLayout*>(levelRow->layout())->setStretch(1, 1);
    stack->addWidget(levelRow);
    const SwitchRow fakeCharging =
        switchRow(localized(QStringLiteral("Charging"), "Developer switch: the fake battery charges"),
                  SystemColor::green, editor, "fakeCharging");
    QObject::connect(fakeCharging.toggle, &QAbstractButton::toggled, editor,
                     [&battery](bool on) { battery.setFakeIsCharging(on); });
    stack->addWidget(fakeCharging.row);
    const SwitchRow fakeLowPower =
        switchRow(localized(QStringLiteral("Low Power Mode"), "Developer switch: the fake battery's Low Power Mode"),
                  SystemColor::yellow, editor, "fakeLowPower");
    QObject::connect(fakeLowPower.toggle, &QAbstractButton::toggled, editor,
                     [&battery](bool on) { battery.setFakeIsLowPowerMode(on); });
    stack->addWidget(fakeLowPower.row);
    auto* reset = new DevActionButton(
        "arrow.clockwise.circle.fill"_sym, QStringLiteral("Reset to Real Battery"), SystemColor::gray, true,
        [&battery] { battery.resetFakeBatteryState(); }, editor);
    reset->setObjectName(QStringLiteral("resetToRealBattery"));
    stack->addWidget(reset);
    rows->addWidget(editor);

    // Everything above follows the battery model and the charge limit.
    const auto follow = [=, &battery, &charging] {
        // The silent setter is needed here. Turning the switch on sets the model, the model
        // signals, and follow sets the switch; an ordinary toggled signal at that point would call
        // the model again.
        fake.toggle->setCheckedSilently(battery.fakeBatteryEnabled());
        desktop.toggle->setCheckedSilently(battery.simulateNoBattery());
        // The badge stands for either kind of pretence, while the editor below depends on the fake
        // battery alone. Simulating a desktop Mac by itself shows the badge without the editor.
        badge->setVisible(battery.fakeBatteryEnabled() || battery.simulateNoBattery());
        atLimit->setText(QStringLiteral("Simulate at charge limit (%1%)").arg(charging.limitPercent()));
        editor->setVisible(battery.fakeBatteryEnabled());
        level->setText(formatLocalized(localized(QStringLiteral("Battery: %lld%"), "Developer fake battery level"),
                                       {static_cast<long long>(battery.fakeBatteryPercent())}));
        // No value is handed to the slider, since it gets its value through the binding's getter.
        // A repaint is requested instead.
        levelSlider->update();
        fakeCharging.toggle->setCheckedSilently(battery.fakeIsCharging());
        fakeLowPower.toggle->setCheckedSilently(battery.fakeIsLowPowerMode());
    };
    // Runs after all the widgets exist and before any signal can arrive. It sets the texts left
    // empty above and hides what doesn't apply.
    follow();
    // The braced list must have one common type, so just signals with the same signature can stand
    // in it. The percent signal is connected separately.
    for (auto signal : {&BatteryService::fakeBatteryEnabledChanged, &BatteryService::simulateNoBatteryChanged,
                        &BatteryService::fakeIsChargingChanged, &BatteryService::fakeIsLowPowerModeChanged})
        QObject::connect(&battery, signal, card, follow);
    QObject::connect(&battery, &BatteryService::fakeBatteryPercentChanged, card, follow);
    QObject::connect(&charging, &ChargingService::changed, card, follow);
    return card;
}

// Most controls here call a method of DeveloperTests. The sample feed's switch, badge and scenario
// row are redrawn by follow from what `tests` reports, and follow is driven by an observed
// defaults key and not by a Qt signal.
QWidget* makeWidgetsCard(DeveloperTests& tests, QWidget* parent)
{
    auto* card = new DevSectionCard("square.grid.2x2.fill"_sym, QStringLiteral("Widgets"), SystemColor::teal,
                                    QStringLiteral("Design playground, sample scenarios, reload diagnostics"), parent);
    card->setObjectName(QStringLiteral("widgetsCard"));
    auto* badge = new CapsuleBadge(localized(QStringLiteral("SAMPLE DATA"), "Developer badge: widgets show samples"),
                                   SystemColor::orange, card);
    badge->setObjectName(QStringLiteral("sampleBadge"));
    card->setTrailing(badge);
    QVBoxLayout* rows = card->contentLayout();

    auto* playground = new DevActionButton(
        "macwindow.badge.plus"_sym, QStringLiteral("Open Widget Playground"), SystemColor::teal, true,
        [&tests] { tests.openWidgetPlayground(); }, card);
    playground->setObjectName(QStringLiteral("openWidgetPlayground"));
    playground->setToolTip(localized(
        QStringLiteral("Opens a large resizable window with every widget at real desktop size, the sample scenarios, "
                       "the rendering modes and the widget diagnostics."),
        "Tooltip of the developer section's widget playground button"));
    rows->addWidget(playground);
    const SwitchRow feed = switchRow(localized(QStringLiteral("Feed sample data to placed widgets"),
                                               "Developer switch: the widgets show a sample household"),
                                     SystemColor::orange, card, "sampleFeed");
    feed.row->setToolTip(localized(
        QStringLiteral("The real widgets on this Mac show a sample household instead of live readings: for VMs "
                       "without devices and for screenshots. Pick the scenario below."),
        "Tooltip of the developer section's sample feed switch"));
    QObject::connect(feed.toggle, &QAbstractButton::toggled, card,
                     [&tests](bool on) { tests.setWidgetSampleFeed(on); });
    rows->addWidget(feed.row);

    auto* scenario = new PopUpButton(PopUpButton::Style::bordered, ControlSize::small, card);
    scenario->setObjectName(QStringLiteral("widgetScenario"));
    // The untranslated value goes in as item data; both the click handler and the lookup in follow
    // work with it, never with the title.
    for (const DeveloperTests::Choice& choice : DeveloperTests::widgetScenarios())
        scenario->addItem(scenarioTitle(QString::fromLatin1(choice.value)), QString::fromLatin1(choice.value));
    QObject::connect(scenario, &PopUpButton::activated, card,
                     [scenario, &tests](int) { tests.setWidgetScenario(scenario->currentData().toString()); });
    // The label and the picker share a row so that follow can hide them together while the feed is
    // off.
    auto* scenarioRow = hbox(card, 6,
                             {new DevLabel(localized(QStringLiteral("Scenario"), "Developer widget scenario picker"),
                                           systemFont(10), SystemColor::label),
                              scenario},
                             true);
    rows->addWidget(scenarioRow);

    auto* refresh = new DevActionButton(
        "arrow.clockwise"_sym, QStringLiteral("Refresh Placed Widgets Now"), SystemColor::teal, false,
        [&tests] { tests.refreshPlacedWidgets(); }, card);
    refresh->setObjectName(QStringLiteral("refreshWidgets"));
    rows->addWidget(refresh);

    auto* background = new PopUpButton(PopUpButton::Style::bordered, ControlSize::small, card);
    background->setObjectName(QStringLiteral("widgetBackground"));
    for (const DeveloperTests::Choice& choice : DeveloperTests::widgetBackgroundStyles())
        background->addItem(backgroundStyleTitle(QString::fromLatin1(choice.value)), QString::fromLatin1(choice.value));
    // A stored style that isn't in the list gives -1, which the lower bound turns into the first
    // entry, so the picker is never left blank.
    background->setCurrentIndex(std::max(0, background->findData(tests.widgetBackgroundStyleValue())));
    QObject::connect(background, &PopUpButton::activated, card, [background, &tests](int) {
        tests.setWidgetBackgroundStyle(background->currentData().toString());
    });
    // The label over the picker: side by side the longest style would not fit the card.
    auto* backgroundRow = new QWidget(card);
    auto* backgroundStack = new QVBoxLayout(backgroundRow);
    backgroundStack->setContentsMargins(0, 0, 0, 0);
    backgroundStack->setSpacing(3);
    backgroundStack->addWidget(
        new DevLabel(localized(QStringLiteral("Widget background (macOS 26)"), "Developer widget background picker"),
                     systemFont(10), SystemColor::label, backgroundRow));
    // The picker was created under the card and moves to this row, so that it belongs to the row
    // carrying the tooltip.
    background->setParent(backgroundRow);
    // The alignment keeps the picker at its natural width at the left; without it the layout would
    // stretch it across the card.
    backgroundStack->addWidget(background, 0, Qt::AlignLeft);
    backgroundRow->setToolTip(
        localized(QStringLiteral("Only affects macOS 26+; older systems always use the solid adaptive background."),
                  "Tooltip of the developer section's widget background picker"));
    rows->addWidget(backgroundRow);

    // Asks `tests` whether the feed is on and which scenario is chosen. It keeps no state of its
    // own, so repeated calls do no harm.
    const auto follow = [=, &tests] {
        const bool on = tests.isWidgetSampleFeedOn();
        feed.toggle->setCheckedSilently(on);
        badge->setVisible(on);
        scenarioRow->setVisible(on);
        scenario->setCurrentIndex(scenario->findData(tests.selectedWidgetScenario()));
    };
    follow();
    // The key follows the playground's changes too.
    auto* observer = new ObserverHolder(card);
    // The callback ignores the key and value it is given: follow reads the current state from
    // `tests`.
    observer->token = tests.env().dropdown.defaults.observe(
        QStringLiteral("widgetSampleScenarioOverride"), [follow](const QString&, const platform::Value&) { follow(); });
    return card;
}

// Nothing here mirrors a model: three buttons call their methods on `tests`, and the card needs no
// updating after it is built.
QWidget* makeOnboardingCard(DeveloperTests& tests, QWidget* parent)
{
    auto* card =
        new DevSectionCard("hand.wave.fill"_sym, QStringLiteral("Onboarding & Help"), SystemColor::blue, {}, parent);
    card->setObjectName(QStringLiteral("onboardingCard"));
    // This button and the next are made without a parent, because hbox adopts both below.
    auto* guide = new DevActionButton("info.circle.fill"_sym, QStringLiteral("Welcome Guide"), SystemColor::blue, false,
                                      [&tests] { tests.showWelcomeGuide(); });
    guide->setObjectName(QStringLiteral("welcomeGuide"));
    auto* reset = new DevActionButton("arrow.clockwise.circle.fill"_sym, QStringLiteral("Reset"), SystemColor::orange,
                                      false, [&tests] { tests.resetOnboarding(); });
    reset->setObjectName(QStringLiteral("resetOnboarding"));
    reset->setToolTip(
        localized(QStringLiteral("Resets the app to show the welcome onboarding flow again on next launch"),
                  "Tooltip of the developer section's onboarding reset"));
    // Without the trailing stretch the two buttons divide the full width between them.
    card->contentLayout()->addWidget(hbox(card, 4, {guide, reset}));
    auto* help = new DevActionButton(
        "menubar.arrow.up.rectangle"_sym, QStringLiteral("Menu Bar Help Card"), SystemColor::teal, false,
        [&tests] { tests.showMenuBarHelpCardForTest(); }, card);
    help->setObjectName(QStringLiteral("menuBarHelpCard"));
    help->setToolTip(
        localized(QStringLiteral("Shows the hidden-icon help card (bypasses visibility checks; celebrates after ~8s)"),
                  "Tooltip of the developer section's help card test"));
    card->contentLayout()->addWidget(help);
    return card;
}

} // namespace developertestingcards
