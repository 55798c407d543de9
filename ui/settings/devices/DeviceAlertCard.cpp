/*
 * Shows one battery alert of a Bluetooth device as a card with a summary header and an editor
 * panel that folds out. The controls work on editing_, a copy of the alert, while alert_ holds
 * what the owner last supplied. Each edit changes the copy, marks it unsaved and runs refresh(),
 * which writes the whole state back into the widgets. The copy reaches the owner when save() hands
 * it to onSave. Expanding is also the owner's decision: the card asks through onExpand and changes
 * when setExpanded() is called.
 */
#include "ui/settings/devices/DeviceAlertCard.h"

#include "battery/SoundPlayer.h"
#include "battery/SoundRegistry.h"
#include "foundation/Localized.h"
#include "ui/kit/CapsuleBadge.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/ModernSlider.h"
#include "ui/kit/PushButton.h"
#include "ui/kit/SettingsSwitch.h"
#include "ui/settings/alerts/AlertCardEditor.h"
#include "ui/settings/alerts/AlertCardRules.h"
#include "ui/settings/alerts/CompactSoundDropdown.h"
#include "ui/settings/devices/DeviceAlertPreviewPanel.h"
#include "ui/settings/devices/DevicesSettingsRules.h"
#include "ui/settings/devices/DevicesSettingsWidgets.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

using namespace alertspage;
using namespace kit;
using namespace foundation;
using namespace battery;
using namespace devices;

namespace devicespage {

namespace {

// Shared by the shadow, the header and the panel, so their corners line up.
constexpr qreal kRadius = 12;

// A rounded path whose corners are rounded only on the top (`top`) or only on the bottom.
QPainterPath halfRoundedRect(const QRectF& rect, bool top)
{
    // Rounds all four corners, then covers the half that should be square with a plain rectangle.
    // For a rect 60 high and `top` set, the rectangle fills the lower 30 and squares off the
    // bottom corners.
    QPainterPath path;
    path.addRoundedRect(rect, kRadius, kRadius);
    QPainterPath square;
    if (top)
        square.addRect(rect.adjusted(0, rect.height() / 2, 0, 0));
    else
        square.addRect(rect.adjusted(0, 0, 0, -rect.height() / 2));
    // The callers also stroke this path, so the two shapes have to merge into one outline;
    // otherwise the rectangle's edge would show as a line across the middle.
    return path.united(square).simplified();
}

// "15%" on a rounded pill of the tint at 15 %.
CapsuleBadge* percentBadge(int insetX, int insetY, qreal radius, QWidget* parent)
{
    // Starts without text or tint; refresh() sets both for the header's badge and the panel's at
    // the end of the card's constructor.
    auto* badge = new CapsuleBadge(QString(),
                                   CapsuleBadge::Look{systemFont(13, FontWeight::semibold, FontDesign::monospaced),
                                                      QMargins(insetX, insetY, insetX, insetY),
                                                      CapsuleBadge::Corners::circular, radius, 0.15},
                                   SystemColor::label, parent);
    setTextSystemColor(badge, SystemColor::label);
    badge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    badge->setTint(QColor());
    return badge;
}

// The options row: the five captions along one line, so they share one baseline, and under them the controls, each
// centred on the line through the middle of the tallest. Columns stacked on their own would each put their caption
// where their control's height leaves it, and controls of unlike heights make those captions zig-zag.
class OptionsRow {
public:
    // The grid is created without a parent and outlives this helper: buildPanel() adds it to the
    // panel's layout, which takes ownership.
    explicit OptionsRow(QWidget* parent) : parent_(parent), grid_(new QGridLayout)
    {
        grid_->setObjectName(QStringLiteral("optionsRow"));
        grid_->setHorizontalSpacing(16);
        grid_->setVerticalSpacing(6);
    }

