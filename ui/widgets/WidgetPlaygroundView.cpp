/*
 * Builds the playground window and its view: controls on the left, widget previews and a
 * diagnostics strip on the right. The builders append closures to syncs_, and render() runs them
 * in order to copy the one PlaygroundState, the bridge's state and the stored settings into the
 * controls, then feeds the gallery and the diagnostics. User input goes the other way: a handler
 * edits the state through change(), or through the feeder when something has to be stored or
 * published, and then renders again. Bridge changes and the repeating tick also end in render().
 * The window manager at the end keeps at most one window open and builds a new view for each new
 * window.
 */
#include "ui/widgets/WidgetPlaygroundView.h"

#include "foundation/LogManager.h"
#include "platform/FileRevealer.h"
#include "platform/UserDefaults.h"
#include "platform/WidgetCenter.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/ModernSlider.h"
#include "ui/kit/PopUpButton.h"
#include "ui/kit/PushButton.h"
#include "ui/kit/ScrollArea.h"
#include "ui/kit/SymbolGlyph.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"
#include "ui/widgets/PlaygroundControls.h"
#include "ui/widgets/WidgetDesignGallery.h"
#include "widgets/bridge/WidgetBridge.h"

#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace foundation;
using namespace kit;

namespace widgetpages {

namespace {

// The controls column's starting width.
constexpr int kControlsWidth = 310;

// The platform's control background at 50 %, behind the controls and the diagnostics.
class TintedPane final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The colour is looked up at each paint, from the scheme in force for this widget, so a forced
    // light or dark appearance shows at the next repaint without the pane storing anything.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), withOpacity(systemColor(SystemColor::controlBackground, colorSchemeOf(this)), 0.5));
    }
};

// Word wrap lets a long explanation grow downwards within the column; without it the text would
// ask for its full width on one line.
QLabel* note(const QString& text, QWidget* parent = nullptr)
{
    QLabel* label = systemColorLabel(text, systemFont(10.5), SystemColor::secondaryLabel, parent);
    label->setWordWrap(true);
    return label;
}

// The style sheet drops the frame's own drawing and fills its single point of height with mid-grey
// at an alpha of 70 out of 255, about 27 %, so the line tints a light or a dark background alike.
QWidget* hairline(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("QFrame { border: none; background: rgba(128, 128, 128, 70); }"));
    return line;
}

// A picker row with its label in a 60 pt column.
QWidget* labelledRow(const QString& title, QWidget* control)
{
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(0);
    auto* label = systemColorLabel(title, systemFont(12), SystemColor::label, row);
    label->setFixedWidth(60);
    line->addWidget(label);
    control->setParent(row);
    line->addWidget(control, 1);
    return row;
}

// The name is the object name by which the control can be found in the widget tree. The picker
// grows to the width of its row but keeps its own height.
PopUpButton* picker(const char* name)
{
    auto* box = new PopUpButton;
    box->setObjectName(QString::fromLatin1(name));
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return box;
}

// The diagnostics' times: the time alone in the medium style of the user's locale (hours, minutes and seconds).
QString diagnosticsTime(const QDateTime& time)
{
    const QLocale locale;
    QString format = locale.timeFormat(QLocale::LongFormat);
    // The long time format carries the time zone, which is cut out here together with the spaces
    // around it: "h:mm:ss AP t" becomes "h:mm:ss AP". The match is case-sensitive, so only the
    // lower-case zone letters go. trimmed() then covers a format that starts or ends with a space.
    format.remove(QRegularExpression(QStringLiteral("\\s*t+\\s*")));
    return locale.toString(time.toLocalTime().time(), format.trimmed());
}

} // namespace

// state_ and feeder_ both read deps_, so deps_ has to be initialised before them, and C++ does
// that in the order the members are declared, not in the order written here. The feeder gets the
// bridge's publish as a callback, so it can announce a change without knowing the bridge.
WidgetPlaygroundView::WidgetPlaygroundView(Dependencies dependencies, QWidget* parent)
    : QWidget(parent), deps_(std::move(dependencies)), state_(initialState(deps_.defaults, deps_.scheduler.now())),
      feeder_(deps_.defaults, [this](const QString& reason) { deps_.bridge.publish(reason, true); })
{
    setObjectName(QStringLiteral("widgetPlaygroundView"));
    setMinimumSize(900, 600);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setChildrenCollapsible(false);
    split->setHandleWidth(1);
    split->addWidget(buildControls());

    auto* right = new QWidget(split);
    auto* rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    rightColumn->setSpacing(0);
    rightColumn->addWidget(buildPreviewPane(), 1);
    rightColumn->addWidget(hairline(right));
    rightColumn->addWidget(buildDiagnostics());
    split->addWidget(right);
    // Only the right side has a stretch factor, so extra window width goes to the previews and the
    // controls keep theirs. The starting sizes of 310 and 930 add up to 1240, the least width the
    // window is opened with.
    split->setStretchFactor(1, 1);
    split->setSizes({kControlsWidth, 930});
    outer->addWidget(split);

    // The view is the connection's context object, so Qt drops the connection when the view is
    // destroyed and the lambda never runs on a dead view.
    connect(&deps_.bridge, &widgetbridge::WidgetBridge::stateChanged, this, [this] { render(); });
    // Each tick moves the state's moment forward before drawing, so sample data and previews are
    // made for the new time in the same pass.
    tick_ = deps_.scheduler.scheduleRepeating(kTickInterval, [this] {
        state_.tick = deps_.scheduler.now();
        render();
    });
    // The first drawing has to come after both sides are built: render() uses the gallery, the
    // custom section, the diagnostics columns and their two buttons without checking them for
    // null. The stored feed is not looked at yet; that waits for the first show.
    render();
}

