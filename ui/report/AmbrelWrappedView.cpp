/*
 * Runs the card deck: draws the backdrop, glow and progress segments, places the buttons and cards
 * by hand, and moves between cards. A click or key press reaches next() or back(), which ask
 * state_ for the outcome. On a move, stepChanged() takes the colours now on screen as the start of
 * a new blend and calls showCard(), which sends the old frame off, builds a new one around
 * cardBody() and lays everything out again. tintMix_ and glowMix_ then run from 0 to 1 towards
 * tint(), which reads state_, so state_ has to change before the blends restart.
 */
#include "ui/report/AmbrelWrappedView.h"

#include "foundation/Localized.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/ShapeEffects.h"
#include "ui/kit/ShapePath.h"
#include "ui/kit/SymbolProvider.h"
#include "ui/kit/SystemFont.h"
#include "ui/kit/VisualEffectView.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QRadialGradient>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

using namespace foundation;
using namespace kit;

namespace report {

namespace {

// relayout() and the segment drawing in paintEvent() both use this margin, which keeps the
// progress row flush with the back button's left edge.
constexpr int kSideMargin = 40;
constexpr int kTopBottomMargin = 24;
constexpr int kCardMaxWidth = 640;
constexpr int kBandGap = 24;

// Shared by the card's entrance and exit and by the tint blend, so the outline and the next button
// change colour in step with the moving cards.
AnimationCurve bodySpring()
{
    return AnimationCurve::spring(0.5, 0.86);
}

// Blends channel by channel, alpha included: red 0.2 to 0.6 at t 0.5 gives 0.4. Clamping t keeps a
// curve that runs outside 0 to 1 from leaving the span between the two colours.
QColor mixed(const QColor& from, const QColor& to, double t)
{
    const double k = std::clamp(t, 0.0, 1.0);
    return QColor::fromRgbF(static_cast<float>(from.redF() + (to.redF() - from.redF()) * k),
                            static_cast<float>(from.greenF() + (to.greenF() - from.greenF()) * k),
                            static_cast<float>(from.blueF() + (to.blueF() - from.blueF()) * k),
                            static_cast<float>(from.alphaF() + (to.alphaF() - from.alphaF()) * k));
}

// A symbol on a circle, the deck's close and back buttons.
class WrappedCircleButton final : public QAbstractButton {
public:
    WrappedCircleButton(SymbolName symbol, double pointSize, FontWeight weight, double symbolOpacity, double padding,
                        double fillOpacity, double strokeOpacity, QWidget* parent)
        : QAbstractButton(parent), symbol_(std::move(symbol)), pointSize_(pointSize), weight_(weight),
          symbolOpacity_(symbolOpacity), padding_(padding), fillOpacity_(fillOpacity), strokeOpacity_(strokeOpacity)
    {
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
    }
    QSize sizeHint() const override
    {
        // Padding counts on both sides, so a padding of 7 adds 14 to the symbol's box. Rounding up
        // keeps the symbol from being squeezed by a fractional size, and one side for both
        // directions keeps the button round.
        const int side = static_cast<int>(std::ceil(SymbolProvider::boxHeight(pointSize_) + 2 * padding_));
        return {side, side};
    }
    void setDrawOpacity(double opacity)
    {
        opacity_ = opacity;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The pressed dimming multiplies the fade: a button half faded in and held down paints at
        // 0.5 * 0.7 = 0.35.
        painter.setOpacity(opacity_ * (isDown() ? 0.7 : 1.0));
        const ColorScheme scheme = colorSchemeOf(this);
        const QColor primary = systemColor(SystemColor::label, scheme);
        // Half a point of inset keeps the outline, which is 1 wide and centred on the path, inside
        // the widget.
        const QRectF circle = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(primary, fillOpacity_));
        painter.drawEllipse(circle);
        if (strokeOpacity_ > 0) {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(withOpacity(primary, strokeOpacity_), 1));
            painter.drawEllipse(circle);
        }
        SymbolProvider::shared().paint(painter, rect(), symbol_,
                                       {pointSize_, weight_, withOpacity(primary, symbolOpacity_)});
    }

private:
    SymbolName symbol_;
    double pointSize_;
    FontWeight weight_;
    double symbolOpacity_;
    double padding_;
    double fillOpacity_;
    double strokeOpacity_;
    double opacity_ = 1;
};

