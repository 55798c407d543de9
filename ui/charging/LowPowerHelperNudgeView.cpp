/*
 * Shows the offer to install the helper as a dark glass panel whose wording, badge and buttons
 * follow the controller's phase and the charging service's helper status. A signal from either
 * leads to render(), which has a free function turn that state into a content value and rebuilds
 * the widgets only when the value differs. Clicks and keys both end in perform(), which calls the
 * controller or the service and leaves the widgets alone; what changes on screen comes back
 * through the signals. After a rebuild contentChanged is emitted, as the fitted height may then
 * differ.
 */
#include "ui/charging/LowPowerHelperNudgeView.h"

#include "charging/ChargingService.h"
#include "foundation/Localized.h"
#include "ui/kit/Animation.h"
#include "ui/kit/ImageAssets.h"
#include "ui/kit/ShapeEffects.h"
#include "ui/kit/ShapePath.h"
#include "ui/kit/SpacedTextLayout.h"
#include "ui/kit/SymbolProvider.h"
#include "ui/kit/SystemFont.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QTextLayout>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

using namespace charging;
using namespace kit;
using namespace foundation;
namespace chargingui {

namespace {

using Button = LowPowerHelperNudgeButton;
using Text = LowPowerHelperNudgeText;
using Kind = LowPowerHelperNudgeContent::Kind;

// The view prefers the dark appearance, so it draws in it whatever its window says.
constexpr ColorScheme kScheme = ColorScheme::dark;

constexpr int kIconSide = 56;
constexpr int kBadgeSide = 24;
constexpr QPointF kBadgeOffset{6, 4};
constexpr int kHeaderTrailingPadding = 6;
constexpr int kHeaderBottomPadding = 14;
// Left, top, right, bottom: the texts get kWidth less 48 points to wrap in.
constexpr QMargins kColumnPadding{24, 34, 24, 32};
constexpr int kSpinnerSide = 16;
constexpr int kSpinnerSpacing = 10;
// The platform's default spacing between the controls of a row.
constexpr int kRowSpacing = 8;
constexpr int kSpacerMinimumLength = 8;
// A push button at the large control size.
constexpr int kButtonHeight = 28;
constexpr int kButtonPadding = 14;
constexpr qreal kButtonRadius = 7;
constexpr double kButtonSymbolSize = 11;
constexpr int kButtonSymbolSpacing = 5;

QColor badgeBackground()
{
    return QColor::fromRgbF(0.14f, 0.14f, 0.16f, 1.0f);
}

QFont fontOf(Text::Style style)
{
    // With no default label, a compiler that checks enum switches can point out a style added
    // later; body and status line share the return below.
    switch (style) {
    case Text::Style::title:
        return systemFont(18, FontWeight::bold);
    case Text::Style::finePrint:
        return systemFont(12);
    case Text::Style::body:
    case Text::Style::statusLine:
        break;
    }
    return systemFont(13);
}

QColor colorOf(Text::Style style)
{
    switch (style) {
    case Text::Style::title:
        return systemColor(SystemColor::label, kScheme);
    case Text::Style::finePrint:
        return withOpacity(systemColor(SystemColor::secondaryLabel, kScheme), 0.8);
    case Text::Style::body:
    case Text::Style::statusLine:
        break;
    }
    return systemColor(SystemColor::secondaryLabel, kScheme);
}

QString objectNameOf(Text::Style style)
{
    switch (style) {
    case Text::Style::title:
        return QStringLiteral("title");
    case Text::Style::body:
        return QStringLiteral("body");
    case Text::Style::finePrint:
        return QStringLiteral("finePrint");
    case Text::Style::statusLine:
        break;
    }
    return QStringLiteral("statusLine");
}

// Wrapped text at its ideal height: as many lines as the width needs (breaking inside a word only when the word
// alone is wider), never truncated. An empty text takes no height.
class NudgeText final : public QWidget {
public:
    NudgeText(const Text& content, QWidget* parent) : QWidget(parent), content_(content), font_(fontOf(content.style))
    {
        setObjectName(objectNameOf(content.style));
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        QTextLayout layout;
        // Rounded up so a fraction of a point never cuts the last line: 47.2 becomes 48.
        return static_cast<int>(std::ceil(lay(layout, width)));
    }
    QSize sizeHint() const override
    {
        // The width on one line, rounded up with a point to spare so rounding in the layout does
        // not wrap a text that fits: 120.3 gives 122.
        const int natural =
            static_cast<int>(std::ceil(QFontMetricsF(font_, this).horizontalAdvance(content_.text))) + 1;
        // A longer text is capped at the column's inner width and takes the height of its wrapped
        // lines there.
        const int width =
            std::min(natural, LowPowerHelperNudgeView::kWidth - kColumnPadding.left() - kColumnPadding.right());
        return {width, heightForWidth(width)};
    }
    // No minimum of its own, so a long text wraps inside the column rather than forcing it wider.
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Laid out afresh at the width the widget really has, through the same lay() that
        // heightForWidth() uses, so the lines break where they were measured to.
        QTextLayout layout;
        lay(layout, width());
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setPen(colorOf(content_.style));
        layout.draw(&painter, QPointF(0, 0));
    }

private:
    // Lays the text out at `width` and answers its height.
    qreal lay(QTextLayout& layout, int width) const
    {
        return layOutSpacedText(layout, content_.text, font_, width, content_.lineSpacing);
    }