WidgetPlaygroundView::~WidgetPlaygroundView() = default;

// Adds up what lies side by side: the controls' starting width, the splitter handle, the gallery's
// size hint and the padding on both sides of it. With a hint of 1000 and a shadow margin of, say,
// 10, the inset is 14 and the sum 310 + 1 + 1000 + 28 = 1339. The result is never below the view's
// minimum of 900. The inset must match the one in buildPreviewPane().
int WidgetPlaygroundView::fittingWidth() const
{
    const int inset = 24 - WidgetPreviewFrame::kShadowMargin;
    // The splitter's handle is 1 pt.
    return std::max(minimumWidth(), kControlsWidth + 1 + gallery_->sizeHint().width() + 2 * inset);
}

// Chooses between the bridge's snapshot and a sample by the current source. The namespace
// qualifier is needed, because inside the class the plain name finds this member, which takes no
// arguments.
std::optional<widgetmodel::WidgetSnapshot> WidgetPlaygroundView::displayedSnapshot() const
{
    return widgetpages::displayedSnapshot(state_, deps_.bridge.state().lastSnapshot);
}

// --- the left column -----------------------------------------------------------------------------

QWidget* WidgetPlaygroundView::section(const QString& title, QWidget* content)
{
    // The title serves twice: as given it ends the object name, as in "section.Data", and in
    // capitals it is the heading. Rewording a heading therefore also changes the name the section
    // is found by.
    auto* frame = new QWidget;
    frame->setObjectName(QStringLiteral("section.") + title);
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    QFont font = systemFont(10.5, FontWeight::semibold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    column->addWidget(systemColorLabel(title.toUpper(), font, SystemColor::secondaryLabel, frame));
    content->setParent(frame);
    column->addWidget(content);
    return frame;
}

// Ties a check box to one field of the state through a getter and a setter. It listens to clicked,
// which Qt sends for user clicks but not for setChecked(), so the sync closure can set the mark
// without being taken for input. The inner lambda may capture by reference because change() runs
// it before returning.
PlaygroundCheckbox* WidgetPlaygroundView::checkbox(const QString& title,
                                                   std::function<bool(const PlaygroundState&)> get,
                                                   std::function<void(PlaygroundState&, bool)> set)
{
    auto* box = new PlaygroundCheckbox(title);
    connect(box, &QAbstractButton::clicked, this,
            [this, set](bool on) { change([&](PlaygroundState& s) { set(s, on); }); });
    syncs_.push_back([this, box, get] { box->setChecked(get(state_)); });
    return box;
}

// Each section's builder also registers its sync closures, so building a section is enough to have
// it drawn by render(). The custom section alone is kept in a member, as render() shows it only
// while the custom device is the source.
QWidget* WidgetPlaygroundView::buildControls()
{
    auto* pane = new TintedPane;
    pane->setObjectName(QStringLiteral("controlsPane"));
    // These limits bound dragging the splitter: the column starts at 310 and can be moved between
    // 290 and 360.
    pane->setMinimumWidth(290);
    pane->setMaximumWidth(360);
    auto* paneLayout = new QVBoxLayout(pane);
    paneLayout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new ScrollArea(Qt::Vertical, pane);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(18);
    column->addWidget(section(QStringLiteral("Data"), buildDataSection()));
    customSection_ = section(QStringLiteral("Custom Device (Screenshots)"), buildCustomSection());
    column->addWidget(customSection_);
    column->addWidget(section(QStringLiteral("All Batteries"), buildAllBatteriesSection()));
    column->addWidget(section(QStringLiteral("Mac Battery"), buildMacSection()));
    column->addWidget(section(QStringLiteral("Device Battery"), buildDeviceSection()));
    column->addWidget(section(QStringLiteral("Background (macOS 26)"), buildBackgroundSection()));
    column->addWidget(section(QStringLiteral("Rendering"), buildRenderingSection()));
    column->addStretch(1);
    scroll->setWidget(content);
    paneLayout->addWidget(scroll);
    return pane;
}

QWidget* WidgetPlaygroundView::buildDataSection()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    sourcePicker_ = picker("sourcePicker");
    sourcePicker_->addItem(QStringLiteral("Live (what the bridge wrote)"), QStringLiteral("live"));
    sourcePicker_->addSeparator();
    for (const widgetbridge::WidgetSampleScenario scenario :
         widgetmodel::allCases<widgetbridge::WidgetSampleScenario>())
        sourcePicker_->addItem(scenarioTitle(scenario), rawValue(scenario));
    sourcePicker_->addSeparator();
    sourcePicker_->addItem(QStringLiteral("Custom device (screenshots)"), QStringLiteral("custom"));
    connect(sourcePicker_, &PopUpButton::activated, this, [this](int index) {
        const QString value = sourcePicker_->itemData(index).toString();
        // The "live" entry relies on the fallback: sourceForFed() knows only scenario values and
        // "custom", gives none for "live", and value_or() turns that into the live source.
        setSource(sourceForFed(value).value_or(PlaygroundSource::live()));
    });
    // The reverse of the picker's handler. Live has the empty text as its fed value, which is no
    // row's data, so it is replaced by "live" before the row is looked up; the other sources use
    // their fed value as it is.
    syncs_.push_back([this] {
        const QString value =
            state_.source.kind == PlaygroundSource::Kind::live ? QStringLiteral("live") : fedValue(state_.source);
        sourcePicker_->setCurrentIndex(sourcePicker_->findData(value));
    });
    column->addWidget(sourcePicker_);

    feed_ = new PlaygroundCheckbox(QStringLiteral("Feed this scenario to the placed widgets"), content);
    feed_->setObjectName(QStringLiteral("feedCheckbox"));
    // The click goes through the feeder and not through change(), because turning the feed on can
    // also change the source and has to store and publish. The mark is then read back from the
    // feeder, so it shows what is stored and not what was clicked.
    connect(feed_, &QAbstractButton::clicked, this, [this](bool on) { setFeedOn(on); });
    syncs_.push_back([this] { feed_->setChecked(feeder_.isOn()); });
    column->addWidget(feed_);

    feedWarning_ = new QWidget(content);
    feedWarning_->setObjectName(QStringLiteral("feedWarning"));
    auto* warning = new QHBoxLayout(feedWarning_);
    warning->setContentsMargins(0, 0, 0, 0);
    warning->setSpacing(5);
    warning->addWidget(new SymbolGlyph("exclamationmark.triangle.fill"_sym, SymbolStyle{11, FontWeight::regular},
                                       SystemColor::orange, SymbolGlyph::Fill::plain, feedWarning_),
                       0, Qt::AlignTop);
    // The start-up clears the feed, so it lasts while Ambrel runs, not across a restart.
    QLabel* warningText = systemColorLabel(
        QStringLiteral("Real widgets on this Mac show sample data until you switch it off or Ambrel quits."),
        systemFont(11), SystemColor::secondaryLabel, feedWarning_);
    warningText->setWordWrap(true);
    warning->addWidget(warningText, 1);
    syncs_.push_back([this] { feedWarning_->setVisible(feeder_.isOn()); });
    column->addWidget(feedWarning_);

    auto* refresh = new PushButton(QStringLiteral("Refresh placed widgets now"), PushButton::Style::bordered,
                                   ControlSize::small, content);
    refresh->setObjectName(QStringLiteral("refreshButton"));
    refresh->setSymbol("arrow.clockwise"_sym);
    connect(refresh, &QAbstractButton::clicked, this, &WidgetPlaygroundView::refreshPlacedWidgets);
    auto* refreshRow = new QHBoxLayout;
    refreshRow->addWidget(refresh);
    refreshRow->addStretch(1);
    column->addLayout(refreshRow);
    return content;
}