// The tinted capsule of "Next" and "Done".
class WrappedNextButton final : public QAbstractButton {
public:
    explicit WrappedNextButton(QWidget* parent) : QAbstractButton(parent)
    {
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
    }
    // The button sits in no layout, so updateGeometry() alone does not resize it. The caller has
    // to lay the deck out again after a label change, as showCard() does.
    void setLabel(const QString& text, SymbolName symbol)
    {
        setText(text);
        symbol_ = std::move(symbol);
        updateGeometry();
        update();
    }
    const SymbolName& symbol() const { return symbol_; }
    void setFill(const QColor& fill)
    {
        fill_ = fill;
        update();
    }
    const QColor& fill() const { return fill_; }
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(textFont());
        const QSizeF symbol = SymbolProvider::shared().naturalSize(symbol_, {11, FontWeight::bold, Qt::white});
        // 6 is the gap between text and symbol, 40 the two side paddings of 20. A text 30 wide
        // with a symbol 8 wide asks for 84, and paintEvent() then starts the text at (84 - 44) / 2
        // = 20. The gap, font and symbol style must stay the same in both places or the content
        // drifts off centre.
        return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text()) + 6 + symbol.width() + 40)),
                static_cast<int>(std::ceil(std::max(metrics.height(), symbol.height()) + 20))};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(isDown() ? 0.8 : 1.0);
        painter.fillPath(capsulePath(rect()), fill_);
        const QFont font = textFont();
        const QFontMetricsF metrics(font);
        const QSizeF symbol = SymbolProvider::shared().naturalSize(symbol_, {11, FontWeight::bold, Qt::white});
        const double textWidth = metrics.horizontalAdvance(text());
        const double left = (width() - (textWidth + 6 + symbol.width())) / 2;
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QRectF(left, 0, textWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
        SymbolProvider::shared().paint(
            painter, QRectF(left + textWidth + 6, (height() - symbol.height()) / 2, symbol.width(), symbol.height()),
            symbol_, {11, FontWeight::bold, Qt::white});
    }

private:
    static QFont textFont() { return systemFont(13, FontWeight::semibold); }
    SymbolName symbol_;
    QColor fill_;
};

} // namespace