    Text content_;
    QFont font_;
};

// The small indeterminate progress indicator: twelve spokes whose brightness runs round once a second, while it is
// on screen.
class NudgeSpinner final : public QWidget {
public:
    explicit NudgeSpinner(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("spinner"));
        setFixedSize(kSpinnerSide, kSpinnerSide);
    }

    // The spoke that leads now.
    int step() const { return static_cast<int>(std::floor(turn_.value())) % kSpokes; }

protected:
    void showEvent(QShowEvent*) override
    {
        // Each showing starts from the first spoke; the linear curve then passes the twelve at an
        // even pace.
        turn_.set(0);
        turn_.animateTo(kSpokes, AnimationCurve::linear(1).repeatForever(false));
    }
    void hideEvent(QHideEvent*) override { turn_.set(0); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(QRectF(rect()).center());
        const QColor base = systemColor(SystemColor::label, kScheme);
        const int leading = step();
        // With spoke 2 leading, spoke 5 is (2 - 5 + 12) % 12 = 9 behind; adding kSpokes keeps the
        // remainder from going negative.
        for (int i = 0; i < kSpokes; ++i) {
            // The leading spoke is the brightest; the ones behind it fade.
            const int behind = (leading - i + kSpokes) % kSpokes;
            // Opacity drops by 0.075 a spoke: 1.0, 0.925 and so on to 0.25 at ten behind. The
            // eleventh would be 0.175 and is held at 0.18.
            QPen pen(withOpacity(base, std::max(0.18, 1.0 - behind * 0.075)), 1.6, Qt::SolidLine, Qt::RoundCap);
            painter.setPen(pen);
            painter.save();
            // Spokes stand 30 degrees apart round the translated centre, and save and restore keep
            // the turns from adding up. With its round cap a spoke ends 7.7 points out, just
            // inside the 8 that half the side allows.
            painter.rotate(i * 360.0 / kSpokes);
            painter.drawLine(QPointF(0, -3.6), QPointF(0, -6.9));
            painter.restore();
        }
    }

private:
    static constexpr int kSpokes = 12;
    // Spokes passed in the current turn, 0 … 12.
    AnimatedValue turn_{this};
};