QWidget* WidgetPlaygroundView::buildCustomSection()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    presetPicker_ = picker("presetPicker");
    for (const widgetbridge::WidgetCustomSample::Preset& preset : widgetbridge::WidgetCustomSample::presets())
        presetPicker_->addItem(preset.name, preset.id);
    // The handlers of this section work on a copy of the current sample, change one field and hand
    // the whole copy to setCustomSample(). The other fields keep their values, and the feeder sees
    // each edit, so it can store and publish it.
    connect(presetPicker_, &PopUpButton::activated, this, [this](int index) {
        widgetbridge::WidgetCustomSample sample = state_.customSample;
        sample.presetID = presetPicker_->itemData(index).toString();
        setCustomSample(sample);
    });
    syncs_.push_back([this] { presetPicker_->setCurrentIndex(presetPicker_->findData(state_.customSample.presetID)); });
    column->addWidget(presetPicker_);

    auto* percentRow = new QHBoxLayout;
    percentRow->setSpacing(8);
    // The slider is bound to the state by a getter and a setter and has no value pushed into it.
    // The setter rounds to the nearest whole percent, so 42.6 is stored as 43.
    auto* slider =
        new ModernSlider(ModernSlider::Binding{[this] { return static_cast<double>(state_.customSample.percent); },
                                               [this](double value) {
                                                   widgetbridge::WidgetCustomSample sample = state_.customSample;
                                                   sample.percent = static_cast<std::int64_t>(std::lround(value));
                                                   setCustomSample(sample);
                                               }},
                         0, 100, 1, SystemColor::controlAccent, content);
    slider->setObjectName(QStringLiteral("percentSlider"));
    percentSlider_ = slider;
    percentRow->addWidget(slider, 1, Qt::AlignVCenter);
    percentLabel_ = systemColorLabel(QString(), systemFont(12), SystemColor::label, content);
    percentLabel_->setFixedWidth(40);
    percentLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The label needs its text set, while the slider is only asked to repaint, since its getter
    // already leads to the current percentage. This keeps both in step when the percentage changes
    // by another way than dragging.
    syncs_.push_back([this] {
        percentLabel_->setText(QString::number(state_.customSample.percent) + QStringLiteral("%"));
        percentSlider_->update();
    });
    percentRow->addWidget(percentLabel_);
    column->addLayout(percentRow);

    // Like checkbox(), but for a flag of the custom sample, named by a pointer to member. It
    // cannot use checkbox(), because that one ends in change(), which edits the state alone and
    // would leave the new sample neither stored nor published.
    const auto toggle = [this](const QString& title, bool widgetbridge::WidgetCustomSample::*field) {
        auto* box = new PlaygroundCheckbox(title);
        connect(box, &QAbstractButton::clicked, this, [this, field](bool on) {
            widgetbridge::WidgetCustomSample sample = state_.customSample;
            sample.*field = on;
            setCustomSample(sample);
        });
        syncs_.push_back([this, box, field] { box->setChecked(state_.customSample.*field); });
        return box;
    };
    column->addWidget(toggle(QStringLiteral("Charging"), &widgetbridge::WidgetCustomSample::isCharging));
    column->addWidget(
        toggle(QStringLiteral("Alongside the household devices"), &widgetbridge::WidgetCustomSample::withHousehold));
    column->addWidget(note(QStringLiteral(
        "The Device Battery widget shows this device automatically (it's the first device). With the household off, "
        "All Batteries shows just the Mac and this device. Turn on feeding above to put it on the REAL desktop "
        "widgets for screenshots.")));
    return content;
}

