/*
 * Builds a developer panel out of rows and cards, and keeps what it shows in step with the
 * charging service. The constructor creates the widgets through the make… methods, then connects
 * the service's changed signal to refresh() and calls it once. From then on refresh() copies the
 * service's state and the panel's own three values (preview level, chosen LED key, LED value) into
 * the widgets. User input travels the other way: the sliders and the key picker go through setters
 * that check the value, store it and refresh, while buttons and emulation switches call the
 * service directly. The builders must all have run before the first refresh(), which uses their
 * widgets without null checks. Small helpers above the class supply dividers, tiles, zero-margin
 * layouts and labels that grow with their wrapped text.
 */
#include "ui/developer/ChargingDebugTestSection.h"

#include "charging/ChargingService.h"
#include "charging/DischargeSafetyLatch.h"
#include "foundation/Localized.h"
#include "foundation/LogManager.h"
#include "platform/UserDefaults.h"
#include "ui/developer/ChargingDebugRules.h"
#include "ui/developer/DevSectionCard.h"
#include "ui/developer/DeveloperEnvironment.h"
#include "ui/dropdown/DropdownEnvironment.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/DeveloperSettingKeys.h"
#include "ui/kit/ModernSlider.h"
#include "ui/kit/PopUpButton.h"
#include "ui/kit/ScrollArea.h"
#include "ui/kit/SettingsSwitch.h"
#include "ui/kit/ShapeEffects.h"
#include "ui/kit/ShapePath.h"
#include "ui/kit/SymbolProvider.h"
#include "ui/kit/SystemFont.h"

#include <QtCore/QEvent>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QResizeEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

using namespace dropdown;
using namespace kit;
using namespace overlays;
using namespace foundation;
using namespace battery;

namespace developer {

namespace rules = chargingdebug;

namespace {

constexpr double kButtonTitleSize = 11;
// Caps the probe result's height; a longer result scrolls inside its box and doesn't stretch the
// panel.
constexpr int kResultBoxMaximumHeight = 140;

// One source for the font of the card headings and the preview level label, so that they stay
// alike.
QFont captionFont()
{
    return textStyleFont(TextStyle::caption1);
}

// A thin line across the panel, padded above and below.
class PanelDivider final : public QWidget {
public:
    PanelDivider(int padding, QWidget* parent) : QWidget(parent), padding_(padding)
    {
        // The line's one pixel plus the padding on both sides: a padding of 2 gives a height of 5,
        // with the line painted at y = 2.
        setFixedHeight(1 + 2 * padding);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(QRectF(0, padding_, width(), 1), systemColor(SystemColor::separator, colorSchemeOf(this)));
    }

private:
    int padding_;
};

// One notification-preview tile: the symbol in the tint's gradient, the title and a one-line subtitle, centred on
// a rounded rectangle filled with the tint at 12 % and outlined with it at 35 %.
class PreviewTileButton final : public QAbstractButton {
public:
    // Takes the tile by value and keeps its own copy, so the array it was built from may go away.
    PreviewTileButton(rules::PreviewTile tile, QWidget* parent) : QAbstractButton(parent), tile_(std::move(tile))
    {
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The painting reads tile_.title and not text(). The two agree because nothing changes the
        // title after construction.
        setText(tile_.title);
    }
    // Called for each tile on every refresh(); the comparison spares a repaint for tiles whose
    // subtitle did not change. The size hint depends on the fonts and not on the text, so no new
    // layout is requested.
    void setSubtitle(const QString& subtitle)
    {
        if (tile_.subtitle == subtitle) return;
        tile_.subtitle = subtitle;
        update();
    }
    const QString& subtitle() const { return tile_.subtitle; }
    QSize sizeHint() const override
    {
        // Mirrors the vertical steps of paintEvent(): margin 6, symbol 17.5, gap 2, title line,
        // gap 2, subtitle line, margin 6. With font heights of 14 and 11 that makes 33.5 + 25 =
        // 58.5, rounded up to 59. A change to either place has to be made in the other, or the
        // subtitle is clipped or the tile gets uneven margins.
        const double height = 6 + 14 * 1.25 + 2 + QFontMetricsF(systemFont(11, FontWeight::semibold)).height() + 2 +
                              QFontMetricsF(systemFont(9)).height() + 6;
        return {120, static_cast<int>(std::ceil(height))};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ColorScheme scheme = colorSchemeOf(this);
        const QColor tint = systemColor(tile_.tint, scheme);
        // Inset by half of the 0.5 outline width, so the stroke, which is centred on the path,
        // lies wholly inside the widget.
        const QPainterPath shape = continuousRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), 6);
        // The stronger fill while the mouse button is held is the tile's pressed state.
        painter.fillPath(shape, withOpacity(tint, isDown() ? 0.22 : 0.12));
        strokePath(painter, shape, withOpacity(tint, 0.35), 0.5);