    void add(const QString& caption, QWidget* control)
    {
        auto* title =
            systemColorLabel(caption, systemFont(13, FontWeight::medium), SystemColor::secondaryLabel, parent_);
        title->setObjectName(QStringLiteral("optionTitle"));
        // Captions share row 0 and sit on its bottom edge; controls share row 1 and are centred in
        // it.
        grid_->addWidget(title, 0, column_, Qt::AlignLeft | Qt::AlignBottom);
        grid_->addWidget(control, 1, column_, Qt::AlignLeft | Qt::AlignVCenter);
        ++column_;
    }
    void addFlexibleSpace()
    {
        // An empty column that takes the spare width and pushes later columns to the trailing
        // side. After three controls in columns 0 to 2 it uses column 3, so the next control lands
        // in column 4.
        grid_->setColumnStretch(column_, 1);
        ++column_;
    }
    QGridLayout* layout() const { return grid_; }

private:
    QWidget* parent_;
    QGridLayout* grid_;
    int column_ = 0;
};

} // namespace

// Members are initialised in the order the class declares them, so alert_ has to be declared
// before editing_: it copies the argument that editing_ then moves from.
DeviceAlertCard::DeviceAlertCard(BluetoothDevice device, BatteryAlert alert, bool isExpanded, bool isDraft,
                                 DeviceAlertServices services, Actions actions, QWidget* parent)
    : QWidget(parent), device_(std::move(device)), alert_(alert), editing_(std::move(alert)), isExpanded_(isExpanded),
      isDraft_(isDraft), services_(std::move(services)), actions_(std::move(actions))
{
    setObjectName(isDraft_ ? QStringLiteral("draftAlertCard") : QStringLiteral("deviceAlertCard"));
    column_ = new QVBoxLayout(this);
    // The 1 at the bottom leaves room for the shadow, which is painted one point lower than the
    // card.
    column_->setContentsMargins(0, 0, 0, 1);
    column_->setSpacing(0);
    buildHeader();
    buildPanel();
    // Has to come last, because it writes to widgets made by both builders.
    refresh();
}

void DeviceAlertCard::buildHeader()
{
    header_ = new QWidget(this);
    header_->setObjectName(QStringLiteral("alertCardHeader"));
    auto* layout = new QHBoxLayout(header_);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(10);

    typeIcon_ = new SymbolGlyphView(alertTypeSymbol(editing_.type), 15, FontWeight::medium,
                                    dynamicColor(alertSystemColor(editing_.color)), QSizeF(24, 22), true, header_);
    layout->addWidget(typeIcon_);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    badge_ = percentBadge(7, 3, 5, header_);
    badge_->setObjectName(QStringLiteral("thresholdBadge"));
    texts->addWidget(badge_, 0, Qt::AlignLeft);
    summary_ = new TailTruncatedLabel(systemFont(11), SystemColor::secondaryLabel, header_);
    summary_->setObjectName(QStringLiteral("summaryLine"));
    texts->addWidget(summary_);
    layout->addLayout(texts, 1);

    draftSave_ = new PushButton(localized(QStringLiteral("Save Alert"), "Device alert card: stores the new alert"),
                                PushButton::Style::borderedProminent, ControlSize::small, header_);
    draftSave_->setObjectName(QStringLiteral("saveDraftButton"));
    // Both save buttons run the same save(); refresh() shows at most one of them, this one for a
    // draft and the other for a stored alert with unsaved edits.
    connect(draftSave_, &QAbstractButton::clicked, this, &DeviceAlertCard::save);
    save_ = new PushButton(localized(QStringLiteral("Save"), "Device alert card: stores the edited alert"),
                           PushButton::Style::borderedProminent, ControlSize::small, header_);
    save_->setObjectName(QStringLiteral("saveButton"));
    connect(save_, &QAbstractButton::clicked, this, &DeviceAlertCard::save);
    expand_ = new RoundSymbolButton({"gearshape.fill"_sym, dynamicColor(SystemColor::secondaryLabel),
                                     dynamicColor(SystemColor::secondaryLabel).opacity(0.1), QString()},
                                    22, 11, FontWeight::medium, header_);
    expand_->setObjectName(QStringLiteral("expandButton"));
    connect(expand_, &QAbstractButton::clicked, this, [this] {
        // Only a request: isExpanded_ stays as it is until the owner answers with setExpanded().
        if (actions_.onExpand) actions_.onExpand(!isExpanded_);
    });
    delete_ = new RoundSymbolButton(
        {isDraft_ ? "xmark"_sym : "trash"_sym, dynamicColor(SystemColor::red),
         dynamicColor(SystemColor::red).opacity(0.08),
         isDraft_ ? localized(QStringLiteral("Discard this draft"), "Tooltip of a new device alert's discard button")
                  : localized(QStringLiteral("Delete this alert"), "Tooltip of a device alert's delete button")},
        22, 11, FontWeight::medium, header_);
    delete_->setObjectName(QStringLiteral("deleteButton"));
    // Without this attribute Qt sends the button no HoverEnter or HoverLeave, and eventFilter()
    // would never change its circle.
    delete_->setAttribute(Qt::WA_Hover);
    delete_->installEventFilter(this);
    connect(delete_, &QAbstractButton::clicked, this, [this] {
        if (actions_.onDelete) actions_.onDelete();
    });
    layout->addWidget(draftSave_);
    layout->addWidget(save_);
    layout->addWidget(expand_);
    layout->addWidget(delete_);
    column_->addWidget(header_);
}

// Builds the whole panel even for a collapsed card. Expanding then only switches visibility, and
// edits not yet saved survive a collapse.
void DeviceAlertCard::buildPanel()
{
    panel_ = new QWidget(this);
    panel_->setObjectName(QStringLiteral("alertEditorPanel"));
    auto* layout = new QVBoxLayout(panel_);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(14);

    // The threshold.
    auto* threshold = new QVBoxLayout;
    threshold->setSpacing(8);
    auto* labelRow = new QHBoxLayout;
    labelRow->addWidget(systemColorLabel(deviceAlertSliderLabel(editing_.type), systemFont(13, FontWeight::medium),
                                         SystemColor::secondaryLabel, panel_));
    labelRow->addStretch(1);
    panelBadge_ = percentBadge(8, 3, 6, panel_);
    panelBadge_->setObjectName(QStringLiteral("sliderBadge"));
    labelRow->addWidget(panelBadge_);
    threshold->addLayout(labelRow);
    // The slider gets a layout of its own so that placeSlider() can put a replacement in the same
    // spot.
    sliderHolder_ = new QVBoxLayout;
    sliderHolder_->setContentsMargins(0, 0, 0, 0);
    threshold->addLayout(sliderHolder_);
    layout->addLayout(threshold);
    placeSlider();

    // The options.
    OptionsRow options(panel_);
    auto* swatches = new QWidget(panel_);
    auto* swatchRow = new QHBoxLayout(swatches);
    swatchRow->setContentsMargins(0, 0, 0, 0);
    swatchRow->setSpacing(5);
    for (AlertColor color : alertSwatches(editing_.type)) {
        auto* swatch = new AlertColorSwatch(color, swatches);
        // The colour is captured by value, since the loop variable is gone by the time of a click.
        connect(swatch, &QAbstractButton::clicked, this, [this, color] { editColor(color); });
        // refresh() walks this map to mark the chosen swatch. A colour that is not offered for
        // this alert type leaves them all unmarked.
        swatches_[color] = swatch;
        swatchRow->addWidget(swatch);
    }
    options.add(localized(QStringLiteral("Color"), "Alert editor control title"), swatches);

    soundPicker_ = new CompactSoundDropdown(
        CompactSoundDropdown::Binding{[this] { return editing_.soundFilename; },
                                      [this](const QString& filename) { editSound(filename); }},
        // The dropdown itself previews the chosen sound, "No Sound" excepted.
        [](const AlertSound&) {}, services_.soundRegistry, services_.soundPlayer, panel_);
    options.add(localized(QStringLiteral("Sound"), "Alert editor control title"), soundPicker_);

    auto* positions = new QWidget(panel_);
    auto* positionRow = new QHBoxLayout(positions);
    positionRow->setContentsMargins(0, 0, 0, 0);
    positionRow->setSpacing(4);
    for (AlertPosition position : allAlertPositions) {
        auto* button = new AlertPositionButton(position, positions);
        connect(button, &QAbstractButton::clicked, this, [this, position] { editPosition(position); });
        positions_[position] = button;
        positionRow->addWidget(button);
    }
    options.add(localized(QStringLiteral("Position"), "Alert editor control title"), positions);
    options.addFlexibleSpace();

    glow_ = new SettingsSwitch(systemColor(alertSystemColor(editing_.color), ColorScheme::light),
                               SettingsSwitch::Size::mini, panel_);
    glow_->setObjectName(QStringLiteral("glowSwitch"));
    // Unlike toggled, clicked is not emitted by setChecked(), so it stands for a user's action and
    // not for a state written by code.
    connect(glow_, &QAbstractButton::clicked, this, [this](bool on) { editShowGlow(on); });
    options.add(localized(QStringLiteral("Border Glow"), "Alert editor control title"), glow_);
    persistent_ =
        new SettingsSwitch(systemColor(SystemColor::orange, ColorScheme::light), SettingsSwitch::Size::mini, panel_);
    persistent_->setObjectName(QStringLiteral("persistentSwitch"));
    connect(persistent_, &QAbstractButton::clicked, this, [this](bool on) { editKeepUntilDismissed(on); });
    options.add(localized(QStringLiteral("Persistent"), "Alert editor control title"), persistent_);
    layout->addLayout(options.layout());

    layout->addSpacing(4);
    preview_ = new DeviceAlertPreviewPanel(
        device_, editing_, systemColor(alertSystemColor(editing_.color), ColorScheme::light), [this] { testAlert(); },
        panel_);
    layout->addWidget(preview_);
    column_->addWidget(panel_);
}

void DeviceAlertCard::placeSlider()
{
    // The slider's colour is fixed when it is made, so a colour change replaces it.
    if (slider_) slider_->deleteLater();
    // The old slider lives on until control returns to the event loop, but slider_ points to the
    // new one from here on, so refresh() updates the right widget.
    const std::array<double, 2> range = deviceAlertSliderRange(editing_.type);
    // The binding reads and writes the working copy: the getter widens the whole percentage to a
    // double, and the setter goes through editPercentage(), which turns it back.
    slider_ = new ModernSlider(ModernSlider::Binding{[this] { return static_cast<double>(editing_.percentage); },
                                                     [this](double value) { editPercentage(value); }},
                               range[0], range[1], 1, alertSystemColor(editing_.color), panel_);
    slider_->setObjectName(QStringLiteral("thresholdSlider"));
    sliderHolder_->addWidget(slider_);
}

// The single path for changes made with the controls. It marks the card unsaved even if the new
// value equals the old one, so clicking the current colour also brings up Save on an expanded,
// stored alert.
template <typename Change> void DeviceAlertCard::edit(Change&& change)
{
    change(editing_);
    unsaved_ = true;
    refresh();
}

void DeviceAlertCard::editPercentage(double value)
{
    const std::optional<std::int64_t> percent = sliderPercentage(value);
    // A slider value that yields no percentage is dropped before edit(), so it does not mark the
    // card unsaved.
    if (!percent) return;
    edit([&](BatteryAlert& a) { a.percentage = *percent; });
}

void DeviceAlertCard::editColor(AlertColor color)
{
    // Compared first, because edit() overwrites the old colour. The slider is replaced afterwards,
    // because placeSlider() reads the new one.
    const bool changed = color != editing_.color;
    edit([&](BatteryAlert& a) { a.color = color; });
    if (changed) placeSlider();
}

void DeviceAlertCard::editSound(const QString& filename)
{
    edit([&](BatteryAlert& a) { a.soundFilename = filename; });
}

void DeviceAlertCard::editPosition(AlertPosition position)
{
    edit([&](BatteryAlert& a) { a.position = position; });
}

void DeviceAlertCard::editShowGlow(bool on)
{
    edit([&](BatteryAlert& a) { a.showGlow = on; });
}

void DeviceAlertCard::editKeepUntilDismissed(bool on)
{
    edit([&](BatteryAlert& a) { a.keepUntilDismissed = on; });
}

void DeviceAlertCard::setAlert(const BatteryAlert& alert)
{
    // Compared with the last alert supplied, not with the working copy, so an owner that sends the
    // same alert again does not disturb the card.
    if (alert == alert_) return;
    alert_ = alert;
    // Unsaved edits win over the owner's update. With 20 % stored, 30 % set on the slider and 25 %
    // arriving here, alert_ becomes 25 while the card still shows 30, and Save hands over 30.
    if (unsaved_) return;
    // Has to be worked out before editing_ is overwritten; the slider needs replacing only when
    // the colour differs.
    const bool colorChanged = alert.color != editing_.color;
    editing_ = alert;
    if (colorChanged) placeSlider();
    refresh();
}

void DeviceAlertCard::setExpanded(bool expanded)
{
    // A draft keeps the state it was built with, and repeating the current state does nothing.
    if (isDraft_ || expanded == isExpanded_) return;
    isExpanded_ = expanded;
    refresh();
}

void DeviceAlertCard::save()
{
    // A local copy, because onSave may destroy the card and editing_ with it while the callback
    // still uses its argument.
    const BatteryAlert edited = editing_;
    // Cleared before the hand-over, so that a setAlert() made from within onSave is taken over and
    // not held back as a conflict with unsaved edits.
    unsaved_ = false;
    const bool draft = isDraft_;
    // The editor may replace this card while it stores the alert: nothing of it is touched after the hand-over.
    QPointer<DeviceAlertCard> self(this);
    if (actions_.onSave) actions_.onSave(edited);
    if (!self) return;
    // A stored alert asks to be collapsed after saving; a draft does not. This callback may also
    // delete the card, so self is tested once more before refresh().
    if (!draft && actions_.onExpand) actions_.onExpand(false);
    if (self) refresh();
}

void DeviceAlertCard::testAlert()
{
    // Passes the alert's own threshold as the device's level, so an alert set to 15 % shows a
    // toast for 15 %.
    if (services_.showDeviceToast) services_.showDeviceToast(editing_, device_, editing_.percentage);
    // A filename that the registry does not resolve shows the toast without a sound.
    if (const std::optional<AlertSound> sound = services_.soundRegistry.soundForFilename(editing_.soundFilename))
        services_.soundPlayer.play(*sound);
}

QString DeviceAlertCard::summaryText() const
{
    return deviceAlertSummary(editing_, services_.soundRegistry);
}

PushButton* DeviceAlertCard::saveButton() const
{
    // isVisibleTo() tells whether the button would show if the card did, so the answer also holds
    // before the card is on screen, where isVisible() would be false.
    if (draftSave_->isVisibleTo(this)) return draftSave_;
    if (save_->isVisibleTo(this)) return save_;
    return nullptr;
}

RoundSymbolButton* DeviceAlertCard::expandButton() const
{
    // Null for a draft, and while Save stands in for this button on an expanded card with unsaved
    // edits.
    return expand_->isVisibleTo(this) ? expand_ : nullptr;
}

AlertColorSwatch* DeviceAlertCard::swatch(AlertColor color) const
{
    const auto it = swatches_.find(color);
    // Null for a colour that has no swatch for this alert type.
    return it == swatches_.end() ? nullptr : it->second;
}

AlertPositionButton* DeviceAlertCard::positionButton(AlertPosition position) const
{
    const auto it = positions_.find(position);
    return it == positions_.end() ? nullptr : it->second;
}

// Derives every visible state from the fields and can be run at any time after construction. It
// must not call the edit methods, which end in refresh() themselves.
void DeviceAlertCard::refresh()
{
    const ColorScheme scheme = colorSchemeOf(this);
    const QColor tint = systemColor(alertSystemColor(editing_.color), scheme);
    typeIcon_->setSymbol(alertTypeSymbol(editing_.type), dynamicColor(alertSystemColor(editing_.color)));
    badge_->setText(percentPillText(editing_.percentage));
    static_cast<CapsuleBadge*>(badge_)->setTint(tint);
    summary_->setText(summaryText());

    draftSave_->setVisible(isDraft_);
    // Save and the expand button exclude each other on a stored alert: expanded with unsaved edits
    // shows Save, and the other three combinations show the expand button. A collapsed card
    // therefore keeps its gear even with unsaved edits, and they can be reached again.
    save_->setVisible(!isDraft_ && isExpanded_ && unsaved_);
    expand_->setVisible(!isDraft_ && !(isExpanded_ && unsaved_));
    expand_->setLook({isExpanded_ ? "chevron.up"_sym : "gearshape.fill"_sym, dynamicColor(SystemColor::secondaryLabel),
                      dynamicColor(SystemColor::secondaryLabel).opacity(0.1), QString()});
    // Starts from the current look so that the symbol and tooltip chosen for a draft or a stored
    // alert stay, and just the circle's fill changes.
    RowButtonLook trash = delete_->look();
    trash.circleFill = dynamicColor(SystemColor::red).opacity(trashHovered_ ? 0.15 : 0.08);
    delete_->setLook(trash);

    panel_->setVisible(isExpanded_);
    panelBadge_->setText(percentPillText(editing_.percentage));
    static_cast<CapsuleBadge*>(panelBadge_)->setTint(tint);
    if (slider_) slider_->update();
    for (const auto& [color, swatch] : swatches_)
        swatch->setSelected(color == editing_.color);
    for (const auto& [position, button] : positions_)
        button->setSelected(position == editing_.position);
    soundPicker_->update();
    // Set silently, so writing the state back does not look like an edit by the user.
    glow_->setCheckedSilently(editing_.showGlow);
    persistent_->setCheckedSilently(editing_.keepUntilDismissed);
    preview_->setAlert(editing_, tint);
    update();
}

bool DeviceAlertCard::eventFilter(QObject* watched, QEvent* event)
{
    // Entering raises the circle's opacity from 0.08 to 0.15 and leaving lowers it again. The
    // event still goes on to the button, since the base class's answer is returned.
    if (watched == delete_ && (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave)) {
        trashHovered_ = event->type() == QEvent::HoverEnter;
        refresh();
    }
    return QWidget::eventFilter(watched, event);
}

void DeviceAlertCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = colorSchemeOf(this);
    const QColor stroke = withOpacity(systemColor(SystemColor::secondaryLabel, scheme), 0.15);
    // Inset by half of the 0.5 pen, so the stroke stays inside the header: its left line is
    // centred on 0.25 and covers 0 to 0.5.
    const QRectF headerRect = QRectF(header_->geometry()).adjusted(0.25, 0.25, -0.25, -0.25);
    // The card's faint shadow, one point down.
    QRectF whole = headerRect;
    // An expanded card casts one shadow around header and panel together, painted first so that
    // both lie on top of it.
    if (isExpanded_) whole = whole.united(QRectF(panel_->geometry()));
    QPainterPath shadow;
    shadow.addRoundedRect(whole.translated(0, 1), kRadius, kRadius);
    painter.fillPath(shadow, QColor(0, 0, 0, 8));

    QPainterPath header;
    // While the panel is open the header's bottom corners are square, so the two shapes meet in a
    // straight edge.
    if (isExpanded_)
        header = halfRoundedRect(headerRect, true);
    else
        header.addRoundedRect(headerRect, kRadius, kRadius);
    painter.fillPath(header, withOpacity(systemColor(SystemColor::controlBackground, scheme), 0.8));
    painter.setPen(QPen(stroke, 0.5));
    painter.drawPath(header);

    if (isExpanded_) {
        // The top is not inset, so the panel starts right at the header's lower edge; the other
        // sides make room for the stroke as above.
        const QRectF panelRect = QRectF(panel_->geometry()).adjusted(0.25, 0, -0.25, -0.25);
        const QPainterPath panel = halfRoundedRect(panelRect, false);
        painter.fillPath(panel, withOpacity(systemColor(SystemColor::controlBackground, scheme), 0.5));
        painter.setPen(QPen(withOpacity(systemColor(SystemColor::secondaryLabel, scheme), 0.2), 0.5));
        painter.drawPath(panel);
    }
}

} // namespace devicespage