QWidget* WidgetPlaygroundView::buildAllBatteriesSection()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    selectionPicker_ = picker("selectionPicker");
    connect(selectionPicker_, &PopUpButton::activated, this, [this](int index) {
        const auto value = static_cast<widgetmodel::WidgetDeviceSelection>(selectionPicker_->itemData(index).toInt());
        change([value](PlaygroundState& s) { s.selection = value; });
    });
    // The rows come and go with the displayed snapshot's pins; the choice itself never changes by it.
    syncs_.push_back([this] {
        selectionPicker_->clear();
        for (const auto& row : selectionRows(displayedSnapshot()))
            selectionPicker_->addItem(row.label, static_cast<int>(row.value));
        // The row is found by its value and not by its position, because "Same as menu bar" comes
        // and goes and shifts the rows after it. A selection that is not offered at the moment
        // stays in the state and is marked again once its row is back.
        selectionPicker_->setCurrentIndex(selectionPicker_->findData(static_cast<int>(state_.selection)));
    });
    column->addWidget(labelledRow(QStringLiteral("Devices"), selectionPicker_));
    column->addWidget(note(QStringLiteral(
        "DEVICES = which devices appear. Automatic: everything Ambrel shows, as many as fit the size, lowest battery "
        "first (the Mac ranks like any device). Same as menu bar: your pinned devices in strip order. Custom: exactly "
        "the ones picked in the widget, in that order; away ones keep their slot.")));

    auto* style = picker("stylePicker");
    for (const auto& row : styleRows())
        style->addItem(row.label, static_cast<int>(row.value));
    // The rows of this picker are fixed, so they are filled once above; only the current row is
    // set on each drawing. The enum travels as an int in the item's data and is cast back here.
    connect(style, &PopUpButton::activated, this, [this, style](int index) {
        const auto value = static_cast<widgetmodel::WidgetLayoutStyle>(style->itemData(index).toInt());
        change([value](PlaygroundState& s) { s.style = value; });
    });
    syncs_.push_back([this, style] { style->setCurrentIndex(style->findData(static_cast<int>(state_.style))); });
    column->addWidget(labelledRow(QStringLiteral("Style"), style));
    column->addWidget(note(QStringLiteral(
        "STYLE = how they're drawn. Rings, List (Apple-style rows), Bars (the dropdown's Connected Devices rows). "
        "Automatic: rings for small & medium, bars for large & extra large.")));

    column->addWidget(checkbox(
        QStringLiteral("Show device names"), [](const PlaygroundState& s) { return s.showNames; },
        [](PlaygroundState& s, bool on) { s.showNames = on; }));
    column->addWidget(note(QStringLiteral(
        "With names, rings go three across (names need room): small fits 4 (2×2, no names), medium 6 (ring + name, no "
        "number), large 12 (ring + number + name). Without names: medium 8 with numbers.")));
    column->addWidget(checkbox(
        QStringLiteral("Include this Mac"), [](const PlaygroundState& s) { return s.includeMac; },
        [](PlaygroundState& s, bool on) { s.includeMac = on; }));
    column->addWidget(checkbox(
        QStringLiteral("Show extra large size"), [](const PlaygroundState& s) { return s.includeExtraLarge; },
        [](PlaygroundState& s, bool on) { s.includeExtraLarge = on; }));
    return content;
}

