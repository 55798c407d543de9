/*
 * Builds the developer section of the dropdown: a header with a hide button and an alert delay
 * slider, followed by a scrolling column of cards inside one card of fixed height. Most cards only
 * describe a tool; a button is added where the environment supplies the action behind it. The
 * widgets talk to the rest of the program through the user defaults and those actions. The delay
 * makes a round trip: the slider writes the key, the observer of that key calls showDelay, and
 * showDelay brings label and slider in line with the stored value. makeHeader has to run before
 * showDelay, as it creates both of them.
 */
#include "ui/dropdown/DeveloperSection.h"

#include "foundation/Localized.h"
#include "platform/UserDefaults.h"
#include "ui/dropdown/DropdownEnvironment.h"
#include "ui/kit/Card.h"
#include "ui/kit/PushButton.h"
#include "ui/kit/ShapeEffects.h"
#include "ui/kit/ShapePath.h"
#include "ui/kit/SymbolProvider.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"

#include <QtCore/QEvent>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSlider>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace {

// A symbol at a point size and weight in a colour (or in that colour's standard gradient), centred in a fixed frame.
class SymbolView final : public QWidget {
public:
    SymbolView(SymbolName name, double pointSize, FontWeight weight, SystemColor color, QSize frame, QWidget* parent)
        : QWidget(parent), name_(std::move(name)), pointSize_(pointSize), weight_(weight), color_(color)
    {
        setFixedSize(frame);
        // Mouse events pass through to the widget underneath, so the symbol does not get in the
        // way of its parent.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The colour is resolved while painting, so a repaint is all that changeEvent has to ask
        // for when the appearance changes.
        SymbolProvider::shared().paint(painter, rect(), name_,
                                       {pointSize_, weight_, systemColor(color_, colorSchemeOf(this))});
    }
    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::PaletteChange) update();
        QWidget::changeEvent(event);
    }

private:
    SymbolName name_;
    double pointSize_;
    FontWeight weight_;
    SystemColor color_;
};

// The symbol's natural size rounded up to whole points, so that a frame of integers does not cut
// it: 12.3 by 11.1 becomes 13 by 12.
QSize symbolFrame(const SymbolName& name, double pointSize, FontWeight weight)
{
    const QSizeF natural = SymbolProvider::shared().naturalSize(name, {pointSize, weight});
    return {static_cast<int>(std::ceil(natural.width())), static_cast<int>(std::ceil(natural.height()))};
}

// A label whose text colour is a system colour of the window's appearance.
class ColoredLabel final : public QLabel {
public:
    ColoredLabel(const QString& text, const QFont& font, SystemColor color, QWidget* parent)
        : QLabel(text, parent), color_(color)
    {
        setFont(font);
        apply();
    }

protected:
    void changeEvent(QEvent* event) override
    {
        // apply sets a palette, and that delivers another PaletteChange to this very method. The
        // flag stops the call from repeating itself without end; the event still reaches QLabel.
        if (event->type() == QEvent::PaletteChange && !applying_) apply();
        QLabel::changeEvent(event);
    }

private:
    void apply()
    {
        // The flag has to be raised before setPalette, which sends its change event before it
        // returns.
        applying_ = true;
        // Starts from the current palette and replaces the text colour only, leaving the other
        // roles as they were.
        QPalette p = palette();
        p.setColor(QPalette::WindowText, systemColor(color_, colorSchemeOf(this)));
        setPalette(p);
        applying_ = false;
    }
    SystemColor color_;
    bool applying_ = false;
};

// A button in the plain style: its text only, no bezel.
class PlainTextButton final : public QAbstractButton {
public:
    PlainTextButton(const QString& text, double pointSize, SystemColor color, QWidget* parent)
        : QAbstractButton(parent), font_(systemFont(pointSize)), color_(color)
    {
        setText(text);
        setFocusPolicy(Qt::NoFocus);
        // The button stays at exactly the size of its text, so the stretch in the header takes up
        // the free width and not the button.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override
    {
        // Measured with font_, the font paintEvent draws with, and not with the widget's own font,
        // which is never set here. Rounding up avoids cutting off the last fraction.
        const QFontMetricsF metrics(font_);
        return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text()))),
                static_cast<int>(std::ceil(metrics.height()))};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setFont(font_);
        const QColor color = systemColor(color_, colorSchemeOf(this));
        // Pressed, the plain style dims its label.
        painter.setPen(isDown() ? withOpacity(color, 0.5) : color);
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
    }

