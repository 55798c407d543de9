/*
 * Builds and runs the card of one alert: a permanent header and an editor that is created when the
 * card opens and released after it has folded shut. Edits go through edit() into state_, and
 * refresh() then pushes the state into the widgets that exist. Saving, expanding, deleting and
 * linking the charge limit are requests sent to the owner through callbacks_; the owner answers
 * with setAlert and setExpanded, so a click on the settings button does not open the card by
 * itself. alert() supplies the stored alert and editingAlert() the copy being edited, and mixing
 * them up would show unsaved values as saved ones.
 */
#include "ui/settings/alerts/ModernAlertCard.h"

#include "foundation/Localized.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"
#include "ui/kit/CapsuleBadge.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/FoldingBox.h"
#include "ui/kit/HoverTracker.h"
#include "ui/kit/PushButton.h"
#include "ui/kit/SettingsContainerRules.h"
#include "ui/kit/SettingsIcon.h"
#include "ui/kit/SettingsSwitch.h"
#include "ui/kit/ShapeEffects.h"
#include "ui/kit/ShapePath.h"
#include "ui/kit/SymbolGlyph.h"
#include "ui/kit/SymbolProvider.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"
#include "ui/settings/SettingsNavigation.h"
#include "ui/settings/SettingsWindowView.h"
#include "ui/settings/alerts/AlertCardEditor.h"
#include "ui/settings/alerts/AlertsPageServices.h"
#include "ui/settings/alerts/IntegratedPreviewPanel.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <cmath>
#include <functional>

using namespace settings;
using namespace kit;
using namespace foundation;
using namespace battery;

namespace alertspage {

namespace {

constexpr double kCornerRadius = 12;
constexpr int kInset = 16;
constexpr int kHeaderSpacing = 12;
constexpr int kSummarySpacing = 8;
constexpr int kSummaryTextSpacing = 4;
constexpr int kPillRowSpacing = 6;
constexpr int kEditorSpacing = 16;
// Added on top of the column's own spacing, so the charge-limit section and the preview each sit
// 16 + 8 = 24 pt below what precedes them.
constexpr int kExtraSpaceAbove = 8;
constexpr int kCircleButtonSide = 24;
// Opening and closing the card.
const AnimationCurve kExpandCurve = AnimationCurve::easeInOut(0.25);

// Rounds up to whole points so that a fractional symbol is not cut: 10.2 by 9.6 becomes 11 by 10.
QSize symbolBox(const SymbolName& name, const SymbolStyle& style)
{
    const QSizeF natural = SymbolProvider::shared().naturalSize(name, style);
    return {static_cast<int>(std::ceil(natural.width())), static_cast<int>(std::ceil(natural.height()))};
}

// The percentage pill: monospaced text on a rounded tile of the alert's colour at 15 %.
CapsuleBadge* makePercentPill(QWidget* parent)
{
    // Text and tint start out empty; the card's refresh() fills in both.
    auto* pill = new CapsuleBadge(QString(),
                                  CapsuleBadge::Look{systemFont(13, FontWeight::semibold, FontDesign::monospaced),
                                                     QMargins(8, 4, 8, 4), CapsuleBadge::Corners::continuous, 6, 0.15},
                                  SystemColor::label, parent);
    // Keeps the label from detecting and interpreting markup in its text.
    pill->setTextFormat(Qt::PlainText);
    pill->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setTextSystemColor(pill, SystemColor::label);
    pill->setTint(QColor());
    return pill;
}

// "Charge Limit" with its symbol, white on a green capsule.
class ChargeLimitTag final : public QWidget {
public:
    explicit ChargeLimitTag(QWidget* parent) : QWidget(parent)
    {
        // The text is looked up and measured once, and the size is fixed from it. A 10 pt symbol
        // and a 52 pt text give 6 + 10 + 3 + 52 + 6 = 77 pt. paintEvent repeats the 6 and the 3,
        // so a change to either belongs in both places.
        text_ = localized(QStringLiteral("Charge Limit"), "Alert card tag of the alert linked to the charge limit");
        const QSize symbol = symbolBox(kSymbol, kSymbolStyle);
        const int textWidth = static_cast<int>(std::ceil(QFontMetricsF(kFont()).horizontalAdvance(text_)));
        const int height = std::max(symbol.height(), static_cast<int>(std::ceil(QFontMetricsF(kFont()).height())));
        setFixedSize(6 + symbol.width() + 3 + textWidth + 6, height + 6);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ColorScheme scheme = colorSchemeOf(this);
        painter.fillPath(capsulePath(QRectF(rect())), withOpacity(systemColor(SystemColor::green, scheme), 0.85));
        const QSize symbol = symbolBox(kSymbol, kSymbolStyle);
        const QRectF symbolRect(6, (height() - symbol.height()) / 2.0, symbol.width(), symbol.height());
        SymbolProvider::shared().paint(painter, symbolRect, kSymbol, kSymbolStyle);
        painter.setFont(kFont());
        painter.setPen(Qt::white);
        // The text rectangle runs to the widget's right edge, so the right padding doubles as
        // slack for the text.
        painter.drawText(QRectF(symbolRect.right() + 3, 0, width() - symbolRect.right() - 3, height()),
                         Qt::AlignLeft | Qt::AlignVCenter, text_);
    }

private:
    // A function, so no QFont is created during static initialisation, before the application
    // object exists.
    static QFont kFont() { return systemFont(9, FontWeight::bold); }
    inline static const SymbolName kSymbol = "bolt.slash.circle.fill"_sym;
    inline static const SymbolStyle kSymbolStyle{9, FontWeight::semibold, Qt::white};
    QString text_;
};

// A symbol centred on a 24 pt circle: the settings and delete buttons.
class CircleSymbolButton final : public QAbstractButton {
public:
    struct Look {
        SymbolName symbol;
        SystemColor tint;
        double fillOpacity;
    };