QWidget* WidgetPlaygroundView::buildMacSection()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* gauge = picker("gaugePicker");
    for (const auto& row : gaugeRows())
        gauge->addItem(row.label, static_cast<int>(row.value));
    connect(gauge, &PopUpButton::activated, this, [this, gauge](int index) {
        const auto value = static_cast<widgetmodel::WidgetMacGaugeStyle>(gauge->itemData(index).toInt());
        change([value](PlaygroundState& s) { s.macGauge = value; });
    });
    syncs_.push_back([this, gauge] { gauge->setCurrentIndex(gauge->findData(static_cast<int>(state_.macGauge))); });
    column->addWidget(labelledRow(QStringLiteral("Gauge"), gauge));
    column->addWidget(checkbox(
        QStringLiteral("Show time remaining"), [](const PlaygroundState& s) { return s.macTime; },
        [](PlaygroundState& s, bool on) { s.macTime = on; }));
    column->addWidget(checkbox(
        QStringLiteral("Show battery health"), [](const PlaygroundState& s) { return s.macHealth; },
        [](PlaygroundState& s, bool on) { s.macHealth = on; }));
    column->addWidget(checkbox(
        QStringLiteral("Segmented bar (quarter gaps)"), [](const PlaygroundState& s) { return s.macSegmented; },
        [](PlaygroundState& s, bool on) { s.macSegmented = on; }));
    return content;
}

QWidget* WidgetPlaygroundView::buildDeviceSection()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    devicePicker_ = picker("devicePicker");
    connect(devicePicker_, &PopUpButton::activated, this, [this](int index) {
        const QVariant chosen = devicePicker_->itemData(index);
        // A null item value is how the automatic row is stored, and it becomes an empty optional:
        // the first device is then chosen anew for each snapshot. Any other value is the key of
        // one particular device.
        const std::optional<QString> key = chosen.isNull() ? std::nullopt : std::optional<QString>(chosen.toString());
        change([key](PlaygroundState& s) { s.deviceKey = key; });
    });
    // The rows are rebuilt from the displayed snapshot on each drawing. count() is read before the
    // row is added, so it is the index that row is about to get: a match on the third row finds
    // two rows present and gives 2. If the chosen key is in no row, current stays -1 and no row is
    // marked, while the key itself is kept in the state.
    syncs_.push_back([this] {
        devicePicker_->clear();
        int current = -1;
        for (const auto& row : deviceRows(displayedSnapshot())) {
            if (row.value == state_.deviceKey) current = devicePicker_->count();
            devicePicker_->addItem(row.label, row.value ? QVariant(*row.value) : QVariant());
        }
        devicePicker_->setCurrentIndex(current);
    });
    column->addWidget(devicePicker_);
    column->addWidget(checkbox(
        QStringLiteral("Show name"), [](const PlaygroundState& s) { return s.deviceShowName; },
        [](PlaygroundState& s, bool on) { s.deviceShowName = on; }));
    column->addWidget(
        note(QStringLiteral("Small only. Users pick the device by right-clicking the widget → Edit Widget → Device.")));
    return content;
}

QWidget* WidgetPlaygroundView::buildBackgroundSection()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    backgroundPicker_ = picker("backgroundPicker");
    for (const auto& row : backgroundRows())
        backgroundPicker_->addItem(row.label, row.value);
    // The background style is not part of PlaygroundState; it lives in the app group's suite.
    // After a failed write the render that follows reads the suite again, so the picker goes back
    // to the style still stored.
    connect(backgroundPicker_, &PopUpButton::activated, this,
            [this](int index) { setBackgroundStyle(backgroundPicker_->itemData(index).toString()); });
    // Read from the suite each time, so a value written elsewhere shows; an unknown one marks no row.
    syncs_.push_back([this] {
        backgroundPicker_->setCurrentIndex(backgroundPicker_->findData(backgroundStyleValue(deps_.groupDefaults)));
    });
    column->addWidget(backgroundPicker_);
    column->addWidget(note(QStringLiteral(
        "Applies to the REAL placed widgets on macOS 26+ (no rebuild needed): there is no third-party Liquid Glass "
        "API, so pick whichever card reads most native on the Tahoe desktop. Pre-26 always uses the solid background; "
        "this in-app gallery shows the solid look regardless.")));
    return content;
}