// A push button as the system draws it at the large size: bordered, a subtle translucent fill; bordered
// prominent, filled in the tint with white semibold text. Buttons take no focus, as with keyboard navigation
// off; Escape and Return reach them through the view.
class NudgeButton final : public QAbstractButton {
public:
    NudgeButton(const Button& content, QWidget* parent) : QAbstractButton(parent), content_(content)
    {
        // Painting takes the title from content_; the base class's text is what assistive
        // technology reads.
        setText(content.title);
        setFocusPolicy(Qt::NoFocus);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        const qreal label = QFontMetricsF(titleFont(), this).horizontalAdvance(content_.title) + symbolWidth();
        // A title 80.4 points wide with no symbol gives 81 + 28 = 109. Both the hint and the fixed
        // size policy keep a layout from stretching or squeezing the button.
        return {static_cast<int>(std::ceil(label)) + 2 * kButtonPadding, kButtonHeight};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The inset leaves room below for the shadow: at 28 points high the shape ends at 27 and
        // its shadow, half a point lower, at 27.5.
        const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -1);
        const QPainterPath shape = continuousRoundedRect(bounds, kButtonRadius);
        const bool prominent = content_.style == Button::Style::borderedProminent;
        QColor foreground;
        // A faint shadow under the lower edge lifts the button off the glass.
        painter.fillPath(continuousRoundedRect(bounds.translated(0, 0.5), kButtonRadius), QColor(0, 0, 0, 60));
        if (prominent) {
            painter.fillPath(shape, systemColor(SystemColor::green, kScheme));
            QLinearGradient sheen(bounds.topLeft(), bounds.bottomLeft());
            sheen.setColorAt(0, QColor(255, 255, 255, 30));
            sheen.setColorAt(1, QColor(255, 255, 255, 0));
            painter.fillPath(shape, sheen);
            foreground = Qt::white;
        } else {
            painter.fillPath(shape, withOpacity(Qt::white, 0.17));
            foreground = systemColor(SystemColor::label, kScheme);
        }
        // The top edge catches the light, as the system's buttons do in the dark appearance.
        painter.setPen(QPen(withOpacity(Qt::white, prominent ? 0.22 : 0.1), 0.75));
        // Runs between points one corner radius in from each side, to stay off the rounded
        // corners.
        painter.drawLine(QPointF(bounds.left() + kButtonRadius, bounds.top() + 0.4),
                         QPointF(bounds.right() - kButtonRadius, bounds.top() + 0.4));
        // The pressed tint goes over the fill and the highlight but under the symbol and title,
        // which keep their full strength.
        if (isDown()) painter.fillPath(shape, withOpacity(Qt::black, prominent ? 0.18 : 0.12));

        const QFont font = titleFont();
        const QFontMetricsF metrics(font, this);
        // Symbol, gap and title are centred as one group, measured as in sizeHint(), so at its
        // hinted width the button has equal room on both sides.
        const qreal width = metrics.horizontalAdvance(content_.title) + symbolWidth();
        qreal x = (bounds.width() - width) / 2 + bounds.left();
        if (content_.symbol) {
            const SymbolStyle style{kButtonSymbolSize, FontWeight::regular, foreground};
            const QSizeF size = SymbolProvider::shared().naturalSize(*content_.symbol, style);
            SymbolProvider::shared().paint(painter, QRectF(QPointF(x, 0), QSizeF(size.width(), bounds.bottom())),
                                           *content_.symbol, style);
            x += size.width() + kButtonSymbolSpacing;
        }
        painter.setFont(font);
        painter.setPen(foreground);
        // The rectangle still has the whole group's width, which is more than the title needs
        // after a symbol; left alignment therefore puts the title right after the gap.
        painter.drawText(QRectF(x, 0, width, bounds.bottom()), Qt::AlignLeft | Qt::AlignVCenter, content_.title);
    }

private:
    QFont titleFont() const
    {
        return systemFont(13, content_.style == Button::Style::borderedProminent ? FontWeight::semibold
                                                                                 : FontWeight::regular);
    }
    // Counts the gap after the symbol as well and is 0 without one, so callers can add it to the
    // title's width unconditionally.
    qreal symbolWidth() const
    {
        if (!content_.symbol) return 0;
        return SymbolProvider::shared().naturalSize(*content_.symbol, {kButtonSymbolSize}).width() +
               kButtonSymbolSpacing;
    }

    // A copy of its own: a replaced button lives on until its deferred deletion, when the content
    // it was built from is already gone.
    Button content_;
};

