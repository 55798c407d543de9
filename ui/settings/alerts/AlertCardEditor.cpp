/*
 * Builds the controls of an expanded alert card and keeps them in step with the card's editing
 * copy. A control writes through one of the card's edit functions, and refresh() brings the copy's
 * values back to the widgets; a swatch or position button does not mark itself selected when
 * clicked. The constructor makes the controls and ends with refresh(); of these only the slider is
 * ever replaced, by placeSlider(). The card is held by reference, so it must outlive the editor
 * and already have its editing copy when the editor is made.
 */
#include "ui/settings/alerts/AlertCardEditor.h"

#include "foundation/Localized.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/ModernSlider.h"
#include "ui/kit/SettingsSwitch.h"
#include "ui/kit/ShapePath.h"
#include "ui/kit/SymbolProvider.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"
#include "ui/settings/alerts/AlertCardRules.h"
#include "ui/settings/alerts/AlertsPageServices.h"
#include "ui/settings/alerts/CompactSoundDropdown.h"
#include "ui/settings/alerts/ModernAlertCard.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

using namespace kit;
using namespace foundation;
using namespace battery;

namespace alertspage {

namespace {

constexpr double kSwatchDiameter = 24;
constexpr double kSwatchRingWidth = 2;
constexpr double kSwatchSelectedScale = 1.1;
// The ring reaches 1 pt past the circle, and the selected swatch grows by 10 %: room for both.
constexpr int kSwatchBox = 29;
// Each box is 29 - 24 = 5 pt wider than its circle, 2.5 pt a side, so a layout gap of 6 - 5 = 1
// leaves 6 pt between the edges of two unselected circles. The box must not grow past 30: the gap
// would turn negative, which Qt layouts read as "use the style's default spacing".
constexpr int kSwatchSpacing = 6 - (kSwatchBox - static_cast<int>(kSwatchDiameter));
constexpr QSize kPositionButtonSize(28, 20);
constexpr int kPositionSpacing = 4;
constexpr int kGroupSpacing = 16;
constexpr int kPercentageRowSpacing = 8;
constexpr int kColumnSpacing = 6;

QLabel* titleLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Plain text keeps Qt from reading a translated title as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(systemFont(13, FontWeight::medium));
    setTextSystemColor(label, SystemColor::secondaryLabel);
    return label;
}

// A column of the control row: its title above its control.
QVBoxLayout* controlColumn(const QString& title, QWidget* control, QWidget* parent)
{
    // Made without a parent: the layout gets its owner when the caller adds it to the control row.
    // Left alignment keeps the title and the control at their own widths instead of stretching
    // them across the column.
    auto* column = new QVBoxLayout;
    column->setSpacing(kColumnSpacing);
    column->addWidget(titleLabel(title, parent), 0, Qt::AlignLeft);
    column->addWidget(control, 0, Qt::AlignLeft);
    return column;
}

} // namespace

AlertColorSwatch::AlertColorSwatch(AlertColor color, QWidget* parent) : QAbstractButton(parent), color_(color)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(sizeHint());
    // The button has no text, only a painted circle, so assistive technology gets the colour's
    // name from here.
    setAccessibleName(displayName(color));
}

void AlertColorSwatch::setSelected(bool selected)
{
    // The selection is separate from Qt's own checked state and comes from refresh(), which sets
    // it on every swatch each time; the early return saves the repaint of those that did not
    // change.
    if (selected_ == selected) return;
    selected_ = selected;
    update();
}

QSize AlertColorSwatch::sizeHint() const
{
    return {kSwatchBox, kSwatchBox};
}

void AlertColorSwatch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    // With the origin in the middle, the scale below grows the circle evenly to all sides.
    // Selected, the circle and its ring measure 24 + 2 = 26 pt, times 1.1 makes 28.6 pt, which
    // just fits the 29 pt box.
    painter.translate(centre);
    if (selected_) painter.scale(kSwatchSelectedScale, kSwatchSelectedScale);
    const QRectF circle(-kSwatchDiameter / 2, -kSwatchDiameter / 2, kSwatchDiameter, kSwatchDiameter);
    const QColor colour = systemColor(alertSystemColor(color_), colorSchemeOf(this));
    painter.setPen(Qt::NoPen);
    painter.setBrush(standardGradient(colour, circle.topLeft(), circle.bottomLeft()));
    painter.drawEllipse(circle);
    if (selected_) {
        painter.setBrush(Qt::NoBrush);
        // The pen straddles the circle's edge, half inside and half outside, and the painter's
        // scale applies to it too, so the 2 pt ring is drawn 2.2 pt wide.
        painter.setPen(QPen(colour, kSwatchRingWidth));
        painter.drawEllipse(circle);
    }
}