        // y runs down the tile as each part is drawn; the steps are those added up in sizeHint().
        double y = 6;
        const QRectF symbolRect(0, y, width(), 14 * 1.25);
        SymbolProvider::shared().paintGradient(painter, symbolRect, tile_.symbol, {14, FontWeight::medium, tint});
        y += symbolRect.height() + 2;
        const QFont titleFont = systemFont(11, FontWeight::semibold);
        const double titleHeight = QFontMetricsF(titleFont).height();
        painter.setFont(titleFont);
        painter.setPen(systemColor(SystemColor::label, scheme));
        painter.drawText(QRectF(2, y, width() - 4, titleHeight), Qt::AlignCenter | Qt::TextSingleLine, tile_.title);
        y += titleHeight + 2;
        const QFont subtitleFont = systemFont(9);
        painter.setFont(subtitleFont);
        painter.setPen(systemColor(SystemColor::secondaryLabel, scheme));
        // Shortened at paint time for the current width, so the stored subtitle stays whole and
        // more of it appears when the tile widens.
        const QString subtitle =
            QFontMetricsF(subtitleFont).elidedText(tile_.subtitle, Qt::ElideRight, width() - 4, Qt::TextSingleLine);
        painter.drawText(QRectF(2, y, width() - 4, QFontMetricsF(subtitleFont).height()),
                         Qt::AlignCenter | Qt::TextSingleLine, subtitle);
    }

private:
    rules::PreviewTile tile_;
};

// The LED lab's result box: a continuous rounded rectangle of radius 6 filled with green at 8 %.
class ResultPlate final : public QWidget {
public:
    explicit ResultPlate(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(continuousRoundedRect(QRectF(rect()), 6),
                         withOpacity(systemColor(SystemColor::green, colorSchemeOf(this)), 0.08));
    }
};

// Returns a layout without a parent. The caller has to give it to another layout or to wrap(),
// which then takes over its ownership.
QHBoxLayout* row(int spacing)
{
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

QWidget* wrap(QLayout* layout, QWidget* parent)
{
    // Setting the layout makes the holder the parent of the widgets in it. That is why the
    // builders can create their widgets with the section as parent and still have them end up
    // inside the holder.
    auto* holder = new QWidget(parent);
    holder->setLayout(layout);
    return holder;
}

// Keeps a wrapping label as high as its lines at its width: the developer section's scroll area sizes its content
// by size hints, which know nothing of a label's height for a width.
class FollowsWrappedHeight final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only resizes are watched, since a new width is what changes the line count. The minimum
        // height follows in both directions: a label that wraps onto three lines when narrow gets
        // a smaller minimum again once it is wide enough for one.
        if (event->type() == QEvent::Resize)
            if (auto* label = qobject_cast<QLabel*>(watched)) {
                // heightForWidth() gives -1 for a label that has no height for a width, which the
                // test for a positive height leaves out. Skipping an unchanged height matters
                // because setting the minimum can resize the label again; at the same width the
                // second pass finds the same height and stops.
                const int height = label->heightForWidth(label->width());
                if (height > 0 && height != label->minimumHeight()) label->setMinimumHeight(height);
            }
        // False lets the resize go on to the label itself, which still has to handle it.
        return false;
    }
};

QLabel* wrappingLabel(const QString& text, const QFont& font, SystemColor color, QWidget* parent)
{
    auto* label = new DevLabel(text, font, color, parent);
    label->setWordWrap(true);
    // The filter is a child of the label it watches, so it is deleted with it and needs no other
    // owner.
    label->installEventFilter(new FollowsWrappedHeight(label));
    return label;
}

} // namespace

// --- DebugPanelButton

DebugPanelButton::DebugPanelButton(const SymbolName& symbol, const QString& title, SystemColor tint,
                                   double verticalPadding, QWidget* parent)
    : QAbstractButton(parent), symbol_(symbol), tint_(tint), verticalPadding_(verticalPadding)
{
    setText(title);
    // The title is measured and painted with font(), so this one call governs both.
    setFont(systemFont(kButtonTitleSize));
    setCursor(Qt::PointingHandCursor);
    // Vertically fixed, so a layout gives the button exactly the height of its size hint. The
    // policy carries no height-for-width flag, which leaves sizeHint() as the way a wrapped
    // title's height reaches the layout.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Swaps symbol, title and colour in place, which lets one button serve both pause states.
void DebugPanelButton::setLook(const SymbolName& symbol, const QString& title, SystemColor tint)
{
    symbol_ = symbol;
    tint_ = tint;
    setText(title);
    // The hint depends on the title's length and on whether there is a symbol, so the layout has
    // to ask again. The repaint below covers a change of colour or symbol alone, for which
    // setText() does nothing when the title is the same.
    updateGeometry();
    update();
}

double DebugPanelButton::symbolSpace() const
{
    // Width taken by the symbol's box and the gap after it: 13.75 + 4 = 17.75, or 0 without a
    // symbol, so that a title on its own is centred exactly. Measuring and painting both use this
    // value.
    return symbol_.isEmpty() ? 0 : kButtonTitleSize * 1.25 + 4;
}

QRectF DebugPanelButton::titleBounds(int width) const
{
    // A title wider than the bezel wraps at word breaks onto more lines, centred; it is never cut.
    const double available = std::max(1.0, width - 8 - symbolSpace());
    // The height of 1e4 leaves room for any number of lines, so only the width limits the result.
    // A button 120 wide with a symbol leaves 120 - 8 - 17.75 = 94.25 for the title. The lower
    // bound of 1 above keeps the rectangle valid when the button is narrower than its own margins.
    return QFontMetricsF(font()).boundingRect(QRectF(0, 0, available, 1e4), Qt::AlignHCenter | Qt::TextWordWrap,
                                              text());
}

int DebugPanelButton::heightForWidth(int width) const
{
    // Before the button has a width there is nothing to wrap against, so one line is assumed.
    const double title = width > 0 ? titleBounds(width).height() : QFontMetricsF(font()).height();
    // A title line lower than 15 still counts as 15, which keeps one-line buttons equally high.
    // With a padding of 4, one line of 14 gives 15 + 8 + 2 = 25, and two lines of 28 give 28 + 8 +
    // 2 = 38.
    return static_cast<int>(std::ceil(std::max(title, 15.0) + 2 * verticalPadding_ + 2));
}

QSize DebugPanelButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // The 10 is 2 more than the 8 that titleBounds() takes off, so at this width the title stays
    // on one line. An advance of 60 with a symbol gives 87.75, rounded up to 88, which leaves
    // 62.25 for the 60.
    const int oneLine = static_cast<int>(std::ceil(symbolSpace() + metrics.horizontalAdvance(text()) + 10));
    // The developer section's scroll area sizes its content by size hints, so the hint's height is the one for the
    // width the button has been given.
    return {oneLine, heightForWidth(width() > 0 && width() < oneLine ? width() : oneLine)};
}