// The app icon with the phase's badge overhanging its bottom-right corner, padded 6 on the right and 14 below.
class NudgeHeader final : public QWidget {
public:
    explicit NudgeHeader(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("header"));
        // 62 by 70 points. The right padding is exactly what the badge overhangs the icon by, so a
        // larger overhang needs a larger padding or the widget clips it.
        setFixedSize(kIconSide + kHeaderTrailingPadding, kIconSide + kHeaderBottomPadding);
    }
    void setBadge(const SymbolName& symbol, SystemColor color)
    {
        symbol_ = symbol;
        color_ = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        paintApplicationIcon(painter, QRectF(0, 0, kIconSide, kIconSide));
        // The badge's corner is 56 - 24 = 32 on both axes, moved by the offset to (38, 36), so it
        // ends at (62, 60): 6 points right of the icon and 4 below it.
        const QRectF badge(QPointF(kIconSide - kBadgeSide, kIconSide - kBadgeSide) + kBadgeOffset,
                           QSizeF(kBadgeSide, kBadgeSide));
        painter.setPen(Qt::NoPen);
        // The opaque disc keeps the icon from showing through the gaps of the symbol drawn over
        // it.
        painter.setBrush(badgeBackground());
        painter.drawEllipse(badge);
        SymbolProvider::shared().paint(painter, badge, symbol_,
                                       {18, FontWeight::semibold, systemColor(color_, kScheme)});
    }

private:
    SymbolName symbol_ = "leaf.circle.fill"_sym;
    SystemColor color_ = SystemColor::yellow;
};

// Black at 0.16 over the glass, and white from 0.10 at the top edge fading out at the centre.
class NudgeShade final : public QWidget {
public:
    // The shade covers the whole view, so it lets the mouse through to what would otherwise lie
    // under it.
    explicit NudgeShade(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }
    void setCornerRadius(qreal radius)
    {
        radius_ = radius;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF bounds = rect();
        const QPainterPath shape = continuousRoundedRect(bounds, radius_);
        painter.fillPath(shape, withOpacity(Qt::black, 0.16));
        // The gradient ends at the vertical centre, and past its last stop a gradient carries on
        // in that stop's colour, here fully transparent, so the lower half gets only the black.
        QLinearGradient sheen(bounds.topLeft(), QPointF(bounds.left(), bounds.center().y()));
        sheen.setColorAt(0, withOpacity(Qt::white, 0.10));
        sheen.setColorAt(1, withOpacity(Qt::white, 0));
        painter.fillPath(shape, sheen);
    }

private:
    qreal radius_ = 0;
};

// Behind each button that merely dismisses the panel, whatever its title, style or key; such
// buttons have no symbol.
Button closeButton(QString title, Button::Style style, Button::Shortcut shortcut)
{
    return {std::move(title), std::nullopt, style, shortcut, Button::Action::closeOfferWindow};
}

Button cancelButton()
{
    return closeButton(localized(QStringLiteral("Cancel"), ""), Button::Style::bordered,
                       Button::Shortcut::cancelAction);
}

} // namespace