private:
    QFont font_;
    SystemColor color_;
};

// A developer card: a tinted header symbol, a title and an optional subtitle on a faint card of the tint. The tools
// it holds come with the developer tools.
class DevCard final : public QWidget {
public:
    // The column is installed as the card's own layout, and callers rely on that: they append a
    // button through layout(), which places it below the title and the subtitle.
    DevCard(const SymbolName& symbol, const QString& title, SystemColor tint, const std::optional<QString>& subtitle,
            QWidget* parent)
        : QWidget(parent), tint_(tint)
    {
        setObjectName(QStringLiteral("developerCard"));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        auto* header = new QHBoxLayout;
        header->setSpacing(5);
        // A fixed frame of 14 by 14 lets the titles of all cards start at the same position,
        // however wide their symbols are.
        header->addWidget(new SymbolView(symbol, 10, FontWeight::semibold, tint, QSize(14, 14), this));
        auto* titleLabel = new ColoredLabel(title, systemFont(10, FontWeight::semibold), SystemColor::label, this);
        titleLabel->setObjectName(QStringLiteral("title"));
        header->addWidget(titleLabel);
        header->addStretch(1);
        auto* stack = new QVBoxLayout(this);
        stack->setContentsMargins(8, 8, 8, 8);
        stack->setSpacing(8);
        stack->addLayout(header);
        // Without a subtitle no label is created, so the card does not keep an empty line and its
        // spacing.
        if (subtitle) {
            auto* line = new ColoredLabel(*subtitle, systemFont(9), SystemColor::secondaryLabel, this);
            line->setObjectName(QStringLiteral("subtitle"));
            // Long subtitles wrap to the width of the card, since the scroll area offers no
            // horizontal scrolling.
            line->setWordWrap(true);
            stack->addWidget(line);
        }
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor tint = systemColor(tint_, colorSchemeOf(this));
        const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.fillPath(continuousRoundedRect(shape, 8), withOpacity(tint, 0.05));
        strokePath(painter, continuousRoundedRect(shape, 8), withOpacity(tint, 0.18), 1);
    }
    void changeEvent(QEvent* event) override
    {
        // The fill and border colours are looked up in paintEvent; only the repaint has to be
        // requested. The labels on the card handle the change themselves.
        if (event->type() == QEvent::PaletteChange) update();
        QWidget::changeEvent(event);
    }

private:
    SystemColor tint_;
};

} // namespace