// One card under its kicker row, on the ultra-thin material with an outline of the card's tint; it enters and
// leaves through its own look.
class WrappedCardFrame final : public QWidget {
public:
    // The layout reparents the body to this frame, so the body is deleted with it. transition_
    // starts at 1, the end of the entrance, which is why a card shown without animation needs no
    // further step.
    WrappedCardFrame(const WrappedCardStyle& style, QWidget* body, QWidget* parent)
        : QWidget(parent), tint_(style.tint), effect_(new WrappedLookEffect(this)), transition_(this, 1)
    {
        setObjectName(QStringLiteral("wrappedCard"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(36, 36, 36, 36);
        layout->setSpacing(16);

        auto* kicker = new QWidget;
        auto* row = new QHBoxLayout(kicker);
        row->setContentsMargins(0, 0, 0, 4);
        row->setSpacing(6);
        row->addStretch();
        row->addWidget(new WrappedSymbol(style.symbol, 12, FontWeight::semibold, style.tint));
        QFont kickerFont = systemFont(10, FontWeight::bold);
        kickerFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
        auto* kickerText = new ReportText(style.kicker, kickerFont, style.tint);
        kickerText->setObjectName(QStringLiteral("wrappedKicker"));
        kickerText->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        kickerText->setFixedSize(kickerText->sizeHint() + QSize(2, 0));
        row->addWidget(kickerText);
        row->addStretch();
        layout->addWidget(appearModifier(kicker, 0));
        layout->addWidget(body);

        setGraphicsEffect(effect_);
        // One value drives both directions; leaving_ is read on each change to choose which look
        // the progress maps to.
        transition_.onChange([this](double p) { effect_->setLook(leaving_ ? exitLook(p) : enterLook(p)); });
    }

    void setOutline(const QColor& tint)
    {
        outline_ = tint;
        update();
    }
    bool isLeaving() const { return leaving_; }

    // From opacity 0, 96 % and 16 points low into place.
    void enter(bool animated)
    {
        if (!animated) return;
        transition_.set(0);
        // The start look is set directly as well, so the card begins hidden whether or not set()
        // reports a change.
        effect_->setLook(enterLook(0));
        transition_.animateTo(1, bodySpring());
    }
    // To opacity 0, 98 % and 12 points up; deleted once gone.
    void leave()
    {
        // Must come before transition_ restarts, or the callback would map the new progress
        // through enterLook(). The exit begins at the resting look, wherever an unfinished
        // entrance had got to.
        leaving_ = true;
        transition_.set(0);
        effect_->setLook(exitLook(0));
        // Deletion waits for the end of the animation. Until then the deck's frames_ still holds
        // this card, so a resize repositions it too; afterwards its QPointer reads null and
        // relayout() drops the entry.
        transition_.animateTo(1, bodySpring(), [this] { deleteLater(); });
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const QPainterPath shape = continuousRoundedRect(box, 16);
        paintMaterial(painter, shape, VisualEffectMaterial::ultraThin, VisualEffectBlendingMode::withinWindow,
                      colorSchemeOf(this));
        // An invalid outline_ means setOutline() has not been called yet, and the card's own tint
        // stands in for the blended colour.
        strokePath(painter, shape,
                   withOpacity(outline_.isValid() ? outline_ : systemColor(tint_, colorSchemeOf(this)), 0.25), 1);
    }

private:
    // Opacity, vertical offset, scale: halfway in gives 0.5, 8 points low and 0.98. Only opacity
    // is clamped, so a spring overshoot can still carry through to the offset and scale.
    static EntranceLook enterLook(double p) { return {std::clamp(p, 0.0, 1.0), 16 * (1 - p), 0.96 + 0.04 * p}; }
    static EntranceLook exitLook(double q) { return {std::clamp(1 - q, 0.0, 1.0), -12 * q, 1 - 0.02 * q}; }

    SystemColor tint_;
    QColor outline_;
    WrappedLookEffect* effect_;
    AnimatedValue transition_;
    bool leaving_ = false;
};

AmbrelWrappedView::AmbrelWrappedView(WrappedReport report, std::function<void()> onDismiss, Context context,
                                     QWidget* parent)
    : QWidget(parent), report_(std::move(report)), onDismiss_(std::move(onDismiss)), context_(std::move(context)),
      tintMix_(this, 1), glowMix_(this, 1), backOpacity_(this, 0)
{
    setObjectName(QStringLiteral("ambrelWrappedView"));
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(720, 540);
    // With a fallback set owned by the deck, style() can dereference context_.styles without a
    // null check.
    if (!context_.styles) {
        ownStyles_ = std::make_unique<WrappedCardStyles>();
        context_.styles = ownStyles_.get();
    }
    // The bound is inclusive, giving one segment for each step from 0 to kLastWrappedStep.
    // stepChanged() indexes segments_ over the same range without checking, so the two loops must
    // agree.
    for (int i = 0; i <= kLastWrappedStep; ++i)
        segments_.push_back(std::make_unique<AnimatedValue>(this, wrappedSegmentOpacity(i, 0)));

    close_ = new WrappedCircleButton("xmark"_sym, 11, FontWeight::bold, 0.7, 7, 0.08, 0, this);
    close_->setObjectName(QStringLiteral("wrappedClose"));
    connect(close_, &QAbstractButton::clicked, this, [this] {
        if (onDismiss_) onDismiss_();
    });
    back_ = new WrappedCircleButton("chevron.left"_sym, 13, FontWeight::semibold, 0.75, 11, 0.06, 0.12, this);
    back_->setObjectName(QStringLiteral("wrappedBack"));
    back_->hide();
    connect(back_, &QAbstractButton::clicked, this, &AmbrelWrappedView::back);
    backOpacity_.onChange([this](double opacity) {
        static_cast<WrappedCircleButton*>(back_)->setDrawOpacity(opacity);
        // Keeps the button visible while it fades out after a return to the first card, and hides
        // it once the opacity is down to 0.001. Going by hasBack() alone would cut the fade short.
        back_->setVisible(opacity > 0.001 || state_.hasBack());
    });
    next_ = new WrappedNextButton(this);
    next_->setObjectName(QStringLiteral("wrappedNext"));
    connect(next_, &QAbstractButton::clicked, this, &AmbrelWrappedView::next);

    // Both blends start and end on the first card's tint, so the colour is right whatever the mix
    // value. This has to precede showCard(), which reads tintFrom_.
    tintFrom_ = systemColor(style(state_.card()).tint, colorSchemeOf(this));
    glowFrom_ = tintFrom_;
    // Reaches the current frame only. A leaving frame keeps the last outline it was given instead
    // of taking on the next card's colour.
    tintMix_.onChange([this](double) {
        if (frame_) frame_->setOutline(mixed(tintFrom_, tint(), tintMix_.value()));
        static_cast<WrappedNextButton*>(next_)->setFill(mixed(tintFrom_, tint(), tintMix_.value()));
    });
    // Comes last because showCard() labels and fills the next button and asks all three buttons
    // for their sizes.
    showCard(false);
}

AmbrelWrappedView::~AmbrelWrappedView() = default;

const WrappedCardStyle& AmbrelWrappedView::style(WrappedCard card) const
{
    return context_.styles->style(card);
}

QWidget* AmbrelWrappedView::currentCardFrame() const
{
    return frame_;
}

double AmbrelWrappedView::segmentOpacity(int index) const
{
    // An index outside the row yields 0 instead of reading past the vector.
    if (index < 0 || index >= static_cast<int>(segments_.size())) return 0;
    return segments_[static_cast<std::size_t>(index)]->value();
}

QColor AmbrelWrappedView::tint() const
{
    // Looked up on each call rather than stored, so it follows both the current step and a change
    // of colour scheme.
    return systemColor(style(state_.card()).tint, colorSchemeOf(this));
}

void AmbrelWrappedView::next()
{
    // Read first, because state_.next() moves the step and stepChanged() needs the card being
    // left.
    const int previous = state_.step();
    switch (state_.next()) {
    case WrappedDeckState::Outcome::dismiss:
        // The callback may close the window that holds this deck, so no member is touched after
        // it.
        if (onDismiss_) onDismiss_();
        return;
    case WrappedDeckState::Outcome::moved:
        stepChanged(previous);
        return;
    case WrappedDeckState::Outcome::nothing:
        return;
    }
}

void AmbrelWrappedView::back()
{
    const int previous = state_.step();
    if (state_.back() == WrappedDeckState::Outcome::moved) stepChanged(previous);
}

// Called once state_ holds the new step, so tint() is already the target colour and the old card's
// tint has to be looked up through previous.
void AmbrelWrappedView::stepChanged(int previous)
{
    const ColorScheme scheme = colorSchemeOf(this);
    const QColor before = systemColor(style(kAllWrappedCards[static_cast<std::size_t>(previous)]).tint, scheme);
    // Saves the colour on screen before the mixes are reset, so a quick second step does not jump.
    // If red was a quarter of the way from 0 to 1, the new blend starts at 0.25 rather than at the
    // 1 it never reached.
    tintFrom_ = mixed(tintFrom_, before, tintMix_.value());
    glowFrom_ = mixed(glowFrom_, before, glowMix_.value());
    tintMix_.set(0);
    glowMix_.set(0);
    for (int i = 0; i <= kLastWrappedStep; ++i)
        segments_[static_cast<std::size_t>(i)]->animateTo(wrappedSegmentOpacity(i, state_.step()),
                                                          AnimationCurve::easeInOut(0.3));
    // Shown at once so that the fade in can be seen; at the other end, the backOpacity_ callback
    // does the hiding.
    if (state_.hasBack()) back_->show();
    backOpacity_.animateTo(state_.hasBack() ? 1 : 0, AnimationCurve::easeInOut(0.35));
    // Runs while tintMix_ is still 0, so the new frame and the next button start from the saved
    // colour and then blend with the spring below.
    showCard(true);
    tintMix_.animateTo(1, bodySpring());
    glowMix_.animateTo(1, AnimationCurve::easeInOut(0.6));
}

void AmbrelWrappedView::showCard(bool transition)
{
    // frame_ is about to be replaced, but the old frame stays in frames_ and on screen until its
    // exit ends.
    if (frame_) frame_->leave();
    const WrappedCard card = state_.card();
    auto* frame = new WrappedCardFrame(style(card), cardBody(card), this);
    frame_ = frame;
    frames_.emplace_back(frame);
    frame->setOutline(mixed(tintFrom_, tint(), tintMix_.value()));
    auto* next = static_cast<WrappedNextButton*>(next_);
    // The label is set before relayout() because the button's width depends on it.
    if (state_.isLast())
        next->setLabel(localized("Done", "Wrapped final button"), "checkmark"_sym);
    else
        next->setLabel(localized("Next", "Wrapped next button"), "chevron.right"_sym);
    next->setFill(mixed(tintFrom_, tint(), tintMix_.value()));
    relayout();
    // A child created under a visible parent stays hidden until shown. Coming after relayout(),
    // its first paint already has the final geometry.
    frame->show();
    frame->enter(transition);
    update();
}

void AmbrelWrappedView::relayout()
{
    // QRect::right() and bottom() lie one short of the true edge, hence each + 1 below. At 820 ×
    // 600 the content spans 40 to 780 across and 24 to 576 down.
    const QRect content = rect().adjusted(kSideMargin, kTopBottomMargin, -kSideMargin, -kTopBottomMargin);
    const QSize closeSize = close_->sizeHint();
    close_->setGeometry(content.right() + 1 - closeSize.width(), content.top(), closeSize.width(), closeSize.height());
    const QSize backSize = back_->sizeHint();
    const QSize nextSize = next_->sizeHint();
    const int footerHeight = std::max(backSize.height(), nextSize.height());
    const int footerTop = content.bottom() + 1 - footerHeight;
    back_->setGeometry(content.left(), footerTop + (footerHeight - backSize.height()) / 2, backSize.width(),
                       backSize.height());
    next_->setGeometry(content.right() + 1 - nextSize.width(), footerTop + (footerHeight - nextSize.height()) / 2,
                       nextSize.width(), nextSize.height());

    // The cards get the band between header and footer. With a close button 30 high and a footer
    // 40 high at a height of 600, the band runs from 78 to 512, and a card 300 high sits at 78 +
    // (434 - 300) / 2 = 145.
    const int areaTop = content.top() + closeSize.height() + kBandGap;
    const int areaBottom = footerTop - kBandGap;
    // Has to run before the loop, which dereferences each entry without a null check.
    std::erase_if(frames_, [](const QPointer<WrappedCardFrame>& frame) { return frame.isNull(); });
    for (WrappedCardFrame* frame : frames_) {
        const int width = std::min(kCardMaxWidth, content.width());
        int height = frame->hasHeightForWidth() ? frame->heightForWidth(width) : frame->sizeHint().height();
        // The band's height wins over the card's minimum: a card wanting 500 in a band of 434 gets
        // 434. The inner max keeps the limit from going negative when header and footer meet.
        height = std::min(std::max(height, frame->minimumSizeHint().height()), std::max(0, areaBottom - areaTop));
        frame->setGeometry(content.left() + (content.width() - width) / 2,
                           areaTop + (areaBottom - areaTop - height) / 2, width, height);
    }
}

void AmbrelWrappedView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void AmbrelWrappedView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The three buttons refuse focus, so the deck itself has to hold it for Return and Left Arrow
    // to arrive.
    setFocus(Qt::OtherFocusReason);
}

void AmbrelWrappedView::keyPressEvent(QKeyEvent* event)
{
    // The keypad's Enter carries KeypadModifier, as do the arrow keys on macOS, so that flag is
    // ignored. Shift, Control and the other modifiers leave the key to the base class.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        next();
        return;
    }
    if (plain && event->key() == Qt::Key_Left) {
        back();
        return;
    }
    QWidget::keyPressEvent(event);
}