// Depends on its arguments alone, so equal states give equal contents and the view can compare
// them to skip a rebuild. Each text carries its line spacing and then the gap below it; the last
// text above a button row leaves 22 points. Phases that set no badge keep the default one of the
// content type.
LowPowerHelperNudgeContent lowPowerHelperNudgeContent(const NudgePhase& phase, bool awaitingApproval)
{
    LowPowerHelperNudgeContent c;
    // The table's keys are the English texts themselves, with no translator comment.
    const auto title = [&](QString text) { c.texts.push_back({Text::Style::title, std::move(text), 0, 6}); };
    switch (phase.kind) {
    case NudgePhase::Kind::offer:
        c.kind = Kind::offer;
        title(localized(QStringLiteral("Want to save some time with Ambrel?"), ""));
        c.texts.push_back(
            {Text::Style::body,
             localized(QStringLiteral("By default, macOS asks for your password every time you switch Low Power Mode. "
                                      "There's a simple way around it: install Ambrel's helper once, and from then on "
                                      "the toggle just works, no password."),
                       ""),
             2, 10});
        c.texts.push_back(
            {Text::Style::finePrint,
             localized(QStringLiteral("It's the same helper that powers Charge Limit. macOS will ask you to allow it "
                                      "under Login Items, just once."),
                       ""),
             2, 22});
        c.leadingButton = closeButton(localized(QStringLiteral("Not Now"), ""), Button::Style::bordered,
                                      Button::Shortcut::cancelAction);
        c.trailingButton =
            Button{localized(QStringLiteral("Install Helper"), ""), "checkmark.shield.fill"_sym,
                   Button::Style::borderedProminent, Button::Shortcut::defaultAction, Button::Action::installHelper};
        break;
    case NudgePhase::Kind::installing:
        // The flag counts in this phase only: an offer, a success or a failure reads the same with
        // or without a pending approval.
        if (awaitingApproval) {
            c.kind = Kind::approval;
            title(localized(QStringLiteral("Approval needed"), ""));
            c.texts.push_back(
                {Text::Style::body,
                 localized(QStringLiteral("Open System Settings → Login Items → Allow in the Background, enable Ambrel "
                                          "Helper, then come back here."),
                           ""),
                 2, 22});
            c.leadingButton = cancelButton();
            c.trailingButton = Button{localized(QStringLiteral("Open Login Items"), ""), "gearshape.fill"_sym,
                                      Button::Style::borderedProminent, Button::Shortcut::defaultAction,
                                      Button::Action::openLoginItems};
        } else {
            c.kind = Kind::installing;
            title(localized(QStringLiteral("Setting up the helper…"), ""));
            c.texts.push_back(
                {Text::Style::statusLine, localized(QStringLiteral("This only takes a moment."), ""), 0, 22, true});
            // There is no trailing button while the installation runs, so Return finds no action
            // and Escape cancels.
            c.leadingButton = cancelButton();
        }
        break;
    // The one phase without buttons, so neither key has an action here and the last gap is 8
    // points.
    case NudgePhase::Kind::done:
        c.kind = Kind::done;
        c.badgeSymbol = "checkmark.circle.fill"_sym;
        c.badgeColor = SystemColor::green;
        title(localized(QStringLiteral("You're all set"), ""));
        c.texts.push_back({Text::Style::body,
                           localized(QStringLiteral("Low Power Mode now switches without a password."), ""), 2, 8});
        break;
    case NudgePhase::Kind::failed:
        c.kind = Kind::failed;
        c.badgeSymbol = "exclamationmark.circle.fill"_sym;
        c.badgeColor = SystemColor::orange;
        title(localized(QStringLiteral("Something went wrong"), ""));
        // The helper status's own words, as they came.
        c.texts.push_back({Text::Style::body, phase.error, 2, 10});
        c.texts.push_back({Text::Style::finePrint,
                           localized(QStringLiteral("You can still switch Low Power Mode with your password."), ""), 0,
                           22});
        // The only button stands on the trailing side and answers Return; no button has the cancel
        // shortcut, so Escape finds nothing.
        c.trailingButton = closeButton(localized(QStringLiteral("OK"), ""), Button::Style::borderedProminent,
                                       Button::Shortcut::defaultAction);
        break;
    }
    return c;
}

// Keys act through the buttons on show, so a key can do nothing that no button offers. In the
// offer, Escape finds "Not Now" and closes, while Return finds "Install Helper" and installs.
// Should both buttons have the wanted shortcut, the leading one wins; with no match the result is
// empty.
std::optional<LowPowerHelperNudgeButton::Action> lowPowerHelperNudgeKeyAction(const LowPowerHelperNudgeContent& content,
                                                                              LowPowerHelperNudgeKey key)
{
    const Button::Shortcut wanted =
        key == LowPowerHelperNudgeKey::escape ? Button::Shortcut::cancelAction : Button::Shortcut::defaultAction;
    for (const auto& button : {content.leadingButton, content.trailingButton})
        if (button && button->shortcut == wanted) return button->action;
    return std::nullopt;
}

LowPowerGlassBackground::LowPowerGlassBackground(QWidget* parent)
    : VisualEffectView(VisualEffectMaterial::hudWindow, VisualEffectBlendingMode::behindWindow, parent)
{
    setObjectName(QStringLiteral("LowPowerGlassBackground"));
    // The glass lies behind the content across the whole view and must not take its mouse events.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LowPowerGlassBackground::setWindowCornerRadius(qreal radius)
{
    windowCornerRadius_ = radius;
    update();
}

void LowPowerGlassBackground::paintEvent(QPaintEvent* /*event*/)
{
    // The glass carries the dark appearance of its own, as the system's effect view named dark does.
    QPainter painter(this);
    paintMaterial(painter, continuousRoundedRect(rect(), windowCornerRadius_), material(), blendingMode(),
                  ColorScheme::dark);
}

LowPowerHelperNudgeContentView::LowPowerHelperNudgeContentView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("phaseContentColumn"));
    header_ = new NudgeHeader(this);
    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    column->addWidget(header_, 0, Qt::AlignLeft);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kColumnPadding);
    layout->setSpacing(0);
    // Equal stretches above and below centre the column in spare height. build() fetches the
    // column as item 1 of this layout, so an item put in before it would break that lookup.
    layout->addStretch(1);
    layout->addLayout(column);
    layout->addStretch(1);
    // Builds the default content at once. Without it, a first setContent() with an equal value
    // would return early and leave the column without its phase content.
    build();
}