DeveloperSection::DeveloperSection(DropdownEnvironment& env, QWidget* parent) : QWidget(parent), env_(env)
{
    setObjectName(QStringLiteral("developerSection"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    // Created without a parent, because the scroll area takes ownership in setWidget further down.
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("developerContent"));
    content->setAttribute(Qt::WA_TranslucentBackground);
    cards_ = new QVBoxLayout(content);
    cards_->setContentsMargins(8, 8, 8, 8);
    cards_->setSpacing(8);
    // Also fills delayLabel_ and delaySlider_, which showDelay uses at the end of the constructor.
    cards_->addWidget(makeHeader());

    // The testing cards, in the developer tools' order; their titles are shown as written.
    struct TestingCard {
        SymbolName symbol;
        const char* title;
        SystemColor tint;
        // A null pointer means that the card has no subtitle, as for "Onboarding & Help".
        const char* subtitle;
    };
    const TestingCard testingCards[] = {
        {"bell.badge.fill"_sym, "Battery Alerts", SystemColor::orange, "Test battery notifications with preset levels"},
        {"ipad.and.iphone"_sym, "Device Notifications", SystemColor::cyan,
         "Fire overlays for any detected Bluetooth device"},
        {"battery.50"_sym, "Battery Level & State", SystemColor::purple,
         "Preview a notification for any level and charging state"},
        {"film.fill"_sym, "Content Creation Mode", SystemColor::purple,
         "Fake menu bar icon state for screenshots/videos"},
        {"square.grid.2x2.fill"_sym, "Widgets", SystemColor::teal,
         "Design playground, sample scenarios, reload diagnostics"},
        {"hand.wave.fill"_sym, "Onboarding & Help", SystemColor::blue, nullptr},
    };
    for (const TestingCard& card : testingCards) {
        // The null check matters: fromUtf8 turns a null pointer into an empty string, and an
        // optional holding that would still make the card add a subtitle label.
        const std::optional<QString> subtitle =
            card.subtitle ? std::optional<QString>(QString::fromUtf8(card.subtitle)) : std::nullopt;
        auto* devCard = new DevCard(card.symbol, QString::fromUtf8(card.title), card.tint, subtitle, content);
        cards_->addWidget(devCard);
        // The card is recognised by its symbol, so changing the symbol in the table means changing
        // it here as well, or the button disappears. Whether the action exists is asked once,
        // while building; an action supplied later adds no button.
        if (card.symbol == "square.grid.2x2.fill"_sym && env_.actions.openWidgetPlayground) {
            devCard->setObjectName(QStringLiteral("widgetsCard"));
            auto* open = new PushButton(QStringLiteral("Open Widget Playground"), PushButton::Style::bordered,
                                        ControlSize::small, devCard);
            open->setObjectName(QStringLiteral("openWidgetPlayground"));
            // The button exists only where the action was set at construction, so the click calls
            // it without another check and relies on it staying set. closeKeyWindow has no such
            // guarantee and is tested each time.
            connect(open, &QAbstractButton::clicked, this, [this] {
                if (env_.actions.closeKeyWindow) env_.actions.closeKeyWindow();
                env_.actions.openWidgetPlayground();
            });
            devCard->layout()->addWidget(open);
        }
    }
    if (env_.actions.openEnergyDataPanel) cards_->addWidget(makeEnergyDataCard(content));
    // Takes up the spare height, so that the cards stay at the top at their own height when they
    // do not fill the view.
    cards_->addStretch(1);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("developerScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the width of the viewport. This makes the cards fill the column and
    // gives their wrapped subtitles a width to wrap to.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidget(content);
    // The card's material shows through: QScrollArea fills its viewport and the widget it is given.
    scroll->viewport()->setAutoFillBackground(false);
    // Has to come after setWidget, which turns this property on for the widget it receives.
    content->setAutoFillBackground(false);
    // A slim scroller in the manner of the system's overlay style; the style sheet stays on the bar, so the palette
    // of the window's appearance still reaches the content.
    scroll->verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { background: transparent; width: 8px; margin: 4px 2px 4px 0; }"
        "QScrollBar::handle:vertical { background: rgba(128, 128, 128, 0.55); border-radius: 3px; min-height: 24px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));

    Card::Style style;
    // No padding, so the scroll area reaches the edges of the card. The margin of 8 around the
    // cards belongs to cards_ and scrolls along with them.
    style.padding = QMargins(0, 0, 0, 0);
    auto* card = new Card(style, this);
    // The height does not depend on how many cards there are; further ones only lengthen the
    // scrolling.
    card->setFixedHeight(kScrollHeight);
    card->contentLayout()->addWidget(scroll);

    auto* outer = new QVBoxLayout(this);
    // The 8 points above the card separate the section from whatever is placed over it.
    outer->setContentsMargins(0, 8, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(card);

    // The reported value is ignored and showDelay reads the key again, so the first display and
    // later changes share one path of rounding and limits. The callback captures this, so the
    // registration must not outlive the section.
    delayObserver_ =
        env_.defaults.observe(kTestAlertDelay.key(), [this](const QString&, const platform::Value&) { showDelay(); });
    // The observer serves later changes; this call shows the value stored already.
    showDelay();
}

// The data card of the energy history: its button opens the energy data panel, as the About page will.
QWidget* DeveloperSection::makeEnergyDataCard(QWidget* parent)
{
    // Called only when openEnergyDataPanel is set, and the click handler below relies on that in
    // the same way as the widget card's does.
    auto* card = new DevCard("bolt.fill"_sym, QStringLiteral("Energy Data"), SystemColor::green,
                             QStringLiteral("Database size, export and wipe of the energy history"), parent);
    card->setObjectName(QStringLiteral("energyDataCard"));
    auto* open =
        new PushButton(QStringLiteral("Open Energy Data Panel"), PushButton::Style::bordered, ControlSize::small, card);
    open->setObjectName(QStringLiteral("openEnergyDataPanel"));
    connect(open, &QAbstractButton::clicked, this, [this] {
        if (env_.actions.closeKeyWindow) env_.actions.closeKeyWindow();
        env_.actions.openEnergyDataPanel();
    });
    // Goes into the card's own layout and therefore ends up beneath the subtitle.
    card->layout()->addWidget(open);
    return card;
}

QWidget* DeveloperSection::makeHeader()
{
    // Returned without a parent; adding it to cards_ hands it to the content widget, which then
    // owns it.
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("developerHeader"));
    auto* stack = new QVBoxLayout(header);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(6);

    auto* title = new QHBoxLayout;
    const QFont titleFont = systemFont(12, FontWeight::medium);
    title->addWidget(new SymbolView("hammer.fill"_sym, 12, FontWeight::medium, SystemColor::orange,
                                    symbolFrame("hammer.fill"_sym, 12, FontWeight::medium), header));
    title->addWidget(new ColoredLabel(localized(QStringLiteral("Developer Testing"), "Title of the developer section"),
                                      titleFont, SystemColor::label, header));
    title->addStretch(1);
    auto* hide = new PlainTextButton(localized(QStringLiteral("Hide"), "Button that hides the developer section"), 10,
                                     SystemColor::secondaryLabel, header);
    hide->setObjectName(QStringLiteral("hideButton"));
    // The handlers capture the defaults instead of the section, and their connections end with the
    // header and the delay row. The defaults have to outlive both.
    platform::UserDefaults* defaults = &env_.defaults;
    // The panel animates the section away when the key changes.
    connect(hide, &QAbstractButton::clicked, header,
            [defaults] { defaults->set(QString::fromLatin1(kVisibleKey), platform::Value(false)); });
    title->addWidget(hide);
    stack->addLayout(title);

    auto* delay = new QWidget(header);
    delay->setObjectName(QStringLiteral("delayRow"));
    delay->setToolTip(localized(QStringLiteral("Delay before showing test alerts - useful for screen recording"),
                                "Tooltip of the developer section's test alert delay"));
    auto* row = new QHBoxLayout(delay);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(new SymbolView("timer"_sym, 10, FontWeight::regular, SystemColor::orange,
                                  symbolFrame("timer"_sym, 10, FontWeight::regular), delay));
    // Starts empty; showDelay supplies the text once the header is complete.
    delayLabel_ = new ColoredLabel(QString(), systemFont(10), SystemColor::secondaryLabel, delay);
    delayLabel_->setObjectName(QStringLiteral("delayLabel"));
    row->addWidget(delayLabel_);
    delaySlider_ = new QSlider(Qt::Horizontal, delay);
    delaySlider_->setObjectName(QStringLiteral("delaySlider"));
    delaySlider_->setRange(0, kMaximumTestAlertDelay);
    delaySlider_->setSingleStep(1);
    // A page step moves by one second as well; Qt's default of 10 would jump across much of a
    // short range.
    delaySlider_->setPageStep(1);
    delaySlider_->setFocusPolicy(Qt::NoFocus);
    QPalette accent = delaySlider_->palette();
    // Set once from the light scheme, so the slider's accent stays the same orange in both
    // appearances.
    accent.setColor(QPalette::Highlight, systemColor(SystemColor::orange, ColorScheme::light));
    delaySlider_->setPalette(accent);
    // The mini control size.
    delaySlider_->setFixedHeight(14);
    row->addWidget(delaySlider_, 1);
    // Moving the slider to 3 stores 3.0. The label is not touched here but follows through the
    // observer, which finds the slider at 3 already and leaves it alone.
    connect(delaySlider_, &QSlider::valueChanged, delay,
            [defaults](int seconds) { kTestAlertDelay.writeTo(*defaults, static_cast<double>(seconds)); });
    stack->addWidget(delay);
    return header;
}

void DeveloperSection::showDelay()
{
    const double stored = kTestAlertDelay.readFrom(env_.defaults);
    // The stored number may be anything: 2.6 becomes 3, -1 becomes 0, a value just over the
    // maximum becomes the maximum, and NaN or infinity, which cannot be rounded to an integer,
    // becomes 0. The bounds are written as long because lround returns long and std::clamp needs a
    // single type.
    const int seconds =
        std::isfinite(stored) ? static_cast<int>(std::clamp(std::lround(stored), 0L, long{kMaximumTestAlertDelay})) : 0;
    delayLabel_->setText(formatLocalized(
        localized(QStringLiteral("Alert Delay: %llds"), "Developer section: seconds before a test alert shows"),
        {static_cast<long long>(seconds)}));
    // An equal value is left alone, so the slider is not disturbed while the user is moving it.
    if (delaySlider_->value() != seconds) {
        // Without the blocker, setValue would emit valueChanged and write the rounded number back:
        // a stored 2.6 would turn into 3.0 merely by being displayed.
        const QSignalBlocker blocker(delaySlider_);
        delaySlider_->setValue(seconds);
    }
}