QWidget* WidgetPlaygroundView::buildRenderingSection()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    QStringList modes;
    for (const auto& row : modeRows())
        modes << row.label;
    modePicker_ = new PlaygroundChoice(PlaygroundChoice::Style::radio, modes, content);
    modePicker_->setObjectName(QStringLiteral("modePicker"));
    // The choice reports only a position, which is looked up in modeRows() again. This works
    // because the labels were taken from the same function, so its rows must keep the same order
    // from call to call. The appearance choice below depends on appearanceRows() in the same way.
    connect(modePicker_, &PlaygroundChoice::activated, this, [this](int index) {
        const auto mode = modeRows()[index].value;
        change([mode](PlaygroundState& s) { s.mode = mode; });
    });
    syncs_.push_back([this] {
        const auto rows = modeRows();
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].value == state_.mode) modePicker_->setCurrentIndex(static_cast<int>(i));
    });
    column->addWidget(modePicker_);
    QStringList schemes;
    for (const auto& row : appearanceRows())
        schemes << row.label;
    appearancePicker_ = new PlaygroundChoice(PlaygroundChoice::Style::segmented, schemes, content);
    appearancePicker_->setObjectName(QStringLiteral("appearancePicker"));
    connect(appearancePicker_, &PlaygroundChoice::activated, this, [this](int index) {
        const auto scheme = appearanceRows()[index].value;
        change([scheme](PlaygroundState& s) { s.forcedScheme = scheme; });
    });
    // Each row's value is an optional, and so is the state's, so an empty one matches the row that
    // follows the system. Comparing values leaves the order of the rows free.
    syncs_.push_back([this] {
        const auto rows = appearanceRows();
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].value == state_.forcedScheme) appearancePicker_->setCurrentIndex(static_cast<int>(i));
    });
    column->addWidget(appearancePicker_);
    column->addWidget(note(QStringLiteral(
        "The system does the real desaturation for Monochrome/Tinted; these approximate it. For every state of every "
        "widget at once, run ambrel --render-widgets DIR and look through its contact sheets.")));
    return content;
}

// --- the right side ------------------------------------------------------------------------------

QWidget* WidgetPlaygroundView::buildPreviewPane()
{
    auto* pane = new QWidget;
    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(24, 12, 24, 12);
    QStringList kinds;
    for (const auto& row : galleryRows())
        kinds << row.label;
    showPicker_ = new PlaygroundChoice(PlaygroundChoice::Style::segmented, kinds, pane);
    showPicker_->setObjectName(QStringLiteral("showPicker"));
    showPicker_->setMaximumWidth(460);
    connect(showPicker_, &PlaygroundChoice::activated, this, [this](int index) {
        const auto kind = galleryRows()[index].value;
        change([kind](PlaygroundState& s) { s.galleryKind = kind; });
    });
    // Here the enum's number is used directly as the position, unlike the mode and appearance
    // choices, which search by value. The rows of galleryRows() must therefore stand in the enum's
    // order, counted from 0, or the wrong segment is marked.
    syncs_.push_back([this] { showPicker_->setCurrentIndex(static_cast<int>(state_.galleryKind)); });
    header->addWidget(showPicker_, 1);
    header->addStretch(0);
    column->addLayout(header);
    column->addWidget(hairline(pane));

    auto* scroll = new ScrollArea(Qt::Vertical | Qt::Horizontal, pane);
    scroll->setObjectName(QStringLiteral("previewScroll"));
    auto* padded = new QWidget;
    padded->setAutoFillBackground(false);
    auto* padding = new QVBoxLayout(padded);
    // 24 pt around the gallery, less its frames' own shadow margin.
    const int inset = 24 - WidgetPreviewFrame::kShadowMargin;
    padding->setContentsMargins(inset, inset, inset, inset);
    gallery_ = new WidgetDesignGallery(deps_.operatingSystemMajor, nullptr, padded);
    padding->addWidget(gallery_, 0, Qt::AlignTop | Qt::AlignLeft);
    padding->addStretch(1);
    scroll->setWidget(padded);
    column->addWidget(scroll, 1);
    return pane;
}

QWidget* WidgetPlaygroundView::buildDiagnostics()
{
    auto* strip = new TintedPane;
    strip->setObjectName(QStringLiteral("diagnosticsStrip"));
    strip->setFixedHeight(150);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(24);
    // The loop variable is a reference to the member's pointer, so each new layout is kept there
    // for renderDiagnostics() to fill. There must be one layout for each column that
    // diagnosticsColumns() returns, and the third one also takes the buttons.
    for (QVBoxLayout*& column : diagnosticsColumns_) {
        column = new QVBoxLayout;
        column->setSpacing(6);
        column->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        row->addLayout(column);
    }
    row->addStretch(1);

    // Both buttons are made once and belong to the strip at first, without a place in a layout.
    // renderDiagnostics() puts them under the third column, so they have to exist before the first
    // render.
    reveal_ = new PushButton(QStringLiteral("Reveal snapshot in Finder"), PushButton::Style::bordered,
                             ControlSize::small, strip);
    reveal_->setObjectName(QStringLiteral("revealButton"));
    connect(reveal_, &QAbstractButton::clicked, this, &WidgetPlaygroundView::revealSnapshot);
    recount_ =
        new PushButton(QStringLiteral("Recount widgets"), PushButton::Style::bordered, ControlSize::small, strip);
    recount_->setObjectName(QStringLiteral("recountButton"));
    connect(recount_, &QAbstractButton::clicked, this, &WidgetPlaygroundView::recountWidgets);
    return strip;
}

// --- actions -------------------------------------------------------------------------------------

void WidgetPlaygroundView::setFeedOn(bool on)
{
    // The feeder gets the state by reference because feeding has no meaning for the live source:
    // switching on while live also moves the state to Household. The render must come after the
    // call to show both changes.
    feeder_.setOn(on, state_);
    render();
}

void WidgetPlaygroundView::setSource(const PlaygroundSource& source)
{
    feeder_.setSource(source, state_);
    render();
}

void WidgetPlaygroundView::setCustomSample(const widgetbridge::WidgetCustomSample& sample)
{
    feeder_.setCustomSample(sample, state_);
    render();
}