void LowPowerHelperNudgeContentView::setContent(const LowPowerHelperNudgeContent& content)
{
    // Rebuilding for an equal value would restart the spinner and replace a button while it is
    // being pressed.
    if (content == content_) return;
    content_ = content;
    build();
}

int LowPowerHelperNudgeContentView::heightForWidth(int width) const
{
    // The layout's answer includes the column padding, 34 points above and 32 below.
    return layout()->totalHeightForWidth(width);
}

QSize LowPowerHelperNudgeContentView::sizeHint() const
{
    return {LowPowerHelperNudgeView::kWidth, heightForWidth(LowPowerHelperNudgeView::kWidth)};
}

void LowPowerHelperNudgeContentView::build()
{
    // header_ is set once, in the constructor, to a NudgeHeader, which is what makes this cast
    // valid. The header stays across phases and only its badge changes.
    static_cast<NudgeHeader*>(header_)->setBadge(content_.badgeSymbol, content_.badgeColor);
    auto* column = static_cast<QVBoxLayout*>(layout()->itemAt(1)->layout());
    // The content swaps at once: the old one leaves the view now (its button may be the one whose click led here,
    // so it is deleted once that click has been handled) and the new one is built in its place.
    if (phaseContent_) {
        column->removeWidget(phaseContent_);
        phaseContent_->hide();
        // Without a parent the old widget can no longer be found under this view, where the new
        // one takes the same object names.
        phaseContent_->setParent(nullptr);
        phaseContent_->deleteLater();
    }
    phaseContent_ = new QWidget(this);
    phaseContent_->setObjectName(QStringLiteral("phaseContent"));
    auto* stack = new QVBoxLayout(phaseContent_);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    for (const Text& item : content_.texts) {
        auto* label = new NudgeText(item, phaseContent_);
        // The spinner and its text share a row, centred on each other; the text takes the
        // remaining width and wraps there.
        if (item.spinner) {
            auto* row = new QHBoxLayout;
            row->setSpacing(kSpinnerSpacing);
            row->addWidget(new NudgeSpinner(phaseContent_), 0, Qt::AlignVCenter);
            row->addWidget(label, 1, Qt::AlignVCenter);
            stack->addLayout(row);
        } else {
            stack->addWidget(label);
        }
        stack->addSpacing(static_cast<int>(item.bottomPadding));
    }
    if (content_.leadingButton || content_.trailingButton) {
        auto* row = new QHBoxLayout;
        row->setSpacing(kRowSpacing);
        const auto add = [&](const Button& item, const QString& name) {
            auto* button = new NudgeButton(item, phaseContent_);
            button->setObjectName(name);
            // The action is captured by value because content_ is replaced while the clicked
            // button still exists, which would leave a reference to the item dangling.
            connect(button, &QAbstractButton::clicked, this, [this, a = item.action] { Q_EMIT buttonPressed(a); });
            row->addWidget(button);
        };
        if (content_.leadingButton) add(*content_.leadingButton, QStringLiteral("leadingButton"));
        // The stretch holds each button to its own side even when it is alone: Cancel stays left
        // during installation and OK stays right after a failure. The fixed spacing keeps a least
        // gap when the titles are long.
        row->addSpacing(kSpacerMinimumLength);
        row->addStretch(1);
        if (content_.trailingButton) add(*content_.trailingButton, QStringLiteral("trailingButton"));
        stack->addLayout(row);
    }
    column->addWidget(phaseContent_);
    // A widget made under a visible parent starts hidden, and a layout counts a hidden widget as
    // empty. Showing it here lets a height asked for straight afterwards include it.
    phaseContent_->show();
    updateGeometry();
}