AlertPositionButton::AlertPositionButton(AlertPosition position, QWidget* parent)
    : QAbstractButton(parent), position_(position)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(sizeHint());
    setAccessibleName(displayName(position));
}

void AlertPositionButton::setSelected(bool selected)
{
    if (selected_ == selected) return;
    selected_ = selected;
    update();
}

QSize AlertPositionButton::sizeHint() const
{
    return kPositionButtonSize;
}

void AlertPositionButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = colorSchemeOf(this);
    const QRectF tile(rect());
    painter.fillPath(continuousRoundedRect(tile, 6),
                     selected_ ? systemColor(SystemColor::controlAccent, scheme)
                               : withOpacity(systemColor(SystemColor::secondaryLabel, scheme), 0.1));
    const SymbolName symbol =
        position_ == AlertPosition::top ? "rectangle.topthird.inset.filled"_sym : "rectangle.center.inset.filled"_sym;
    const QColor tint = selected_ ? QColor(Qt::white) : systemColor(SystemColor::secondaryLabel, scheme);
    SymbolProvider::shared().paint(painter, tile, symbol, {12, FontWeight::medium, tint});
}

AlertCardEditor::AlertCardEditor(ModernAlertCard& card, const AlertsPageServices& services, QWidget* parent)
    : QWidget(parent), card_(card)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kGroupSpacing);

    // The percentage row.
    percentageRow_ = new QVBoxLayout;
    percentageRow_->setSpacing(kPercentageRowSpacing);
    auto* percentageTitle = new QHBoxLayout;
    percentageTitle->addWidget(
        titleLabel(localized(QStringLiteral("Battery Percentage"), "Alert editor control title"), this));
    percentageTitle->addStretch(1);
    percentageRow_->addLayout(percentageTitle);
    // slider_ is still null here, so this call only creates. The title line is already in the row,
    // which puts the slider below it.
    placeSlider();
    column->addLayout(percentageRow_);

    // The control row: five columns between flexible spacers.
    auto* controls = new QHBoxLayout;

    auto* swatchHolder = new QWidget(this);
    auto* swatchRow = new QHBoxLayout(swatchHolder);
    swatchRow->setContentsMargins(0, 0, 0, 0);
    swatchRow->setSpacing(kSwatchSpacing);
    // The colours are read once, from the stored alert's type, so the set of swatches stays as
    // built for the life of this editor. Each handler captures its colour by value, because the
    // loop variable is gone by the time a click arrives.
    for (const AlertColor colour : alertSwatches(card_.alert().type)) {
        auto* swatch = new AlertColorSwatch(colour, swatchHolder);
        swatch->setObjectName(QStringLiteral("swatch-") + rawValue(colour));
        connect(swatch, &QAbstractButton::clicked, this, [this, colour] { card_.editColor(colour); });
        swatchRow->addWidget(swatch, 0, Qt::AlignVCenter);
        swatches_[colour] = swatch;
    }
    controls->addLayout(
        controlColumn(localized(QStringLiteral("Color"), "Alert editor control title"), swatchHolder, this));
    controls->addStretch(1);

    auto* positionHolder = new QWidget(this);
    auto* positionRow = new QHBoxLayout(positionHolder);
    positionRow->setContentsMargins(0, 0, 0, 0);
    positionRow->setSpacing(kPositionSpacing);
    for (const AlertPosition position : allAlertPositions) {
        auto* button = new AlertPositionButton(position, positionHolder);
        button->setObjectName(QStringLiteral("position-") + rawValue(position));
        connect(button, &QAbstractButton::clicked, this, [this, position] { card_.editPosition(position); });
        positionRow->addWidget(button, 0, Qt::AlignVCenter);
        positions_[position] = button;
    }
    controls->addLayout(
        controlColumn(localized(QStringLiteral("Position"), "Alert editor control title"), positionHolder, this));
    controls->addStretch(1);

    // The picker previews what is chosen itself (unless "No Sound"); the callback has nothing to add, so a choice
    // plays once.
    soundPicker_ = new CompactSoundDropdown(
        CompactSoundDropdown::Binding{[this] { return card_.editingAlert().soundFilename; },
                                      [this](const QString& filename) { card_.editSound(filename); }},
        [](const AlertSound&) {}, services.soundRegistry, services.soundPlayer, this);
    soundPicker_->setObjectName(QStringLiteral("soundPicker"));
    controls->addLayout(
        controlColumn(localized(QStringLiteral("Sound"), "Alert editor control title"), soundPicker_, this));
    controls->addStretch(1);

    glowSwitch_ =
        new SettingsSwitch(systemColor(SystemColor::green, colorSchemeOf(this)), SettingsSwitch::Size::regular, this);
    glowSwitch_->setObjectName(QStringLiteral("glowSwitch"));
    glowSwitch_->setAccessibleName(localized(QStringLiteral("Border Glow"), "Alert editor control title"));
    // Qt emits clicked when the user operates the button, not when code calls setChecked().
    // Listening to toggled instead could turn a programmatic change into an edit, and every edit
    // marks the copy unsaved.
    connect(glowSwitch_, &QAbstractButton::clicked, this, [this](bool on) { card_.editShowGlow(on); });
    controls->addLayout(
        controlColumn(localized(QStringLiteral("Border Glow"), "Alert editor control title"), glowSwitch_, this));
    controls->addStretch(1);

    persistentSwitch_ =
        new SettingsSwitch(systemColor(SystemColor::orange, colorSchemeOf(this)), SettingsSwitch::Size::regular, this);
    persistentSwitch_->setObjectName(QStringLiteral("persistentSwitch"));
    persistentSwitch_->setAccessibleName(localized(QStringLiteral("Persistent"), "Alert editor control title"));
    connect(persistentSwitch_, &QAbstractButton::clicked, this, [this](bool on) { card_.editKeepUntilDismissed(on); });
    controls->addLayout(
        controlColumn(localized(QStringLiteral("Persistent"), "Alert editor control title"), persistentSwitch_, this));

    column->addLayout(controls);
    // Has to come last, since it dereferences the slider, the sound picker and both switches. The
    // slider was just made in the copy's colour, so this first call does not replace it.
    refresh();
}