    // `look` is called on each paint instead of being stored as a value, so the button follows the
    // card's state. Nothing here notices a change of that state: whoever changes it must call
    // update() on the button.
    CircleSymbolButton(std::function<Look()> look, QWidget* parent) : QAbstractButton(parent), look_(std::move(look))
    {
        setFixedSize(kCircleButtonSide, kCircleButtonSide);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Look look = look_();
        const QColor tint = systemColor(look.tint, colorSchemeOf(this));
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(tint, look.fillOpacity));
        painter.drawEllipse(QRectF(rect()));
        SymbolProvider::shared().paint(painter, QRectF(rect()), look.symbol, {12, FontWeight::medium, tint});
    }

private:
    std::function<Look()> look_;
};

// "Info" with a small info symbol, in the secondary colour.
class InfoLinkButton final : public QAbstractButton {
public:
    explicit InfoLinkButton(QWidget* parent) : QAbstractButton(parent)
    {
        setText(localized(QStringLiteral("Info"), "Link from an alert card to the Charging settings page"));
        setToolTip(localized(QStringLiteral("Open the full Charging settings page"),
                             "Tooltip of the Info link on a charged alert card"));
        // Must come before the measuring below, which reads font(), as paintEvent does.
        setFont(systemFont(11, FontWeight::medium));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        const QSize symbol = symbolBox(kSymbol, {9, FontWeight::semibold});
        const QFontMetricsF metrics(font());
        setFixedSize(static_cast<int>(std::ceil(metrics.horizontalAdvance(text()))) + 3 + symbol.width(),
                     std::max(symbol.height(), static_cast<int>(std::ceil(metrics.height()))));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor secondary = systemColor(SystemColor::secondaryLabel, colorSchemeOf(this));
        painter.setFont(font());
        painter.setPen(secondary);
        // The symbol is placed after the unrounded text width, so the gap is exactly 3 pt. What
        // the constructor's rounding added is left over at the right edge.
        const qreal textWidth = QFontMetricsF(font()).horizontalAdvance(text());
        painter.drawText(QRectF(0, 0, textWidth, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
        const SymbolStyle style{9, FontWeight::semibold, secondary};
        const QSize symbol = symbolBox(kSymbol, style);
        SymbolProvider::shared().paint(
            painter, QRectF(textWidth + 3, (height() - symbol.height()) / 2.0, symbol.width(), symbol.height()),
            kSymbol, style);
    }

private:
    inline static const SymbolName kSymbol = "info.circle"_sym;
};

// A background shape with a hairline outline, drawn by a function of the widget's rectangle.
class Surface final : public QWidget {
public:
    struct Look {
        QPainterPath shape;
        QColor fill;
        QColor stroke;
        double strokeWidth;
    };

    // `look` runs on each paint with the current rectangle and colour scheme. Functions that
    // capture the card rely on the surface being a descendant of that card.
    Surface(std::function<Look(const QRectF&, ColorScheme)> look, QWidget* parent)
        : QWidget(parent), look_(std::move(look))
    {
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half-point inset keeps a stroke centred on the shape's edge inside the widget: a 200
        // by 60 surface passes on a rectangle from 0.5 to 199.5 across and 0.5 to 59.5 down.
        const Look look = look_(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), colorSchemeOf(this));
        painter.fillPath(look.shape, look.fill);
        strokePath(painter, look.shape, look.stroke, look.strokeWidth);
    }

private:
    std::function<Look(const QRectF&, ColorScheme)> look_;
};

QColor secondary(ColorScheme scheme, double opacity)
{
    return withOpacity(systemColor(SystemColor::secondaryLabel, scheme), opacity);
}

} // namespace

// `services` is kept by reference and must outlive the card. `isExpanded` sets the starting state
// without a call to onExpand.
ModernAlertCard::ModernAlertCard(const BatteryAlert& alert, bool isExpanded, bool isCharging, Callbacks callbacks,
                                 const AlertsPageServices& services, QWidget* parent)
    : QWidget(parent), state_(alert), isExpanded_(isExpanded), isCharging_(isCharging),
      callbacks_(std::move(callbacks)), services_(services)
{
    setObjectName(QStringLiteral("alertCard"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(this);
    // A pixel below for the shadow that falls 1 pt downwards.
    column->setContentsMargins(0, 0, 0, 1);
    column->setSpacing(0);
    buildHeader();
    column->addWidget(header_);
    // The editor fades in under the header, growing from 98 % about its top edge, as the card folds open.
    editorFold_ = new FoldingBox(0.98, this);
    editorFold_->setObjectName(QStringLiteral("alertCardEditorFold"));
    column->addWidget(editorFold_);
    // A card that starts open skips the animation. setExpanded(true) could not do this job, as it
    // returns at once when isExpanded_ is already true.
    if (isExpanded_) {
        placeEditor();
        editorFold_->setOpenAtOnce(true);
    }
    // The widgets built so far have no text, tint or visibility of their own yet; this gives them
    // all three.
    refresh();
}

void ModernAlertCard::buildHeader()
{
    // The shape depends on isExpanded_ at paint time, so refresh() repaints the header after a
    // change. Open, the bottom corners are square, to meet the editor below.
    header_ = new Surface(
        [this](const QRectF& rect, ColorScheme scheme) {
            // Collapsed, the header is the whole card: the continuous corners of every other card.
            return Surface::Look{
                isExpanded_
                    ? roundedCornersPath(rect, kCornerRadius, RectCorners(RectCorner::topLeft | RectCorner::topRight))
                    : continuousRoundedRect(rect, kCornerRadius),
                withOpacity(systemColor(SystemColor::controlBackground, scheme), 0.8), secondary(scheme, 0.15), 0.5};
        },
        this);
    header_->setObjectName(QStringLiteral("alertCardHeader"));
    auto* row = new QHBoxLayout(header_);
    row->setContentsMargins(kInset, kInset, kInset, kInset);
    row->setSpacing(kHeaderSpacing);

    auto* summaryGroup = new QHBoxLayout;
    summaryGroup->setSpacing(kSummarySpacing);
    // Black is a placeholder until refresh() sets the alert's colour.
    typeSymbol_ = new SymbolGlyph(alertTypeSymbol(alert().type), {16, FontWeight::medium, Qt::black},
                                  SymbolGlyph::Fill::gradient, header_);
    typeSymbol_->setObjectName(QStringLiteral("alertTypeSymbol"));
    summaryGroup->addWidget(typeSymbol_, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(kSummaryTextSpacing);
    auto* pillRow = new QHBoxLayout;
    pillRow->setSpacing(kPillRowSpacing);
    pill_ = makePercentPill(header_);
    pill_->setObjectName(QStringLiteral("percentPill"));
    pillRow->addWidget(pill_, 0, Qt::AlignVCenter);
    tag_ = new ChargeLimitTag(header_);
    tag_->setObjectName(QStringLiteral("chargeLimitTag"));
    pillRow->addWidget(tag_, 0, Qt::AlignVCenter);
    pillRow->addStretch(1);
    texts->addLayout(pillRow);
    summary_ = systemColorLabel(QString(), systemFont(12), SystemColor::secondaryLabel, header_);
    summary_->setObjectName(QStringLiteral("summaryLine"));
    texts->addWidget(summary_);
    summaryGroup->addLayout(texts);
    row->addLayout(summaryGroup);
    row->addStretch(1);

    // "Save" in the bordered prominent style at the small control size: white text on the accent colour.
    save_ = new PushButton(localized(QStringLiteral("Save"), "Button that saves an edited alert"),
                           PushButton::Style::borderedProminent, ControlSize::small, header_);
    save_->setCursor(Qt::PointingHandCursor);
    save_->setFocusPolicy(Qt::NoFocus);
    save_->setObjectName(QStringLiteral("saveButton"));
    connect(save_, &PushButton::clicked, this, [this] { save(); });
    row->addWidget(save_, 0, Qt::AlignVCenter);

    // Shares its place in the row with Save: refresh() shows one of the two and hides the other.
    settings_ = new CircleSymbolButton(
        [this] {
            return CircleSymbolButton::Look{isExpanded_ ? "chevron.up"_sym : "gearshape.fill"_sym,
                                            SystemColor::secondaryLabel, 0.1};
        },
        header_);
    settings_->setObjectName(QStringLiteral("settingsButton"));
    connect(settings_, &QAbstractButton::clicked, this, [this] { toggleExpanded(); });
    row->addWidget(settings_, 0, Qt::AlignVCenter);

    delete_ = new CircleSymbolButton(
        [this] {
            return CircleSymbolButton::Look{"trash"_sym, SystemColor::red, isHovered_ ? 0.15 : 0.08};
        },
        header_);
    delete_->setObjectName(QStringLiteral("deleteButton"));
    auto* hover = new HoverTracker(delete_);
    // isHovered_ describes the delete button alone, not the card. The button reads it through its
    // look function, hence the explicit update().
    connect(hover, &HoverTracker::hoveredChanged, this, [this](bool hovered) {
        isHovered_ = hovered;
        delete_->update();
    });
    connect(delete_, &QAbstractButton::clicked, this, [this] { requestDelete(); });
    row->addWidget(delete_, 0, Qt::AlignVCenter);
}

// Builds a fresh editor and puts it into the fold, replacing the one there. It fills in no values
// for the explanation or the switch, so each caller must follow it with refresh().
void ModernAlertCard::placeEditor()
{
    // Clears the pointers first: when the alert no longer calls for a charge-limit section,
    // chargeLimit_ and its parts must not go on pointing into the old editor.
    forgetEditorParts();
    auto* section = new Surface(
        [](const QRectF& rect, ColorScheme scheme) {
            return Surface::Look{
                roundedCornersPath(rect, kCornerRadius, RectCorners(RectCorner::bottomLeft | RectCorner::bottomRight)),
                withOpacity(systemColor(SystemColor::controlBackground, scheme), 0.5), secondary(scheme, 0.2), 0.5};
        },
        editorFold_);
    section->setObjectName(QStringLiteral("alertCardEditor"));
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(kInset, kInset, kInset, kInset);
    column->setSpacing(kEditorSpacing);

    controls_ = new AlertCardEditor(*this, services_, section);
    column->addWidget(controls_);
    // Decided once per editor, from the stored alert and from whether the owner can link a limit
    // at all. setAlert rebuilds the editor when the answer changes.
    if (showsChargeLimitSection(alert(), static_cast<bool>(callbacks_.onSetAsChargeLimit))) {
        column->addSpacing(kExtraSpaceAbove);
        chargeLimit_ = buildChargeLimitSection(section);
        column->addWidget(chargeLimit_);
    }
    column->addSpacing(kExtraSpaceAbove);
    // Starts from the copy being edited, so reopening a card with unsaved edits previews those
    // edits.
    preview_ = new IntegratedPreviewPanel(editingAlert(), isCharging_, services_, section);
    column->addWidget(preview_);

    editorSection_ = section;
    // The fold lets a section it held go later, as a click inside it may be what replaced it.
    editorFold_->setContent(section);
}

void ModernAlertCard::removeEditor()
{
    if (!editorSection_) return;
    // The section folds away as it stood, taking no more clicks; the fold lets it go once closed.
    editorSection_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The completion captures the fold, not the card, and through a QPointer, as the card may be
    // destroyed during the animation. The isOpen check covers a card reopened before the fold had
    // closed: its new editor must not be thrown away.
    editorFold_->setOpen(false, kExpandCurve, [fold = QPointer<FoldingBox>(editorFold_)] {
        if (fold && !fold->isOpen()) fold->setContent(nullptr);
    });
    // Done at once, not when the fold has closed, so the next refresh() leaves the departing
    // section alone and the accessors report no editor.
    forgetEditorParts();
}

// Drops the pointers without deleting anything; the widgets belong to the section, and the fold
// decides when that goes.
void ModernAlertCard::forgetEditorParts()
{
    editorSection_ = nullptr;
    controls_ = nullptr;
    chargeLimit_ = nullptr;
    chargeLimitSwitch_ = nullptr;
    explanation_ = nullptr;
    info_ = nullptr;
    preview_ = nullptr;
}

QWidget* ModernAlertCard::buildChargeLimitSection(QWidget* parent)
{
    auto* section = new Surface(
        [this](const QRectF& rect, ColorScheme scheme) {
            // Read at paint time from the stored alert, so the stronger green appears once the
            // link is stored, not on the click. refresh() triggers the repaint.
            const bool linked = alert().useAsChargeLimit;
            const QColor green = systemColor(SystemColor::green, scheme);
            return Surface::Look{continuousRoundedRect(rect, 10), withOpacity(green, linked ? 0.08 : 0.03),
                                 withOpacity(green, linked ? 0.3 : 0.15), 0.6};
        },
        parent);
    section->setObjectName(QStringLiteral("chargeLimitSection"));
    auto* row = new QHBoxLayout(section);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(12);

    auto* icon = new SettingsIcon("bolt.slash.circle.fill"_sym, systemColor(SystemColor::green, colorSchemeOf(this)),
                                  std::nullopt, rowIconLook(std::nullopt, 16), true, section);
    row->addWidget(icon, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(systemColorLabel(localized(QStringLiteral("Stop charging at this percentage"),
                                                "Title of the charge-limit section of a charged alert card"),
                                      systemFont(13, FontWeight::medium), SystemColor::label, section));
    explanation_ = systemColorLabel(QString(), systemFont(11), SystemColor::secondaryLabel, section);
    explanation_->setObjectName(QStringLiteral("chargeLimitExplanation"));
    explanation_->setWordWrap(true);
    texts->addWidget(explanation_);
    // The stretch gives the texts all spare width, which the wrapping explanation needs.
    row->addLayout(texts, 1);

    info_ = new InfoLinkButton(section);
    info_->setObjectName(QStringLiteral("infoButton"));
    connect(info_, &QAbstractButton::clicked, this, [this] { openChargingSettings(); });
    row->addWidget(info_, 0, Qt::AlignVCenter);

    chargeLimitSwitch_ =
        new SettingsSwitch(systemColor(SystemColor::green, colorSchemeOf(this)), SettingsSwitch::Size::mini, section);
    chargeLimitSwitch_->setObjectName(QStringLiteral("chargeLimitSwitch"));
    // The visible title is a separate label, so the switch needs the name itself for assistive
    // technology.
    chargeLimitSwitch_->setAccessibleName(localized(QStringLiteral("Stop charging at this percentage"),
                                                    "Title of the charge-limit section of a charged alert card"));
    // clicked comes from a press, not from setting the checked state in code, so refresh()
    // correcting the switch does not lead back here.
    connect(chargeLimitSwitch_, &QAbstractButton::clicked, this, [this](bool on) { setChargeLimitLinked(on); });
    row->addWidget(chargeLimitSwitch_, 0, Qt::AlignVCenter);
    return section;
}

// Brings the widgets in line with state_ and isExpanded_. Percentage, colour, summary and preview
// follow the copy being edited; the tag and the switch follow the stored alert. It is called after
// each change, also while collapsed, so it must cope with a missing editor.
void ModernAlertCard::refresh()
{
    const BatteryAlert& copy = editingAlert();
    const QColor tint = systemColor(alertSystemColor(copy.color), colorSchemeOf(this));
    static_cast<SymbolGlyph*>(typeSymbol_)->setColor(tint);
    pill_->setText(percentPillText(copy.percentage));
    static_cast<CapsuleBadge*>(pill_)->setTint(tint);
    tag_->setVisible(alert().useAsChargeLimit);
    summary_->setText(alertSummary(copy, services_.soundRegistry).line);
    // Save takes the place of the settings button while an open card has unsaved changes. A
    // collapsed card shows the settings button even then. Collapsing leaves state_ alone, so the
    // edits stay in the pill and summary, and Save is back when the card opens again.
    const bool showsSave = isExpanded_ && hasUnsavedChanges();
    save_->setVisible(showsSave);
    settings_->setVisible(!showsSave);
    settings_->update();
    header_->update();

    // These pointers are null while the card is collapsed, and the charge-limit ones also while
    // the editor has no such section.
    if (controls_) controls_->refresh();
    if (chargeLimitSwitch_) chargeLimitSwitch_->setCheckedSilently(alert().useAsChargeLimit);
    // Mixes both sources on purpose: whether the limit is linked comes from the stored alert, the
    // percentage from the edit in progress, so the text keeps up with the slider.
    if (explanation_) explanation_->setText(chargeLimitExplanation(alert().useAsChargeLimit, copy.percentage));
    if (chargeLimit_) chargeLimit_->update();
    if (preview_) preview_->setAlert(copy);
}

void ModernAlertCard::setAlert(const BatteryAlert& alert)
{
    // The pointer tells whether the present editor was built with the section, to compare with
    // what the new alert calls for.
    const bool hadChargeLimit = static_cast<bool>(chargeLimit_);
    // Must come before placeEditor, which reads the alert back from state_. When state_ reports no
    // change, nothing is rebuilt or redrawn.
    if (!state_.storedAlertChanged(alert)) return;
    // Rebuilds an open editor only if the charge-limit section has to appear or go; other changes
    // reach the existing widgets through refresh(). A collapsed card has no editor to replace.
    if (editorSection_ &&
        hadChargeLimit != showsChargeLimitSection(alert, static_cast<bool>(callbacks_.onSetAsChargeLimit)))
        placeEditor();
    refresh();
}

// The owner's side of onExpand: here the card really opens or closes. Repeating the current state
// does nothing, so an open editor is not rebuilt.
void ModernAlertCard::setExpanded(bool expanded)
{
    if (isExpanded_ == expanded) return;
    // Set before refresh(), which uses it to choose between Save and the settings button and to
    // repaint the header's corners.
    isExpanded_ = expanded;
    if (isExpanded_) {
        placeEditor();
        editorFold_->setOpen(true, kExpandCurve);
    } else {
        removeEditor();
    }
    // On opening, this fills the new editor. On closing, the editor pointers are already null, so
    // the section folds away with its last values.
    refresh();
}

void ModernAlertCard::setCharging(bool charging)
{
    // The preview takes its charging look from the alert's type, so only a new preview would read this.
    isCharging_ = charging;
}

// The common path of the edit functions: changes the working copy and shows the result. The owner
// hears nothing until save() or setChargeLimitLinked() hands the edits over.
template <typename Edit> void ModernAlertCard::edit(Edit&& change)
{
    state_.edit(std::forward<Edit>(change));
    refresh();
}

void ModernAlertCard::editPercentage(double value)
{
    const std::optional<std::int64_t> percentage = sliderPercentage(value);
    // A value that yields no percentage is dropped, and the previous percentage stays.
    if (!percentage) return;
    edit([&](BatteryAlert& copy) { copy.percentage = *percentage; });
}

void ModernAlertCard::editColor(AlertColor color)
{
    edit([&](BatteryAlert& copy) { copy.color = color; });
}

void ModernAlertCard::editPosition(AlertPosition position)
{
    edit([&](BatteryAlert& copy) { copy.position = position; });
}

void ModernAlertCard::editSound(const QString& filename)
{
    // Stores the filename alone; the summary and the preview's test look the sound up in the
    // registry when they need it.
    edit([&](BatteryAlert& copy) { copy.soundFilename = filename; });
}

void ModernAlertCard::editShowGlow(bool on)
{
    edit([&](BatteryAlert& copy) { copy.showGlow = on; });
}

void ModernAlertCard::editKeepUntilDismissed(bool on)
{
    edit([&](BatteryAlert& copy) { copy.keepUntilDismissed = on; });
}

void ModernAlertCard::save()
{
    // A copy, so a setAlert call made by the owner during onUpdate cannot alter what is being
    // handed over.
    const BatteryAlert handed = state_.save();
    if (callbacks_.onUpdate) callbacks_.onUpdate(handed);
    refresh();
    // Collapsing is requested last, after the owner has the saved alert and the header is up to
    // date; the card itself folds when the owner calls setExpanded(false).
    if (callbacks_.onExpand) callbacks_.onExpand(false);
}

// Sends the wished state, the opposite of the present one; isExpanded_ stays as it is until
// setExpanded is called.
void ModernAlertCard::toggleExpanded()
{
    if (callbacks_.onExpand) callbacks_.onExpand(!isExpanded_);
}

// Passes the wish on and changes nothing here: the card stays in place until its owner removes it.
void ModernAlertCard::requestDelete()
{
    if (callbacks_.onDelete) callbacks_.onDelete();
}

void ModernAlertCard::setChargeLimitLinked(bool linked)
{
    // Pending edits go to the owner before the link, so the limit is linked to the percentage on
    // screen. With 80 stored and the slider moved to 75, onUpdate delivers 75 first and the link
    // request follows. Without pending edits the update is skipped.
    if (const std::optional<BatteryAlert> edits = state_.takeUnsavedEdits()) {
        if (callbacks_.onUpdate) callbacks_.onUpdate(*edits);
    }
    if (callbacks_.onSetAsChargeLimit) callbacks_.onSetAsChargeLimit(linked);
    // The switch shows the stored link: it moves only once the owner hands over a changed alert.
    refresh();
}

void ModernAlertCard::openChargingSettings()
{
    if (SettingsWindowView::isAnyOnScreen(services_.notifications)) {
        // An open window would not read the flag until its content comes on screen again, so it is told to switch
        // now; posted, because switching pages destroys this page.
        platform::NotificationCenter& notifications = services_.notifications;
        // Captures the notification centre and not the card, which may be gone when the posted
        // call runs.
        services_.scheduler.post(
            [&notifications] { SettingsWindowView::navigate(notifications, SettingsPage::charging); });
    } else {
        // No window is on screen to receive a message, so the target page is left as a flag in the
        // defaults. It has to be written before the window is opened below, so that the window
        // finds it.
        opensettingsonce::kCharging.writeTo(services_.defaults, true);
    }
    // Runs in both cases. The page switch is still waiting in the scheduler at this point, so the
    // card and its services_ can still be used.
    if (services_.openSettingsWindow) services_.openSettingsWindow();
}

QString ModernAlertCard::summaryLine() const
{
    return summary_->text();
}

PushButton* ModernAlertCard::saveButton() const
{
    // isVisibleTo asks whether the button would show if the card did, so the answer is right even
    // before the card is on screen. As refresh() sets the two visibilities to opposites, one of
    // saveButton() and settingsButton() is null and the other is not.
    return save_->isVisibleTo(this) ? save_ : nullptr;
}

QWidget* ModernAlertCard::chargeLimitSection() const
{
    // Null while collapsed, and also in an open editor whose alert does not call for the section.
    return chargeLimit_.data();
}

IntegratedPreviewPanel* ModernAlertCard::previewPanel() const
{
    return preview_.data();
}

QWidget* ModernAlertCard::editor() const
{
    // Turns null as soon as closing begins, although the section can still be seen folding away.
    return editorSection_.data();
}

QAbstractButton* ModernAlertCard::settingsButton() const
{
    return settings_->isVisibleTo(this) ? settings_ : nullptr;
}

QAbstractButton* ModernAlertCard::deleteButton() const
{
    return delete_;
}

AlertCardEditor* ModernAlertCard::controls() const
{
    return controls_.data();
}

SettingsSwitch* ModernAlertCard::chargeLimitSwitch() const
{
    return chargeLimitSwitch_.data();
}

QLabel* ModernAlertCard::chargeLimitExplanationLabel() const
{
    return explanation_.data();
}

QAbstractButton* ModernAlertCard::infoButton() const
{
    // Created and forgotten together with the charge-limit section, like the switch and the
    // explanation label, so null under the same conditions.
    return info_.data();
}

void ModernAlertCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The bottom inset is the usual 0.5 plus the layout's 1 pt margin. In a 100 pt high card the
    // shape ends at 98.5, which is where the 99 pt of children end after their own 0.5 inset; the
    // shadow, moved down by 1, reaches 99.5 before its blur. The card paints before its children,
    // so the shadow lies beneath them.
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -1.5);
    paintShadow(painter, roundedCornersPath(shape, kCornerRadius, kAllCorners),
                {withOpacity(Qt::black, 0.03), 1, QPointF(0, 1)});
}

} // namespace alertspage