void AmbrelWrappedView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = colorSchemeOf(this);
    painter.fillRect(rect(), Qt::black);
    QPainterPath whole;
    whole.addRect(rect());
    paintMaterial(painter, whole, VisualEffectMaterial::underWindowBackground, VisualEffectBlendingMode::behindWindow,
                  scheme);

    // The glow: the tint at 28 % fading out from 10 to 460 points, centred. A blur of 40 points over a gradient
    // this wide changes nothing the eye sees, so the gradient is drawn as it is.
    const QColor glow = mixed(glowFrom_, tint(), glowMix_.value());
    QRadialGradient gradient(QRectF(rect()).center(), 460);
    gradient.setColorAt(0, withOpacity(glow, 0.28));
    gradient.setColorAt(10.0 / 460, withOpacity(glow, 0.28));
    // Ends on the same colour at zero opacity, so the glow fades without shifting towards another
    // hue.
    gradient.setColorAt(1, withOpacity(glow, 0));
    painter.fillRect(rect(), gradient);

    // The progress segments share the header's width left of the close button.
    const QRect closeRect = close_->geometry();
    const double left = kSideMargin;
    const double right = closeRect.left() - 8 - 6;
    const double spacing = 6;
    const int count = static_cast<int>(segments_.size());
    // Nine segments have eight gaps. With the close button at 750, right is 736 and each segment
    // gets (736 - 40 - 48) / 9 = 72, the second starting at 40 + 78 = 118.
    const double segmentWidth = std::max(0.0, (right - left - spacing * (count - 1)) / count);
    const QColor primary = systemColor(SystemColor::label, scheme);
    for (int i = 0; i < count; ++i) {
        const QRectF segment(left + i * (segmentWidth + spacing), closeRect.center().y() - 1.5, segmentWidth, 3);
        painter.fillPath(capsulePath(segment), withOpacity(primary, segments_[static_cast<std::size_t>(i)]->value()));
    }
}

QWidget* AmbrelWrappedView::cardBody(WrappedCard card)
{
    switch (card) {
    case WrappedCard::intro:
        return introCard();
    case WrappedCard::totalEnergy:
        return totalEnergyCard(wrappedEnergyText(report_.totalEnergyJoules),
                               wrappedIPhoneCharges(report_.totalEnergyJoules));
    case WrappedCard::topDrainer:
        // An empty list becomes an empty optional, so element 0 is read only when there is one.
        return topDrainerCard(report_.topApps.empty() ? std::nullopt
                                                      : std::optional<WrappedReport::AppSummary>(report_.topApps[0]));
    case WrappedCard::cycles:
        return cyclesCard();
    case WrappedCard::peakHour:
        return peakHourCard();
    case WrappedCard::busiestMonth:
        return busiestMonthCard();
    case WrappedCard::leaderboard:
        return leaderboardCard();
    case WrappedCard::health:
        return healthCard(report_.batteryHealth, wrappedHealthCategory(report_.batteryHealth.healthPercent));
    case WrappedCard::share:
        return shareCard();
    }
    // Reached only by a value outside the enumerators. The frame still gets a widget to put in its
    // layout.
    return new QWidget;
}

} // namespace report