// Publishes first and then asks again which widgets are placed, so one click renews both the
// widgets' data and the installed count.
void WidgetPlaygroundView::refreshPlacedWidgets()
{
    feeder_.refresh();
    recountWidgets();
}

void WidgetPlaygroundView::recountWidgets()
{
    // The answer comes on the centre's worker; it hops to the main thread and reaches the bridge only if it lives.
    deps_.widgetCenter.getCurrentConfigurations(
        [bridge = QPointer<widgetbridge::WidgetBridge>(&deps_.bridge), &scheduler = deps_.scheduler](
            platform::Result<std::vector<platform::WidgetConfigurationInfo>, QString> configurations) {
            // The lambda is mutable because the result is moved out of its capture. The bridge
            // pointer is tested inside the posted call, not before posting, since the bridge could
            // go away in between. The scheduler is captured by reference and must outlive the
            // request.
            scheduler.post([bridge, configurations = std::move(configurations)]() mutable {
                if (bridge) bridge->applyCurrentConfigurations(std::move(configurations));
            });
        });
}

void WidgetPlaygroundView::setBackgroundStyle(const QString& value)
{
    // The result decides what the diagnostics show as the playground's own error: a failure sets
    // it, and it stays until a later write succeeds and clears it.
    const auto written = writeBackgroundStyle(deps_.groupDefaults, value);
    if (!written) {
        // Nothing changed for the placed widgets, so nothing is published.
        ownError_ = written.error();
    } else {
        ownError_.reset();
        deps_.bridge.publish(QStringLiteral("playground-bg"), true);
    }
    render();
}

void WidgetPlaygroundView::revealSnapshot()
{
    // containerFolder is an optional callback; when it is not set, that counts the same as having
    // no container. The file is looked for at the moment of the click, so a snapshot written since
    // the last drawing is revealed itself and not just its folder.
    const std::optional<QString> container = deps_.containerFolder ? deps_.containerFolder() : std::nullopt;
    const bool written = container && QFileInfo(*container + QStringLiteral("/widget-snapshot.json")).isFile();
    const RevealTarget target = revealTarget(container, written);
    if (target.enabled) deps_.revealer.reveal(target.path);
    render();
}

// The common path for choices that matter only to this view: edit the state, then draw everything
// from it. Nothing is stored or published here, so edits of the source, the feed or the custom
// sample must go through the feeder instead. The edit runs before this returns.
void WidgetPlaygroundView::change(const std::function<void(PlaygroundState&)>& edit)
{
    edit(state_);
    render();
}

void WidgetPlaygroundView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Qt sends a show event each time a hidden widget is shown again. The flag keeps the start-up
    // work to the first one, so a later show does not take the source from the stored feed again.
    if (!appeared_) {
        appeared_ = true;
        onAppear();
    }
}

void WidgetPlaygroundView::onAppear()
{
    // Restoring comes before drawing, because it can replace the source the view was built with.
    // The count arrives later through the bridge and causes its own drawing by stateChanged.
    feeder_.restore(state_);
    recountWidgets();
    render();
}

// --- drawing the state ---------------------------------------------------------------------------

void WidgetPlaygroundView::render()
{
    // A control or the bridge may call back into render() while the closures run; the flag turns
    // such a nested call into a no-op and so prevents endless recursion. The flag is cleared only
    // on the last line, so an early return added in between would stop all later drawing.
    if (rendering_) return;
    rendering_ = true;
    for (const auto& sync : syncs_)
        sync();
    customSection_->setVisible(state_.source.kind == PlaygroundSource::Kind::customDevice);
    if (QWidget* top = window(); top && top->isWindow()) setWindowColorScheme(top, state_.forcedScheme);
    // The gallery gets its snapshot and its preview settings from the same state_, so a sample
    // made at the tick and the previews drawn for that tick agree on the time.
    gallery_->setInputs(galleryInputs(state_, displayedSnapshot()));
    gallery_->setPreviewSettings(WidgetPreviewSettings{state_.mode, state_.tick});
    renderDiagnostics();
    rendering_ = false;
}