QSize DebugPanelButton::minimumSizeHint() const
{
    // The small minimum width lets a row squeeze the button below its one-line width, so that the
    // title wraps. The height comes from sizeHint(), so the wrapped lines are still given room.
    return {40, sizeHint().height()};
}

void DebugPanelButton::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    // The hint depends on the current width, so the layout must be told when a new width changes
    // the line count. Comparing heights first keeps ordinary resizes from starting another layout
    // pass. An invalid old size has a width of -1, which counts as one line.
    if (heightForWidth(event->size().width()) != heightForWidth(event->oldSize().width())) updateGeometry();
}

void DebugPanelButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = colorSchemeOf(this);
    const QColor tint = systemColor(tint_, scheme);
    // Half of the outline's width of 1, so the stroke stays inside the widget.
    const QPainterPath bezel = continuousRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5);
    painter.fillPath(bezel, withOpacity(tint, isDown() ? 0.28 : 0.14));
    strokePath(painter, bezel, withOpacity(systemColor(SystemColor::label, scheme), 0.1), 1);
    // Disabling greys the title and the symbol; the bezel keeps its tint.
    const QColor content = isEnabled() ? tint : withOpacity(systemColor(SystemColor::secondaryLabel, scheme), 0.6);

    const QRectF title = titleBounds(width());
    // Symbol and title are centred as one group: in a width of 120, a symbol and a title of 60
    // take 77.75, so the symbol starts at 21.125 and the title at 38.875.
    const double contentWidth = symbolSpace() + title.width();
    double x = (width() - contentWidth) / 2;
    if (!symbol_.isEmpty()) {
        SymbolProvider::shared().paint(painter, QRectF(x, 0, kButtonTitleSize * 1.25, height()), symbol_,
                                       {kButtonTitleSize, FontWeight::regular, content});
        x += symbolSpace();
    }
    painter.setFont(font());
    painter.setPen(content);
    painter.drawText(QRectF(x, (height() - title.height()) / 2, title.width(), title.height()),
                     Qt::AlignHCenter | Qt::TextWordWrap, text());
}

// --- ChargingDebugTestSection