LowPowerHelperNudgeView::LowPowerHelperNudgeView(LowPowerModeController& controller, ChargingService& charging,
                                                 QWidget* parent)
    : QWidget(parent), controller_(controller), charging_(charging)
{
    setObjectName(QStringLiteral("LowPowerHelperNudgeView"));
    setFocusPolicy(Qt::StrongFocus);

    // Siblings stack in order of creation, so the glass is at the bottom, the shade over it and
    // the content on top. Only the content joins the layout; resizeEvent() places the other two.
    glass_ = new LowPowerGlassBackground(this);
    shade_ = new NudgeShade(this);
    contentView_ = new LowPowerHelperNudgeContentView(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(contentView_);

    connect(contentView_, &LowPowerHelperNudgeContentView::buttonPressed, this, &LowPowerHelperNudgeView::perform);
    connect(&controller_, &LowPowerModeController::nudgePhaseChanged, this, &LowPowerHelperNudgeView::render);
    // The phase can stay at installing while the helper's status comes to need approval, so the
    // phase signal alone would miss that change.
    connect(&charging_, &ChargingService::helperStatusChanged, this, &LowPowerHelperNudgeView::render);
    // Fills the content before the first measurement below. The contentChanged it may emit reaches
    // no one, as nothing can be connected during construction.
    render();
    resize(kWidth, fittedHeight());
}

int LowPowerHelperNudgeView::fittedHeight() const
{
    // Measured for kWidth whatever the present size, so the answer holds before a window has been
    // resized to it.
    return layout()->totalHeightForWidth(kWidth);
}

void LowPowerHelperNudgeView::setCornerRadius(qreal radius)
{
    // Both layers need the same radius, or the shade would show past the glass at the corners or
    // stop short of it.
    glass_->setWindowCornerRadius(radius);
    static_cast<NudgeShade*>(shade_)->setCornerRadius(radius);
}

void LowPowerHelperNudgeView::render()
{
    // Reads the current state of both sources rather than anything the signals carry, so it
    // doesn't matter which one fired or in what order.
    const LowPowerHelperNudgeContent next = lowPowerHelperNudgeContent(
        controller_.nudgePhase(), charging_.helperStatus().kind == ChargingHelperStatus::Kind::requiresApproval);
    // Many status changes alter nothing shown; returning here spares listeners a contentChanged
    // with no new content behind it.
    if (next == contentView_->content()) return;
    contentView_->setContent(next);
    // Emitted after the rebuild, so a listener that asks for fittedHeight() gets the new content's
    // height.
    Q_EMIT contentChanged();
}

// The single way out for button clicks and keys alike, so both have the same effect for the same
// action.
void LowPowerHelperNudgeView::perform(LowPowerHelperNudgeButton::Action action)
{
    switch (action) {
    case Button::Action::closeOfferWindow:
        controller_.closeOfferWindow();
        break;
    case Button::Action::installHelper:
        controller_.installHelperFromOffer();
        break;
    case Button::Action::openLoginItems:
        charging_.openLoginItemsSettings();
        break;
    }
}

void LowPowerHelperNudgeView::keyPressEvent(QKeyEvent* event)
{
    std::optional<LowPowerHelperNudgeKey> key;
    if (event->key() == Qt::Key_Escape) key = LowPowerHelperNudgeKey::escape;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) key = LowPowerHelperNudgeKey::returnKey;
    // Other keys, and these with a modifier held, go to the base class. The keypad modifier is not
    // in the list, so Enter on the numeric keypad still counts as Return.
    if (!key ||
        event->modifiers().testAnyFlags(Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Accepted even when the phase has no button for the key, so a plain Escape or Return does not
    // travel on to a parent widget.
    event->accept();
    if (const auto action = lowPowerHelperNudgeKeyAction(content(), *key)) perform(*action);
}

void LowPowerHelperNudgeView::resizeEvent(QResizeEvent* event)
{
    // The glass and shade are outside the layout, so they have to be stretched over the view by
    // hand at each resize.
    glass_->setGeometry(rect());
    shade_->setGeometry(rect());
    QWidget::resizeEvent(event);
}

} // namespace chargingui
