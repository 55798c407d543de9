/*
 * Builds a settings page that previews the selected widget type and explains how to add and edit
 * widgets. The constructor builds the fixed parts of the page, subscribes to the stored settings,
 * the bridge and a timer, and then fills in what depends on the selection. A type chip's click
 * runs through selectType to showSelection, which rebuilds the size chips and option rows and ends
 * in showPreview; a size chip's click, a bridge change and a timer tick reach showPreview without
 * that rebuild. These paths share selectedType_, previewFamily_ and now_, so a change to one must
 * be stored before the show methods run. The developer row is refreshed on its own path, from two
 * stored settings.
 */
#include "ui/widgets/WidgetsSettingsView.h"

#include "foundation/Localized.h"
#include "platform/UserDefaults.h"
#include "ui/kit/Animation.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/DeveloperSettingKeys.h"
#include "ui/kit/ModernSettingsRow.h"
#include "ui/kit/PushButton.h"
#include "ui/kit/ShapePath.h"
#include "ui/kit/SymbolGlyph.h"
#include "ui/kit/SymbolProvider.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"
#include "ui/settings/SettingsCardSection.h"
#include "ui/widgets/WidgetPreviewFrame.h"
#include "widgets/bridge/WidgetBridge.h"
#include "widgets/bridge/WidgetBridgeSettingKeys.h"
#include "widgets/views/WidgetGallery.h"

#include <QtGui/QPainter>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

using namespace foundation;
using namespace settings;
using namespace kit;

namespace widgetpages {

namespace {

// The preview's time is renewed this often, so ages and presences in a live snapshot move on.
constexpr platform::Duration kPreviewClockInterval{60'000};

QColor sys(SystemColor color, ColorScheme scheme)
{
    return systemColor(color, scheme);
}

// The inset is made with the holder's layout margins, so a caller can add the line to any column
// and still have it start `inset` points in from both sides. The frame's border is off and its
// background does the painting; grey at alpha 60 of 255, about 24 %, lets the card show through.
QWidget* hairline(int inset, QWidget* parent)
{
    auto* holder = new QWidget(parent);
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(inset, 0, inset, 0);
    auto* line = new QFrame(holder);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("QFrame { border: none; background: rgba(128, 128, 128, 60); }"));
    layout->addWidget(line);
    return holder;
}

// "**bold**" markers as rich text, everything else escaped.
QString boldMarkers(const QString& text)
{
    // Splitting on the marker puts plain text at even positions and bold text at odd ones: "Search
    // for **Ambrel** and drag" gives "Search for ", "Ambrel" and " and drag", and only the middle
    // part is bold. A text that starts with a marker yields an empty first part, so the
    // alternation still holds. A marker without a partner makes the rest of the text bold.
    QString out;
    bool bold = false;
    for (const QString& part : text.split(QStringLiteral("**"))) {
        if (bold)
            out += QStringLiteral("<b>") + part.toHtmlEscaped() + QStringLiteral("</b>");
        else
            out += part.toHtmlEscaped();
        bold = !bold;
    }
    return out;
}

// The text is taken as rich text, so a caller with plain text must escape it first or switch the
// label's format, or a "<" or "&" in it would be read as markup.
QLabel* wrappingLabel(const QString& richText, const QFont& font, SystemColor color, double opacity, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::RichText);
    label->setText(richText);
    label->setFont(font);
    label->setWordWrap(true);
    setTextSystemColor(label, color, opacity);
    return label;
}

// The step number: a white rounded digit on a 22 pt circle with the teal gradient.
class StepNumber final : public QWidget {
public:
    StepNumber(int number, QWidget* parent) : QWidget(parent), number_(number) { setFixedSize(22, 22); }

protected:
    // The teal is looked up at each paint from the widget's own scheme, so the circle takes the
    // new colour at the next repaint after a scheme change. The circle must be drawn before the
    // digit, which would otherwise be covered.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF circle(0, 0, 22, 22);
        const QColor teal = systemColor(SystemColor::teal, colorSchemeOf(this));
        painter.setPen(Qt::NoPen);
        painter.setBrush(standardGradient(teal, circle.topLeft(), circle.bottomLeft()));
        painter.drawEllipse(circle);
        painter.setPen(Qt::white);
        painter.setFont(systemFont(12, FontWeight::bold, FontDesign::rounded));
        painter.drawText(circle, Qt::AlignCenter, QString::number(number_));
    }

private:
    int number_;
};