ChargingDebugTestSection::ChargingDebugTestSection(DeveloperEnvironment& env, QWidget* parent)
    : QWidget(parent), env_(env), service_(env.dropdown.charging), previewLimit_(rules::kPreviewLimitInitial),
      ledSelectedKey_(QString::fromLatin1(rules::kDefaultLEDKey))
{
    // The builders below read previewLimit_ and ledSelectedKey_, which is why both get their
    // starting values in the initializer list. The order of the calls is the order on screen.
    setObjectName(QStringLiteral("chargingDebugTestSection"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(10);
    stack->addWidget(makePreviewHeader());
    stack->addWidget(makePreviewLimitRow());
    stack->addWidget(makePreviewGrid());
    stack->addWidget(new PanelDivider(2, this));
    stack->addWidget(makePausedSimulationRow());
    auto* note = wrappingLabel(localized(QStringLiteral("These controls only affect the UI — they don't write to the "
                                                        "SMC."),
                                         "Developer tools: note under the charging notification previews"),
                               systemFont(10), SystemColor::secondaryLabel, this);
    note->setContentsMargins(0, 2, 0, 0);
    stack->addWidget(note);
    stack->addWidget(new PanelDivider(2, this));
    stack->addWidget(makeSafetyStatesCard());
    stack->addWidget(new PanelDivider(2, this));
    stack->addWidget(makeLEDKeyProbeCard());
    stack->addWidget(new PanelDivider(2, this));
    stack->addWidget(makeIPhoneIntelPreviewRow());

    // Connected after the builders, because a changed signal arriving earlier would reach
    // refresh() with widget pointers that are not set yet. The call that follows fills the labels
    // that were created empty.
    connect(&service_, &charging::ChargingService::changed, this, &ChargingDebugTestSection::refresh);
    refresh();
}

ChargingDebugTestSection::~ChargingDebugTestSection() = default;

QWidget* ChargingDebugTestSection::makePreviewHeader()
{
    auto* layout = row(6);
    layout->addWidget(new DevSymbolView("bolt.heart.fill"_sym, 12, FontWeight::regular, SystemColor::green,
                                        DevSymbolView::naturalFrame("bolt.heart.fill"_sym, 12, FontWeight::regular),
                                        this));
    layout->addWidget(wrappingLabel(QStringLiteral("Charge Limit — Notification Preview"), captionFont(),
                                    SystemColor::secondaryLabel, this),
                      1);
    // Created empty; refresh() supplies the word and its colour.
    previewStatus_ = new DevLabel(QString(), systemFont(10, FontWeight::medium, FontDesign::monospaced),
                                  SystemColor::secondaryLabel, this);
    previewStatus_->setObjectName(QStringLiteral("previewHelperStatus"));
    layout->addWidget(previewStatus_);
    return wrap(layout, this);
}

QWidget* ChargingDebugTestSection::makePreviewLimitRow()
{
    auto* layout = row(6);
    previewLimitLabel_ = new DevLabel(QString(), captionFont(), SystemColor::label, this);
    previewLimitLabel_->setObjectName(QStringLiteral("previewLimitLabel"));
    // A fixed width keeps the slider beside it from shifting when the text grows from "80%" to
    // "100%".
    previewLimitLabel_->setFixedWidth(100);
    layout->addWidget(previewLimitLabel_);
    // The slider reads and writes previewLimit_ through the two callbacks, so the member is the
    // single place where the level is kept. That is also why refresh() only has to repaint the
    // slider.
    previewSlider_ =
        new ModernSlider({[this] { return previewLimit_; }, [this](double v) { setPreviewLimit(v); }},
                         rules::kPreviewLimitMinimum, rules::kPreviewLimitMaximum, 1, SystemColor::green, this);
    previewSlider_->setObjectName(QStringLiteral("previewLimitSlider"));
    layout->addWidget(previewSlider_, 1);
    return wrap(layout, this);
}

QWidget* ChargingDebugTestSection::makePreviewGrid()
{
    auto* grid = new QVBoxLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(6);
    const auto tiles = rules::previewTiles(previewLimit_);
    for (std::size_t r = 0; r < 3; ++r) {
        auto* line = row(6);
        for (std::size_t c = 0; c < 2; ++c) {
            // Row by row: row 2, column 1 is tile 2 * 2 + 1 = 5, the last. The 3 and 2 of the
            // loops have to match the array's six tiles.
            const rules::PreviewTile& tile = tiles[r * 2 + c];
            auto* button = new PreviewTileButton(tile, this);
            button->setObjectName(QStringLiteral("previewTile%1").arg(r * 2 + c));
            // Copied for the click handler, since the tile belongs to an array that is gone when
            // this method returns.
            const std::optional<charging::NotificationKind> kind = tile.kind;
            connect(button, &QAbstractButton::clicked, this, [this, kind] {
                if (kind)
                    previewNotification(*kind);
                else
                    previewLegacyToast();
            });
            // The order of insertion matters: refresh() matches this list with the rules' array by
            // index, and casts the entries to PreviewTileButton, so nothing else may be added to
            // it.
            tiles_.push_back(button);
            line->addWidget(button, 1);
        }
        grid->addLayout(line);
    }
    return wrap(grid, this);
}

QWidget* ChargingDebugTestSection::makePausedSimulationRow()
{
    auto* layout = row(6);
    // The look is taken from the service's state at this moment; refresh() replaces it through
    // setLook() whenever that state changes.
    const rules::PauseButtonLook look = rules::pauseButtonLook(service_.isChargingPausedByUs());
    pauseButton_ = new DebugPanelButton(look.symbol, look.title, look.tint, 4, this);
    pauseButton_->setObjectName(QStringLiteral("pauseSimulationButton"));
    connect(pauseButton_, &QAbstractButton::clicked, this, &ChargingDebugTestSection::togglePausedByUs);
    layout->addWidget(pauseButton_, 1);
    auto* refreshButton = new DebugPanelButton(
        "arrow.clockwise"_sym, localized(QStringLiteral("Refresh status"), "Developer tools: checks the helper again"),
        SystemColor::gray, 4, this);
    refreshButton->setObjectName(QStringLiteral("refreshHelperButton"));
    connect(refreshButton, &QAbstractButton::clicked, this, &ChargingDebugTestSection::recheckHelper);
    layout->addWidget(refreshButton, 1);
    return wrap(layout, this);
}

QWidget* ChargingDebugTestSection::makeSafetyStatesCard()
{
    auto* card = new QVBoxLayout;
    card->setContentsMargins(0, 0, 0, 0);
    card->setSpacing(6);
    auto* header = row(6);
    header->addWidget(new DevSymbolView(
        "exclamationmark.shield.fill"_sym, 12, FontWeight::regular, SystemColor::orange,
        DevSymbolView::naturalFrame("exclamationmark.shield.fill"_sym, 12, FontWeight::regular), this));
    header->addWidget(wrappingLabel(QStringLiteral("Safety States (macOS 27 / conflicts)"), captionFont(),
                                    SystemColor::secondaryLabel, this),
                      1);
    card->addLayout(header);

    int index = 0;
    for (const rules::EmulationSwitchInfo& info : rules::emulationSwitches()) {
        auto* line = row(6);
        // The switch gets its colour once, resolved for the light scheme, unlike the panel's
        // buttons, which look theirs up each time they paint.
        auto* toggle = new SettingsSwitch(systemColor(info.tint, ColorScheme::light), SettingsSwitch::Size::mini, this);
        toggle->setObjectName(QStringLiteral("emulationSwitch%1").arg(index++));
        toggle->setText(QString::fromUtf8(info.label));
        toggle->setToolTip(info.tooltip);
        // A pointer to the member that this switch controls, copied because info lives no longer
        // than the loop. It lets one handler serve all five switches.
        const auto flag = info.flag;
        connect(toggle, &QAbstractButton::toggled, this, [this, flag](bool on) {
            // Reads the whole emulation, changes one flag and writes it all back, so the other
            // switches keep their state: with betaOS on, turning on unsupportedUI leaves both on.
            charging::ChargingService::DebugEmulation emulation = service_.debugEmulation();
            emulation.*flag = on;
            service_.setDebugEmulation(emulation);
        });
        // refresh() pairs this list by index with a new call of emulationSwitches(), so there must
        // be one entry for each element, in the same order.
        emulationSwitches_.push_back(toggle);
        line->addWidget(toggle);
        auto* label = wrappingLabel(QString::fromUtf8(info.label), systemFont(11), SystemColor::label, this);
        label->setToolTip(info.tooltip);
        line->addWidget(label, 1);
        card->addLayout(line);
    }

    auto* trips = row(6);
    const struct {
        SymbolName symbol;
        const char* title;
        SystemColor tint;
        charging::DischargeSafetyReason reason;
        QString tooltip;
        const char* name;
    } tripButtons[] = {
        {"power"_sym, "Trip Latch: Reboot", SystemColor::red, charging::DischargeSafetyReason::rebootLoop,
         localized(QStringLiteral("Fires the REAL safety latch (reboot-loop flavor): notification + explanation row in "
                                  "the Auto Discharge card. Also turns Auto/Force Discharge off."),
                   "Developer tools: tooltip of the reboot-loop latch trip button"),
         "tripLatchRebootButton"},
        {"arrow.triangle.2.circlepath"_sym, "Trip Latch: Cycling", SystemColor::orange,
         charging::DischargeSafetyReason::oscillation,
         localized(QStringLiteral("Fires the REAL safety latch (rapid-cycling flavor): notification + explanation row "
                                  "in the Auto Discharge card. Also turns Auto/Force Discharge off."),
                   "Developer tools: tooltip of the rapid-cycling latch trip button"),
         "tripLatchCyclingButton"},
    };
    // One button for each table row. The reason is copied into the handler, because the table is
    // local to this method.
    for (const auto& trip : tripButtons) {
        auto* button = new DebugPanelButton(trip.symbol, QString::fromUtf8(trip.title), trip.tint, 3, this);
        button->setObjectName(QString::fromLatin1(trip.name));
        button->setToolTip(trip.tooltip);
        const charging::DischargeSafetyReason reason = trip.reason;
        // Unlike the switches above, which set the debug emulation, these act on the service's own
        // discharge latch.
        connect(button, &QAbstractButton::clicked, this, [this, reason] { tripSafetyLatch(reason); });
        trips->addWidget(button, 1);
    }
    card->addLayout(trips);
    auto* clear =
        new DebugPanelButton("checkmark.shield"_sym, QStringLiteral("Clear Safety Latch"), SystemColor::green, 3, this);
    clear->setObjectName(QStringLiteral("clearLatchButton"));
    clear->setToolTip(localized(QStringLiteral("Clears the latch flag and reason. Does not re-enable Auto Discharge — "
                                               "flip its toggle in Settings → Charging yourself."),
                                "Developer tools: tooltip of the clear latch button"));
    // The panel shows nothing of the latch's state, so clearing it needs no refresh here.
    connect(clear, &QAbstractButton::clicked, this, [this] { service_.dischargeSafetyLatch().clearForDebug(); });
    card->addWidget(clear);
    return wrap(card, this);
}

QWidget* ChargingDebugTestSection::makeLEDKeyProbeCard()
{
    auto* card = new QVBoxLayout;
    card->setContentsMargins(0, 0, 0, 0);
    card->setSpacing(6);

    auto* header = row(6);
    header->addWidget(new DevSymbolView("cable.connector"_sym, 12, FontWeight::regular, SystemColor::green,
                                        DevSymbolView::naturalFrame("cable.connector"_sym, 12, FontWeight::regular),
                                        this));
    header->addWidget(wrappingLabel(QStringLiteral("MagSafe LED — Key Probe (read-only)"), captionFont(),
                                    SystemColor::secondaryLabel, this),
                      1);
    card->addLayout(header);
    // The dropdown is too narrow for the title, the status and the button on one line: the status word and the
    // button follow on a line of their own under the title.
    header = row(6);
    // Indents the second line by the symbol's width and the row's gap, so that the status word
    // starts under the title.
    header->addSpacing(DevSymbolView::naturalFrame("cable.connector"_sym, 12, FontWeight::regular).width() + 6);
    ledStatus_ = new DevLabel(QString(), systemFont(10, FontWeight::medium, FontDesign::monospaced),
                              SystemColor::secondaryLabel, this);
    ledStatus_->setObjectName(QStringLiteral("ledHelperStatus"));
    header->addWidget(ledStatus_);
    header->addStretch(1);
    auto* probe = new DebugPanelButton(
        "magnifyingglass"_sym,
        localized(QStringLiteral("Probe keys"), "Developer tools: reads the MagSafe light's candidate SMC keys"),
        SystemColor::green, 2, this);
    probe->setObjectName(QStringLiteral("probeKeysButton"));
    // Replaces the expanding policy set by the button's constructor; the button keeps its one-line
    // width and the stretch before it pushes it to the right edge.
    probe->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(probe, &QAbstractButton::clicked, this, [this] { service_.cableLight().probeKeys(); });
    header->addWidget(probe);
    card->addLayout(header);

    auto* reinstall =
        new DebugPanelButton("arrow.triangle.2.circlepath"_sym,
                             localized(QStringLiteral("Reinstall helper (fixes “couldn’t communicate”)"),
                                       "Developer tools: unregisters and registers the privileged helper again"),
                             SystemColor::blue, 3, this);
    reinstall->setObjectName(QStringLiteral("reinstallHelperButton"));
    connect(reinstall, &QAbstractButton::clicked, this, [this] { service_.helperHealth().reinstallHelper(); });
    card->addWidget(reinstall);

    // Shares its place with the result box below: refresh() shows the instruction while there is
    // no probe result and the box once there is one, never both.
    ledInstruction_ = wrappingLabel(
        localized(QStringLiteral("Tap “Probe keys” while plugged in, then unplug and probe again. Compare the bytes — "
                                 "the key whose value flips with the LED color is the one we want."),
                  "Developer tools: how to find the MagSafe light's key"),
        systemFont(10), SystemColor::secondaryLabel, this);
    ledInstruction_->setObjectName(QStringLiteral("ledInstruction"));
    card->addWidget(ledInstruction_);

    ledResultBox_ = new ScrollArea(Qt::Vertical, this);
    ledResultBox_->setObjectName(QStringLiteral("ledResultBox"));
    ledResultBox_->setMaximumHeight(kResultBoxMaximumHeight);
    auto* resultPlate = new ResultPlate(ledResultBox_);
    auto* plateLayout = new QVBoxLayout(resultPlate);
    plateLayout->setContentsMargins(8, 8, 8, 8);
    ledResultText_ = new DevLabel(QString(), systemFont(11, FontWeight::regular, FontDesign::monospaced),
                                  SystemColor::label, resultPlate);
    ledResultText_->setObjectName(QStringLiteral("ledResultText"));
    // Keeps Qt from taking angle brackets or similar characters in the probe's output for markup.
    ledResultText_->setTextFormat(Qt::PlainText);
    // Lets the bytes be selected and copied, for comparing one probe with the next.
    ledResultText_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    ledResultText_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ledResultText_->setWordWrap(true);
    plateLayout->addWidget(ledResultText_);
    ledResultBox_->setWidget(resultPlate);
    // The plate draws the box; the scroll area and its viewport show what lies behind them.
    ledResultBox_->setAutoFillBackground(false);
    card->addWidget(ledResultBox_);

    auto* writeRow = row(6);
    ledKeyPicker_ = new PopUpButton(PopUpButton::Style::bordered, ControlSize::small, this);
    ledKeyPicker_->setObjectName(QStringLiteral("ledKeyPicker"));
    // Each key is both the item's text and its data, which lets findData() turn ledSelectedKey_
    // back into an index here and in refresh().
    for (const QString& key : rules::ledCandidateKeys())
        ledKeyPicker_->addItem(key, key);
    ledKeyPicker_->setFixedWidth(90);
    ledKeyPicker_->setCurrentIndex(ledKeyPicker_->findData(ledSelectedKey_));
    connect(ledKeyPicker_, &PopUpButton::activated, this,
            [this](int index) { setLEDSelectedKey(ledKeyPicker_->itemData(index).toString()); });
    writeRow->addWidget(ledKeyPicker_);
    ledValueReadout_ =
        new DevLabel(QString(), systemFont(11, FontWeight::regular, FontDesign::monospaced), SystemColor::label, this);
    ledValueReadout_->setObjectName(QStringLiteral("ledValueReadout"));
    ledValueReadout_->setFixedWidth(58);
    writeRow->addWidget(ledValueReadout_);
    // Whole steps from 0 to the maximum of 8, bound to ledWriteValue_ in the same way as the
    // preview slider is to its level.
    ledSlider_ = new ModernSlider({[this] { return ledWriteValue_; }, [this](double v) { setLEDWriteValue(v); }}, 0,
                                  rules::kLEDValueMaximum, 1, SystemColor::green, this);
    ledSlider_->setObjectName(QStringLiteral("ledValueSlider"));
    ledSlider_->setMinimumWidth(40);
    ledSlider_->setMaximumWidth(90);
    writeRow->addWidget(ledSlider_, 1);
    // The empty symbol makes symbolSpace() 0, so the title alone is centred.
    auto* write = new DebugPanelButton(
        {}, localized(QStringLiteral("Write"), "Developer tools: writes the chosen value to the chosen SMC key"),
        SystemColor::green, 2, this);
    write->setObjectName(QStringLiteral("ledWriteButton"));
    write->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(write, &QAbstractButton::clicked, this, &ChargingDebugTestSection::writeSelectedLEDValue);
    writeRow->addWidget(write);
    writeRow->addStretch(1);
    card->addLayout(writeRow);

    auto* restoreRow = row(6);
    // Kept as a member because refresh() enables it only while the service holds original values
    // to write back.
    restoreButton_ = new DebugPanelButton(
        "arrow.uturn.backward"_sym,
        localized(QStringLiteral("Restore to auto"), "Developer tools: writes back the MagSafe light's first byte"),
        SystemColor::orange, 2, this);
    restoreButton_->setObjectName(QStringLiteral("ledRestoreButton"));
    restoreButton_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(restoreButton_, &QAbstractButton::clicked, this, [this] { service_.cableLight().restoreOriginalValue(); });
    restoreRow->addWidget(restoreButton_);
    restoreRow->addWidget(wrappingLabel(localized(QStringLiteral("Or just unplug/replug — hardware retakes the LED."),
                                                  "Developer tools: hint beside the MagSafe light's restore button"),
                                        systemFont(9), SystemColor::secondaryLabel, this),
                          1);
    card->addLayout(restoreRow);
    auto* holder = wrap(card, this);
    holder->setObjectName(QStringLiteral("ledKeyProbeCard"));
    return holder;
}

QWidget* ChargingDebugTestSection::makeIPhoneIntelPreviewRow()
{
    auto* layout = row(8);
    layout->addWidget(new DevSymbolView("cpu"_sym, 12, FontWeight::regular, SystemColor::purple,
                                        DevSymbolView::naturalFrame("cpu"_sym, 12, FontWeight::regular), this));
    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(1);
    texts->addWidget(new DevLabel(localized(QStringLiteral("Preview iPhone panel as Intel"),
                                            "Developer tools: title of the iPhone page's Intel preview switch"),
                                  systemFont(11, FontWeight::medium), SystemColor::label, this));
    texts->addWidget(
        wrappingLabel(localized(QStringLiteral("Forces the “Apple Silicon only” message in Settings → iPhone & iPad."),
                                "Developer tools: subtitle of the iPhone page's Intel preview switch"),
                      systemFont(9), SystemColor::secondaryLabel, this));
    layout->addLayout(texts, 1);
    auto* toggle =
        new SettingsSwitch(systemColor(SystemColor::green, ColorScheme::light), SettingsSwitch::Size::mini, this);
    toggle->setObjectName(QStringLiteral("iPhoneIntelSwitch"));
    toggle->setText(localized(QStringLiteral("Preview iPhone panel as Intel"),
                              "Developer tools: title of the iPhone page's Intel preview switch"));
    // This switch is tied to a stored setting and not to the service, so refresh() leaves it
    // alone.
    bindSwitch(toggle, env_.dropdown.defaults, developersettings::kForceIntelIOSView);
    layout->addWidget(toggle);
    return wrap(layout, this);
}

// Brings every changing widget up to date, whichever value changed. It runs on the service's
// changed signal and after each setter, so it must not itself write to the service or call a
// setter that refreshes.
void ChargingDebugTestSection::refresh()
{
    const rules::HelperStatusLook status = rules::helperStatusLook(service_.helperStatus());
    previewStatus_->setText(status.word);
    previewStatus_->setColor(status.color);
    ledStatus_->setText(QStringLiteral("helper: ") + status.word);
    ledStatus_->setColor(status.color);

    previewLimitLabel_->setText(rules::previewLimitText(previewLimit_));
    previewSlider_->update();
    const auto tiles = rules::previewTiles(previewLimit_);
    // Only the subtitles are renewed, since symbol, tint and title were fixed when the tiles were
    // built. The double bound stops at the shorter of the two lists.
    for (std::size_t i = 0; i < tiles_.size() && i < tiles.size(); ++i)
        static_cast<PreviewTileButton*>(tiles_[i])->setSubtitle(tiles[i].subtitle);

    const rules::PauseButtonLook pause = rules::pauseButtonLook(service_.isChargingPausedByUs());
    pauseButton_->setLook(pause.symbol, pause.title, pause.tint);

    const charging::ChargingService::DebugEmulation& emulation = service_.debugEmulation();
    const auto switches = rules::emulationSwitches();
    for (std::size_t i = 0; i < emulationSwitches_.size(); ++i) {
        // A plain setChecked() would emit toggled when the state differs, and the handler would
        // then write the emulation back to the service from inside this update.
        emulationSwitches_[i]->setCheckedSilently(emulation.*(switches[i].flag));
        // Enabling is separate from the checked state, so a switch that another layout greys out
        // still shows its own flag.
        emulationSwitches_[i]->setEnabled(!rules::isDisabled(switches[i].which, emulation));
    }

    const QString& result = service_.cableLight().lastProbeResult();
    // An empty result means there is nothing to show yet; the two opposite conditions keep exactly
    // one of the widgets visible.
    ledInstruction_->setVisible(result.isEmpty());
    ledResultBox_->setVisible(!result.isEmpty());
    ledResultText_->setText(result);
    ledValueReadout_->setText(rules::ledValueReadout(ledWriteValue_));
    ledSlider_->update();
    // Repeats the selection from the member, so the picker always shows the key that Write will
    // use.
    ledKeyPicker_->setCurrentIndex(ledKeyPicker_->findData(ledSelectedKey_));
    restoreButton_->setEnabled(!service_.cableLight().originalValues().empty());
}

// Stores the level as a whole percent within 50 to 100: 79.6 becomes 80, and 49.2 is rounded to 49
// and then raised to 50.
void ChargingDebugTestSection::setPreviewLimit(double value)
{
    // A NaN would pass through the rounding and the clamping unchanged and become the stored
    // level, so values that are not finite are dropped.
    if (!std::isfinite(value)) return;
    const double clamped = std::clamp(std::round(value), static_cast<double>(rules::kPreviewLimitMinimum),
                                      static_cast<double>(rules::kPreviewLimitMaximum));
    // Small slider movements within the same percent end here and don't refresh the whole panel.
    if (clamped == previewLimit_) return;
    previewLimit_ = clamped;
    refresh();
}

void ChargingDebugTestSection::setLEDSelectedKey(const QString& key)
{
    // Accepts nothing but the candidate keys, so ledSelectedKey_ always has an entry in the picker
    // and findData() finds it.
    if (!rules::ledCandidateKeys().contains(key) || key == ledSelectedKey_) return;
    ledSelectedKey_ = key;
    refresh();
}

void ChargingDebugTestSection::setLEDWriteValue(double value)
{
    // Converted with the same rule as the write itself, so the slider and the read-out show the
    // integer that will be sent. Unlike the preview level it is truncated: 3.9 gives 3, and 12 is
    // held at 8.
    const double whole = static_cast<double>(rules::ledWriteInteger(value));
    if (whole == ledWriteValue_) return;
    ledWriteValue_ = whole;
    refresh();
}

void ChargingDebugTestSection::previewNotification(charging::NotificationKind kind)
{
    service_.previewNotification(kind);
}

void ChargingDebugTestSection::previewLegacyToast()
{
    // The callback may be unset; the click then leaves a log line and shows nothing.
    if (!env_.actions.showToast) {
        env_.dropdown.log.log(QStringLiteral("⚠️ Developer tools: no toast presenter for the generic preview"));
        return;
    }
    ToastContent toast;
    // The setter keeps the level whole, so the cast loses nothing: 80.0 becomes 80.
    toast.level = static_cast<std::int64_t>(previewLimit_);
    toast.isCharging = false;
    toast.alertType = AlertType::charged;
    env_.actions.showToast(toast);
}

void ChargingDebugTestSection::togglePausedByUs()
{
    // Asks the service for the opposite of its current state. The panel keeps no pause flag of its
    // own, so the button changes its look only when refresh() reads the service again.
    service_.previewChargingPausedByUs(!service_.isChargingPausedByUs());
}

void ChargingDebugTestSection::recheckHelper()
{
    service_.helperHealth().probeHelperAgain(QStringLiteral("user-recheck"), true);
}

void ChargingDebugTestSection::tripSafetyLatch(charging::DischargeSafetyReason reason)
{
    // Logged before the latch is tripped, so the entry comes ahead of anything the trip itself
    // logs and marks it as a debug action.
    env_.dropdown.log.log(QStringLiteral("ChargingService: 🧪 debug: tripping discharge safety latch (") +
                          rawValue(reason) + QLatin1Char(')'));
    service_.dischargeSafetyLatch().trip(reason);
}

void ChargingDebugTestSection::writeSelectedLEDValue()
{
    // ledWriteValue_ is stored as a double for the slider, hence the conversion to an integer; for
    // a value that came through the setter it changes nothing. The key and the value are those on
    // display at the moment of the click.
    service_.cableLight().writeRawValue(ledSelectedKey_, rules::ledWriteInteger(ledWriteValue_));
}

} // namespace developer