AlertColorSwatch* AlertCardEditor::swatch(AlertColor color) const
{
    const auto found = swatches_.find(color);
    return found == swatches_.end() ? nullptr : found->second;
}

AlertPositionButton* AlertCardEditor::positionButton(AlertPosition position) const
{
    const auto found = positions_.find(position);
    return found == positions_.end() ? nullptr : found->second;
}

// Makes the first slider or swaps the present one for a slider in the copy's current colour. The
// row holds nothing but the title line besides, so appending puts the new slider where the old one
// was. No value is carried over by hand: the new binding reads the percentage from the copy.
void AlertCardEditor::placeSlider()
{
    if (slider_) {
        // The old slider leaves the layout and the screen at once, so the two are not seen
        // together. Its deletion waits for the event loop, because a call that started in it may
        // still be on the stack.
        percentageRow_->removeWidget(slider_);
        slider_->hide();
        slider_->deleteLater();
    }
    slider_ = new ModernSlider(ModernSlider::Binding{[this] { return double(card_.editingAlert().percentage); },
                                                     [this](double value) { card_.editPercentage(value); }},
                               1, 100, 1, alertSystemColor(card_.editingAlert().color), this);
    slider_->setObjectName(QStringLiteral("percentageSlider"));
    percentageRow_->addWidget(slider_);
}

void AlertCardEditor::refresh()
{
    const BatteryAlert& copy = card_.editingAlert();
    // Only a different colour costs a new slider: red to orange replaces it, while a change from
    // 20 to 25 percent keeps it, so a drag in progress is not cut off.
    if (slider_->color() != alertSystemColor(copy.color)) placeSlider();
    slider_->update();
    // Every swatch is compared, so selecting one clears the others. A charged alert whose copy is
    // red matches neither green nor yellow and leaves both unselected.
    for (const auto& [colour, swatch] : swatches_)
        swatch->setSelected(colour == copy.color);
    for (const auto& [position, button] : positions_)
        button->setSelected(position == copy.position);
    soundPicker_->update();
    glowSwitch_->setCheckedSilently(copy.showGlow);
    persistentSwitch_->setCheckedSilently(copy.keepUntilDismissed);
}

} // namespace alertspage