// The live badge: a 5 pt green dot 5 pt before "Live preview".
QWidget* liveBadge(QWidget* parent)
{
    // A local class can't carry Q_OBJECT, and this one needs none: it only overrides paintEvent
    // and has no signals or slots.
    class Dot final : public QWidget {
    public:
        explicit Dot(QWidget* parent) : QWidget(parent) { setFixedSize(5, 5); }

    protected:
        void paintEvent(QPaintEvent*) override
        {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(withOpacity(systemColor(SystemColor::green, colorSchemeOf(this)), 0.85));
            painter.drawEllipse(QRectF(0, 0, 5, 5));
        }
    };
    auto* badge = new QWidget(parent);
    badge->setObjectName(QStringLiteral("liveBadge"));
    auto* row = new QHBoxLayout(badge);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    row->addWidget(new Dot(badge), 0, Qt::AlignVCenter);
    row->addWidget(systemColorLabel(localized(QStringLiteral("Live preview"), "Widgets settings: live preview badge"),
                                    systemFont(11, FontWeight::medium), SystemColor::tertiaryLabel, badge));
    return badge;
}

} // namespace

// --- WidgetsPageChip ---------------------------------------------------------------------------

WidgetsPageChip::WidgetsPageChip(Kind kind, const QString& title, SymbolName symbol, QWidget* parent)
    : QAbstractButton(parent), kind_(kind), symbol_(std::move(symbol)), selection_(new AnimatedValue(this, 0))
{
    // The title lives in the button's own text(), which sizeHint and paintEvent read back. The
    // chip isn't checkable, so a click alone doesn't change its look; whoever handles clicked must
    // call setSelected.
    setText(title);
    setCursor(Qt::PointingHandCursor);
    setFont(titleFont());
}

// The animated value is no QObject, so the chip owns it.
WidgetsPageChip::~WidgetsPageChip()
{
    delete selection_;
}

// selected_ flips at once, so isSelected() gives the new state while the painted value is still
// easing towards 0 or 1. Setting the same state again returns early and leaves a running animation
// alone.
void WidgetsPageChip::setSelected(bool selected)
{
    if (selected == selected_) return;
    selected_ = selected;
    selection_->animateTo(selected ? 1 : 0, AnimationCurve::easeOut(0.12));
}

// Measuring and painting both take the font from here; if they used different fonts, the title
// would no longer fit the width that sizeHint reserves.
QFont WidgetsPageChip::titleFont() const
{
    return kind_ == Kind::type ? systemFont(12.5, FontWeight::semibold) : systemFont(11, FontWeight::medium);
}

// Adds the title's advance, for a type chip with a symbol also the glyph and a 6 pt gap, and the
// padding on both sides. A 60 pt title with a 12 pt glyph gives 60 + 12 + 6 + 2 × 13 = 104 pt.
// Fractions are rounded up so the content is never wider than the hint. The paddings 13 and 10 and
// the gap are repeated in paintEvent and must be changed in both places.
QSize WidgetsPageChip::sizeHint() const
{
    const QFontMetricsF metrics(titleFont());
    const double padH = kind_ == Kind::type ? 13 : 10, padV = kind_ == Kind::type ? 7 : 4;
    double width = metrics.horizontalAdvance(text());
    if (kind_ == Kind::type && !symbol_.isEmpty())
        width += SymbolProvider::shared().naturalSize(symbol_, {11, FontWeight::semibold}).width() + 6;
    return QSize(static_cast<int>(std::ceil(width + 2 * padH)),
                 static_cast<int>(std::ceil(metrics.height() + 2 * padV)));
}

void WidgetsPageChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const ColorScheme scheme = colorSchemeOf(this);
    const QColor primary = systemColor(SystemColor::label, scheme);
    const double s = selection_->value();
    // The 1 pt outline is centred on its path, so the path is pulled in by half a point; on the
    // widget's edge, the outer half of the stroke would be clipped.
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath capsule = capsulePath(bounds);
    // Linear blend between the unselected and the selected value: halfway through the animation,
    // 0.045 and 0.14 give 0.0925. Because s is a double, the result is cast back to the type of
    // the first argument, which suits the colour channels below.
    const auto mix = [s](auto off, auto on) { return static_cast<decltype(off)>(off + (on - off) * s); };
    if (kind_ == Kind::type) {
        painter.fillPath(capsule, withOpacity(primary, mix(0.045, 0.14)));
        painter.strokePath(capsule, QPen(withOpacity(primary, mix(0.07, 0.22)), 1));
    } else if (s > 0) {
        // A size chip has no outline, and its fill grows from nothing with s, so an unselected one
        // is bare text.
        painter.fillPath(capsule, withOpacity(primary, 0.12 * s));
    }
    const QColor off =
        systemColor(kind_ == Kind::type ? SystemColor::secondaryLabel : SystemColor::tertiaryLabel, scheme);
    QColor foreground = off;
    // Alpha is blended along with the three colour channels, since the label colours may differ in
    // opacity as well as in hue.
    foreground.setRgbF(mix(off.redF(), primary.redF()), mix(off.greenF(), primary.greenF()),
                       mix(off.blueF(), primary.blueF()), mix(off.alphaF(), primary.alphaF()));
    const QFontMetricsF metrics(titleFont());
    const double textWidth = metrics.horizontalAdvance(text());
    // Taking the padding off the hint leaves the content's width, which is then centred in the
    // actual width. A type chip at its hinted width of 104 pt starts at (104 − 78) / 2 = 13,
    // exactly its padding; a chip stretched to 124 pt starts at 23.
    double x = (width() - (sizeHint().width() - 2 * (kind_ == Kind::type ? 13 : 10))) / 2.0;
    if (kind_ == Kind::type && !symbol_.isEmpty()) {
        const SymbolStyle style{11, FontWeight::semibold, foreground};
        const QSizeF glyph = SymbolProvider::shared().naturalSize(symbol_, style);
        SymbolProvider::shared().paint(painter, QRectF(QPointF(x, (height() - glyph.height()) / 2), glyph), symbol_,
                                       style);
        // Steps past the glyph and the 6 pt gap that sizeHint counted; without a symbol the title
        // starts at the first x.
        x += glyph.width() + 6;
    }
    painter.setFont(titleFont());
    painter.setPen(foreground);
    // One extra point of width keeps the end of the title from being clipped by rounding.
    painter.drawText(QRectF(x, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

// --- WidgetsSettingsView -----------------------------------------------------------------------

WidgetsSettingsView::WidgetsSettingsView(Dependencies dependencies, QWidget* parent)
    : QWidget(parent), deps_(std::move(dependencies)), now_(deps_.scheduler.now())
{
    // now_ is initialised from deps_, because the parameter has already been moved from. Members
    // are initialised in the order of their declaration, so deps_ must stay declared before now_.
    setObjectName(QStringLiteral("widgetsSettingsView"));
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(16);

    auto* caption = systemColorLabel(localized(QStringLiteral("Put your batteries on the desktop and in Notification "
                                                              "Center"),
                                               "Widgets settings page subtitle"),
                                     textStyleFont(TextStyle::subheadline), SystemColor::secondaryLabel, this);
    caption->setObjectName(QStringLiteral("pageSubtitle"));
    caption->setContentsMargins(30, 0, 30, 0);
    page->addWidget(caption);

    auto* cardsHolder = new QWidget(this);
    auto* cards = new QVBoxLayout(cardsHolder);
    cards->setContentsMargins(30, 0, 30, 50);
    cards->setSpacing(24);
    // The order of these calls is the order on the page, and the three cards also enter cards_ in
    // it. The calls also create the widgets that showSelection and showDeveloperRow fill or hide,
    // so they must come before the subscriptions and the first fill.
    cards->addWidget(buildTypesCard());
    cards->addWidget(buildStepsCard());
    cards->addWidget(buildNotesCard());
    cards->addWidget(buildDeveloperRow());
    for (SettingsCardSection* card : cards_)
        card->setParent(cardsHolder);
    developerRow_->setParent(cardsHolder);
    page->addWidget(cardsHolder);
    page->addStretch(1);

    // Both keys share one handler because the row's visibility depends on both. The handler
    // ignores the value it is given and lets showDeveloperRow read both settings again.
    for (const QString& key :
         {developersettings::kDeveloperModeVisible.key(), widgetbridge::kSampleScenarioOverride.key()})
        observers_.push_back(
            deps_.defaults.observe(key, [this](const QString&, const platform::Value&) { showDeveloperRow(); }));
    connect(&deps_.bridge, &widgetbridge::WidgetBridge::stateChanged, this, &WidgetsSettingsView::showPreview);
    // now_ moves on only here. A bridge change or a new selection redraws the preview with the
    // time of the last tick, so the time shown can trail the clock by up to one interval.
    minuteTimer_ = deps_.scheduler.scheduleRepeating(kPreviewClockInterval, [this] {
        now_ = deps_.scheduler.now();
        showPreview();
    });
    // First fill: until this call there are no size chips, no option rows, no description and no
    // preview, and no type chip is marked as selected.
    showSelection();
    showDeveloperRow();
}

// The tokens are destroyed here, ahead of the other members and of the child widgets, which
// QWidget's destructor deletes later and which the observers' callback touches.
WidgetsSettingsView::~WidgetsSettingsView()
{
    observers_.clear();
}

// Builds the frame of the card only: the type chips stay for the life of the page, while the size
// row, the preview holder and the option column are left as empty containers for showSelection and
// showPreview.
QWidget* WidgetsSettingsView::buildTypesCard()
{
    // The scheme is read once, at build time, because the card is given a fixed QColor and not a
    // SystemColor.
    const ColorScheme scheme = applicationColorScheme();
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 16, 0, 0);
    column->setSpacing(0);

    auto* chips = new QHBoxLayout;
    chips->setContentsMargins(16, 0, 16, 0);
    chips->setSpacing(8);
    for (const WidgetType type : allWidgetTypes()) {
        auto* chip = new WidgetsPageChip(WidgetsPageChip::Kind::type, chipTitle(type), chipSymbol(type), content);
        chip->setObjectName(QStringLiteral("typeChip.") + rawValue(type));
        connect(chip, &QAbstractButton::clicked, this, [this, type] { selectType(type); });
        chips->addWidget(chip);
        // Chips are stored in the order of allWidgetTypes(); showSelection pairs the two lists by
        // index, so neither may be reordered or filtered alone.
        typeChips_.push_back(chip);
    }
    chips->addStretch(1);
    column->addLayout(chips);

    sizeRow_ = new QWidget(content);
    sizeRow_->setObjectName(QStringLiteral("sizeChips"));
    auto* sizes = new QHBoxLayout(sizeRow_);
    sizes->setContentsMargins(16, 10, 16, 0);
    sizes->setSpacing(6);
    // The stretch stays last in the row: showSelection inserts the chips from index 0, in front of
    // it, which keeps them at the leading edge.
    sizes->addStretch(1);
    column->addWidget(sizeRow_);

    previewHolder_ = new QWidget(content);
    previewHolder_->setObjectName(QStringLiteral("previewHolder"));
    auto* centred = new QHBoxLayout(previewHolder_);
    // 20 pt around the widget, less the frame's own shadow margin.
    const int around = 20 - WidgetPreviewFrame::kShadowMargin;
    centred->setContentsMargins(0, around, 0, around);
    // Two stretches with nothing between them yet: showPreview inserts the frame at index 1, and
    // equal stretch on both sides centres it.
    centred->addStretch(1);
    centred->addStretch(1);
    column->addWidget(previewHolder_);
    column->addWidget(hairline(0, content));

    auto* about = new QWidget(content);
    auto* aboutColumn = new QVBoxLayout(about);
    aboutColumn->setContentsMargins(16, 14, 16, 14);
    aboutColumn->setSpacing(10);
    description_ = wrappingLabel(QString(), systemFont(12.5), SystemColor::secondaryLabel, 1, about);
    // Switches off the rich text that wrappingLabel sets, so showSelection can pass the
    // description without escaping it.
    description_->setTextFormat(Qt::PlainText);
    description_->setObjectName(QStringLiteral("typeDescription"));
    aboutColumn->addWidget(description_);
    auto* modify =
        wrappingLabel(localized(QStringLiteral("What you can modify (right-click the widget → Edit Widget):"),
                                "Widgets settings: heading of the option rows")
                          .toHtmlEscaped(),
                      systemFont(11.5, FontWeight::semibold), SystemColor::label, 0.9, about);
    modify->setContentsMargins(0, 2, 0, 0);
    aboutColumn->addWidget(modify);
    optionsColumn_ = new QWidget(about);
    optionsColumn_->setObjectName(QStringLiteral("optionRows"));
    auto* options = new QVBoxLayout(optionsColumn_);
    options->setContentsMargins(0, 0, 0, 0);
    options->setSpacing(7);
    aboutColumn->addWidget(optionsColumn_);
    column->addWidget(about);

    auto* card = new SettingsCardSection(SettingsCardSection::Fields{
        localized(QStringLiteral("Widget Types"), "Widgets settings card title"), "square.grid.2x2.fill"_sym,
        scheme == ColorScheme::dark ? QColor(Qt::white) : QColor(Qt::black), std::nullopt, content,
        liveBadge(nullptr)});
    card->setObjectName(QStringLiteral("widgetTypesCard"));
    cards_.append(card);
    return card;
}

QWidget* WidgetsSettingsView::buildStepsCard()
{
    // All three steps carry this note for translators. A translation has to keep the ** markers in
    // pairs, since boldMarkers turns them into bold text.
    const char* const comment = "Widgets settings: a step of adding a widget; **…** is shown bold";
    const QString steps[] = {
        localized(QStringLiteral("Right-click your desktop and choose **Edit Widgets…**, or open Notification Center "
                                 "(click the clock) and scroll to the bottom."),
                  comment),
        localized(
            QStringLiteral("Search for **Ambrel** and drag a widget wherever you like. Each size is its own entry "
                           "in the gallery."),
            comment),
        localized(QStringLiteral("Right-click a placed widget → **Edit Widget** to choose devices, style and names. "
                                 "Click a widget to open Ambrel."),
                  comment),
    };
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    int number = 0;
    for (const QString& text : steps) {
        // The number is still that of the previous step here, so the first step gets no line above
        // it and the last has none below.
        if (number > 0) column->addWidget(hairline(16, content));
        auto* step = new QWidget(content);
        // The increment happens in this statement, so the circle made further down shows the same
        // number as the object name: the first pass names "step.1" and draws 1.
        step->setObjectName(QStringLiteral("step.%1").arg(++number));
        auto* row = new QHBoxLayout(step);
        row->setContentsMargins(16, 12, 16, 12);
        row->setSpacing(12);
        row->addWidget(new StepNumber(number, step), 0, Qt::AlignTop);
        row->addWidget(wrappingLabel(boldMarkers(text), systemFont(13), SystemColor::label, 1, step), 1);
        column->addWidget(step);
    }
    auto* card = new SettingsCardSection(SettingsCardSection::Fields{
        localized(QStringLiteral("Add a Widget"), "Widgets settings card title"), "plus.square.on.square"_sym,
        sys(SystemColor::teal, applicationColorScheme()), std::nullopt, content, nullptr});
    card->setObjectName(QStringLiteral("addWidgetCard"));
    cards_.append(card);
    return card;
}

// The `title` and `subtitle` strings declared first are notes for translators, not texts on the
// page; the shown texts are the fields of each Note. To add a row, add an entry to the array: the
// loop puts a divider before each row but the first.
QWidget* WidgetsSettingsView::buildNotesCard()
{
    const char* const title = "Widgets settings: Good to Know row title";
    const char* const subtitle = "Widgets settings: Good to Know row explanation";
    struct Note {
        SymbolName icon;
        QString title;
        QString subtitle;
    };
    const Note notes[] = {
        {"slider.horizontal.3"_sym, localized(QStringLiteral("Every widget has its own settings"), title),
         localized(QStringLiteral("Right-click a placed widget → Edit Widget. That's where you choose the devices, the "
                                  "style, names, and which device a Device Battery widget shows. Add the same widget "
                                  "twice with different settings if you like."),
                   subtitle)},
        {"menubar.rectangle"_sym, localized(QStringLiteral("Widgets update while Ambrel is running"), title),
         localized(QStringLiteral("Keep Ambrel in your menu bar (Open at Login is in General) and your widgets stay "
                                  "current. A widget that hasn't heard from Ambrel in a while says so."),
                   subtitle)},
        {"paintpalette"_sym, localized(QStringLiteral("Color follows your Mac's widget style"), title),
         localized(QStringLiteral("macOS shows desktop widgets in full color or monochrome depending on System "
                                  "Settings → Desktop & Dock → Widgets. Ambrel looks right in both."),
                   subtitle)},
    };
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    bool first = true;
    for (const Note& note : notes) {
        if (!first) column->addWidget(settingsRowDivider(content));
        first = false;
        column->addWidget(
            new ModernSettingsRow(ModernSettingsRow::Fields{note.icon, sys(SystemColor::gray, applicationColorScheme()),
                                                            note.title, note.subtitle, std::nullopt, 16, nullptr},
                                  content));
    }
    const ColorScheme scheme = applicationColorScheme();
    auto* card = new SettingsCardSection(SettingsCardSection::Fields{
        localized(QStringLiteral("Good to Know"), "Widgets settings card title"), "info.circle"_sym,
        scheme == ColorScheme::dark ? QColor(Qt::white) : QColor(Qt::black), std::nullopt, content, nullptr});
    card->setObjectName(QStringLiteral("goodToKnowCard"));
    cards_.append(card);
    return card;
}

// The row is returned like the cards but isn't added to cards_, and its visibility is left to
// showDeveloperRow.
QWidget* WidgetsSettingsView::buildDeveloperRow()
{
    developerRow_ = new QWidget;
    developerRow_->setObjectName(QStringLiteral("developerRow"));
    auto* row = new QHBoxLayout(developerRow_);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(10);

    sampleWarning_ = new QWidget(developerRow_);
    sampleWarning_->setObjectName(QStringLiteral("sampleDataWarning"));
    auto* warning = new QHBoxLayout(sampleWarning_);
    warning->setContentsMargins(0, 0, 0, 0);
    warning->setSpacing(4);
    warning->addWidget(new SymbolGlyph("exclamationmark.triangle.fill"_sym, SymbolStyle{11, FontWeight::regular},
                                       SystemColor::orange, SymbolGlyph::Fill::plain, sampleWarning_),
                       0, Qt::AlignVCenter);
    warning->addWidget(systemColorLabel(localized(QStringLiteral("Placed widgets are showing sample data"),
                                                  "Widgets settings: warning while sample data is fed"),
                                        systemFont(11), SystemColor::orange, sampleWarning_));
    row->addWidget(sampleWarning_, 0, Qt::AlignVCenter);
    // The stretch holds the button at the trailing edge even when the warning is hidden and takes
    // no room.
    row->addStretch(1);

    playgroundButton_ = new PushButton(localized(QStringLiteral("Open Widget Playground…"),
                                                 "Widgets settings: button that opens the widget playground"),
                                       PushButton::Style::plain, ControlSize::regular, developerRow_);
    playgroundButton_->setObjectName(QStringLiteral("openPlaygroundButton"));
    playgroundButton_->setSymbol("hammer.fill"_sym);
    playgroundButton_->setFont(systemFont(12, FontWeight::medium));
    connect(playgroundButton_, &QAbstractButton::clicked, this, [this] {
        // Calling an empty std::function throws, so without a handler a click does nothing.
        if (deps_.openPlayground) deps_.openPlayground();
    });
    row->addWidget(playgroundButton_, 0, Qt::AlignVCenter);
    return developerRow_;
}

// There is no early return for the type already selected, so clicking its chip again also resets
// the preview size. The size must be stored before showSelection runs, which reads it to mark the
// size chip and to draw the preview.
void WidgetsSettingsView::selectType(WidgetType type)
{
    selectedType_ = type;
    previewFamily_ = familyOnSelection(type);
    showSelection();
}

// Runs inside a size chip's clicked signal, so it updates the chips in place. Calling
// showSelection from here would delete the chip that is still emitting. A size the type doesn't
// offer is stored as given: no chip is then marked, and the preview falls back through
// effectiveFamily.
void WidgetsSettingsView::choosePreviewFamily(widgetmodel::WidgetFamily family)
{
    previewFamily_ = family;
    for (WidgetsPageChip* chip : sizeChips_)
        chip->setSelected(chip->property("family").toInt() == static_cast<int>(family));
    showPreview();
}

void WidgetsSettingsView::showSelection()
{
    for (std::size_t i = 0; i < typeChips_.size(); ++i)
        typeChips_[i]->setSelected(allWidgetTypes()[i] == selectedType_);

    // The size chips of the type.
    auto* sizes = static_cast<QHBoxLayout*>(sizeRow_->layout());
    // Deleting a widget also takes it out of its layout, so only the stretch is left and the
    // insert index can start at 0 again. The vector must be cleared right after, as its pointers
    // are dangling.
    for (WidgetsPageChip* chip : sizeChips_)
        delete chip;
    sizeChips_.clear();
    if (showsSizeChips(selectedType_)) {
        int index = 0;
        for (const widgetmodel::WidgetFamily family : families(selectedType_)) {
            auto* chip = new WidgetsPageChip(WidgetsPageChip::Kind::size, sizeChipLabel(family), {}, sizeRow_);
            chip->setObjectName(QStringLiteral("sizeChip.") + widgetmodel::rawValue(family));
            chip->setProperty("family", static_cast<int>(family));
            // The chip's mark compares with the stored size, which selectType has just set, or
            // which still has its initial value on the first fill.
            chip->setSelected(family == previewFamily_);
            connect(chip, &QAbstractButton::clicked, this, [this, family] { choosePreviewFamily(family); });
            sizes->insertWidget(index++, chip);
            sizeChips_.push_back(chip);
        }
    }
    // Hiding the whole row also removes its 10 pt top margin when the type has no size chips.
    sizeRow_->setVisible(!sizeChips_.empty());

    description_->setText(description(selectedType_));
    QLayout* options = optionsColumn_->layout();
    // takeAt hands the item over to the caller, so both the row widget and its item are deleted
    // here. The widget goes first because it is reached through the item. Deleting at once, not
    // later, keeps old rows out of optionTexts.
    while (QLayoutItem* item = options->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const OptionRow& option : optionRows(selectedType_)) {
        auto* line = new QWidget(optionsColumn_);
        line->setObjectName(QStringLiteral("optionRow"));
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        auto* glyphFrame = new QWidget(line);
        // A fixed width gives the details a common left edge, however wide each symbol is.
        glyphFrame->setFixedWidth(16);
        auto* glyphLayout = new QHBoxLayout(glyphFrame);
        glyphLayout->setContentsMargins(0, 0, 0, 0);
        glyphLayout->addWidget(new SymbolGlyph(option.symbol, SymbolStyle{10.5, FontWeight::medium},
                                               SystemColor::tertiaryLabel, SymbolGlyph::Fill::plain, glyphFrame),
                               0, Qt::AlignCenter);
        row->addWidget(glyphFrame, 0, Qt::AlignTop);
        // Both placeholders are filled by a single arg call, so a "%1" or "%2" inside a title
        // stays as it is. Title and detail are escaped because the label shows rich text.
        const QString text = option.title ? QStringLiteral("<span style=\"font-weight:500\">%1</span>: %2")
                                                .arg(option.title->toHtmlEscaped(), option.detail.toHtmlEscaped())
                                          : option.detail.toHtmlEscaped();
        auto* label = wrappingLabel(text, systemFont(12), SystemColor::secondaryLabel, 1, line);
        // The label's text() would return the markup, so the readable form is kept beside it for
        // optionTexts. An option without a title stores its detail alone, with no colon.
        label->setProperty("plainText",
                           option.title ? *option.title + QStringLiteral(": ") + option.detail : option.detail);
        row->addWidget(label, 1);
        options->addWidget(line);
    }
    showPreview();
}

// The namespace is spelled out because this member hides the free function of the same name.
widgetmodel::WidgetSnapshot WidgetsSettingsView::previewSnapshot() const
{
    return widgetpages::previewSnapshot(deps_.bridge.state().lastSnapshot, now_);
}

// The content callback captures the snapshot by value, so it keeps drawing the same data until the
// next showPreview, whatever the bridge holds by then.
void WidgetsSettingsView::showPreview()
{
    const widgetmodel::WidgetFamily family = effectiveFamily(selectedType_, previewFamily_);
    const widgetviews::WidgetKind widget = widgetKind(selectedType_);
    WidgetPreviewFrame::Content content =
        [snapshot = previewSnapshot(), widget](const widgetviews::WidgetRenderContext& context, ColorScheme scheme) {
            widgetviews::WidgetGalleryState state;
            state.kind = widget;
            state.snapshot = snapshot;
            state.batteries = previewBatteriesConfig();
            state.mac = previewMacConfig();
            state.device = previewDeviceConfig();
            widgetviews::WidgetEnvironment env;
            env.context = context;
            env.scheme = scheme;
            env.translator = widgetviews::WidgetTranslator::forSnapshot(&snapshot, QLocale());
            return widgetviews::widgetContent(state, env);
        };
    // A frame keeps the family it was made with, so a change of size needs a new one, while the
    // same size only swaps the content. Deleting the old frame leaves the two stretches, and index
    // 1 lies between them again. A pointer from preview() is therefore not valid after a change of
    // size.
    if (!preview_ || preview_->family() != family) {
        delete preview_;
        preview_ = new WidgetPreviewFrame(family, std::move(content), deps_.operatingSystemMajor, previewHolder_);
        static_cast<QHBoxLayout*>(previewHolder_->layout())->insertWidget(1, preview_);
    } else {
        preview_->setContent(std::move(content));
    }
    // Set for new and kept frames alike, so that a timer tick reaches a frame whose size hasn't
    // changed.
    preview_->setSettings(WidgetPreviewSettings{widgetviews::WidgetRenderContext::Mode::fullColor, now_});
}

// With developer mode on and no feed, the row shows the button alone; with a feed on and developer
// mode off, it shows both the button and the warning.
void WidgetsSettingsView::showDeveloperRow()
{
    const QString fed = widgetbridge::kSampleScenarioOverride.readFrom(deps_.defaults);
    const bool developer = developersettings::kDeveloperModeVisible.readFrom(deps_.defaults);
    developerRow_->setVisible(showsDeveloperRow(developer, fed));
    sampleWarning_->setVisible(showsSampleWarning(fed));
}

// The search is recursive because each label sits inside its own row widget. Children are found in
// the order they were created, so the texts follow the order of optionRows.
QStringList WidgetsSettingsView::optionTexts() const
{
    QStringList texts;
    for (QLabel* label : optionsColumn_->findChildren<QLabel*>())
        texts << label->property("plainText").toString();
    return texts;
}

} // namespace widgetpages