// Runs with each render, so at each tick too, but rebuilds the rows only when their text has
// changed. The buttons are reused across rebuilds and the rows are not, which is why the buttons
// are moved out first and put back last.
void WidgetPlaygroundView::renderDiagnostics()
{
    const widgetbridge::WidgetBridgeState& bridge = deps_.bridge.state();
    DiagnosticsInputs inputs;
    inputs.installedWidgetCount = bridge.installedWidgetCount;
    inputs.lastWriteDate = bridge.lastWriteDate;
    inputs.lastReloadDate = bridge.lastReloadDate;
    inputs.reloadsLast24h = bridge.reloadsLast24h;
    inputs.lastSnapshot = bridge.lastSnapshot;
    inputs.containerAvailable = bridge.containerAvailable;
    // The bridge's error comes first. The playground's own error shows only while the bridge
    // reports none, and it is not lost meanwhile.
    inputs.lastError = bridge.lastError ? bridge.lastError : ownError_;
    const auto columns = diagnosticsColumns(inputs, diagnosticsTime);

    const std::optional<QString> container = deps_.containerFolder ? deps_.containerFolder() : std::nullopt;
    // Only the enabled flag and the reason are used here, and both depend on the container alone,
    // so false is passed for the file and the disk is not searched at each drawing. The click
    // works out the real path.
    const RevealTarget reveal = revealTarget(container, false);
    reveal_->setEnabled(reveal.enabled);
    reveal_->setToolTip(reveal.reason);
    // The button is updated above this test, because the container can change without any row
    // changing. Leaving the labels alone when nothing is new also keeps text the user has selected
    // in them, which a rebuild at each tick would lose.
    if (columns == shownDiagnostics_) return;
    shownDiagnostics_ = columns;

    const QFont font = systemFont(11);
    // The buttons outlive the rows they sit under.
    reveal_->setParent(this);
    recount_->setParent(this);
    for (std::size_t c = 0; c < columns.size(); ++c) {
        QVBoxLayout* column = diagnosticsColumns_[c];
        // takeAt() hands over the layout item but does not delete its widget, so both are deleted.
        // In the third column this includes the holder of the buttons from the last rebuild, and
        // Qt deletes children with their parent. Having been moved out above, the buttons survive,
        // even when this runs from a click on one of them.
        while (QLayoutItem* item = column->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        for (const DiagnosticsRow& row : columns[c]) {
            auto* line = new QWidget;
            auto* layout = new QHBoxLayout(line);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(6);
            layout->addWidget(
                systemColorLabel(row.label + QStringLiteral(":"), font, SystemColor::secondaryLabel, line));
            QLabel* value = systemColorLabel(row.value, font, SystemColor::label, line);
            value->setObjectName(QStringLiteral("diagnosticsValue"));
            value->setTextInteractionFlags(Qt::TextSelectableByMouse);
            layout->addWidget(value);
            layout->addStretch(1);
            column->addWidget(line);
        }
    }
    // The buttons sit under the container's rows.
    auto* buttons = new QWidget;
    auto* buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(8);
    reveal_->setParent(buttons);
    recount_->setParent(buttons);
    buttonRow->addWidget(reveal_);
    buttonRow->addWidget(recount_);
    buttonRow->addStretch(1);
    diagnosticsColumns_[2]->addWidget(buttons);
    // setParent() hides a widget, so after the moves both buttons have to be shown explicitly or
    // they would stay invisible from the second rebuild on.
    reveal_->show();
    recount_->show();
}

// Gives the rows as last drawn, not worked out anew, so they match what is on screen.
std::vector<std::vector<DiagnosticsRow>> WidgetPlaygroundView::diagnostics() const
{
    return shownDiagnostics_;
}

// --- the window ----------------------------------------------------------------------------------

WidgetPlaygroundWindowManager::WidgetPlaygroundWindowManager(
    std::function<WidgetPlaygroundView::Dependencies()> dependencies, LogManager* log, QObject* parent)
    : QObject(parent), dependencies_(std::move(dependencies)), log_(log)
{
}

// The window has no parent, so nothing else deletes it when the manager goes first. After a close
// the pointer is already null, and deleting null does nothing.
WidgetPlaygroundWindowManager::~WidgetPlaygroundWindowManager()
{
    delete window_.data();
}

// The view is looked up in the open window each time and not stored, so no stale pointer can
// remain after a close. The result is null while no window is open.
WidgetPlaygroundView* WidgetPlaygroundWindowManager::view() const
{
    return window_ ? window_->findChild<WidgetPlaygroundView*>() : nullptr;
}

void WidgetPlaygroundWindowManager::open()
{
    // With a window already open, asking again brings it to the front and keeps its state; the
    // dependencies are not requested a second time.
    if (window_) {
        window_->show();
        window_->raise();
        window_->activateWindow();
        return;
    }
    auto* window = new QWidget(nullptr, Qt::Window);
    window->setObjectName(QStringLiteral("widgetPlaygroundWindow"));
    window->setWindowTitle(QStringLiteral("Widget Playground"));
    // Closing drops the window and its view; the next open builds both anew.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setMinimumSize(900, 600);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    // The dependencies come from a callback, so they are fetched when a window is built and not
    // when the manager is. The window is the view's parent and deletes it on closing.
    auto* view = new WidgetPlaygroundView(dependencies_(), window);
    layout->addWidget(view);
    // Wide enough for every preview of the first gallery, as far as the screen allows, and never narrower than 1240.
    int width = view->fittingWidth();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        width = std::min(width, screen->availableGeometry().width());
    // The screen limit is applied before the lower bound, so the lower bound wins. A fitting width
    // of 1500 on a screen 1440 wide gives 1440, while a fitting width of 1100 gives 1240.
    window->resize(std::max(1240, width), 860);
    // Centring comes after the resize, because the offset is taken from the window's final
    // rectangle. Without a primary screen the position is left to the system.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - window->rect().center());
    window_ = window;
    window->show();
    window->raise();
    window->activateWindow();
    if (log_) log_->log(QStringLiteral("🧩 Widgets: playground window opened"), false);
}

} // namespace widgetpages
