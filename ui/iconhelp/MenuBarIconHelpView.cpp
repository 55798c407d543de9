/*
 * Builds one of two content widgets, the help card or the celebration, and swaps them as
 * state_.found changes. Changes of that flag after construction go through setFound(), whether
 * they come from the heartbeat or from a test button; it rebuilds the content and, when motion is
 * on, hands pictures of the old and new content to paintEvent() until the spring ends. Clicks on
 * the card's main buttons go through run() to the configuration's callbacks or the visibility
 * service. The view paints the card's background itself, the content lies over it as a child, and
 * the border stays on top of both.
 */
#include "ui/iconhelp/MenuBarIconHelpView.h"

#include "foundation/Localized.h"
#include "foundation/LogManager.h"
#include "ui/iconhelp/HelpCardWidgets.h"
#include "ui/iconhelp/MenuBarMockView.h"
#include "ui/kit/AnimationClock.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"
#include "ui/kit/VisualEffectView.h"
#include "ui/menubar/MenuBarIconVisibility.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>

using namespace kit;
using namespace menubar;
using namespace foundation;

namespace iconhelp {

namespace {

using Action = MenuBarIconHelpButton::Action;

// The colours and the palette use this fixed scheme, so the card doesn't follow the system's light
// or dark setting.
constexpr ColorScheme kScheme = ColorScheme::dark;

QColor primary()
{
    return systemColor(SystemColor::label, kScheme);
}

QColor secondary()
{
    return systemColor(SystemColor::secondaryLabel, kScheme);
}

// The layout has no parent yet: the caller must add it to another layout, which then owns it.
QHBoxLayout* row(int spacing, QMargins margins = {})
{
    auto* layout = new QHBoxLayout;
    layout->setSpacing(spacing);
    layout->setContentsMargins(margins);
    return layout;
}

} // namespace

// The card's 1-point gradient outline, over the content; it takes no clicks.
class MenuBarIconHelpView::Border final : public QWidget {
public:
    explicit Border(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A 1-point pen straddles its path, so insetting by half a point keeps the whole stroke
        // inside the widget: the left edge, drawn at x = 0.5, covers 0 to 1.
        const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QLinearGradient gradient(bounds.topLeft(), bounds.bottomRight());
        gradient.setColorAt(0, withOpacity(Qt::white, 0.28));
        gradient.setColorAt(1, withOpacity(Qt::white, 0.06));
        QPen pen(QBrush(gradient), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        pen.setMiterLimit(10);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(cardShape().path(bounds));
    }
};

QColor MenuBarIconHelpView::ambrelGreen()
{
    return colorFromHex(u"04BB66");
}

// The order matters: rebuild() reads state_.found to choose the content and raises border_, so
// both must be set before it runs. The heartbeat starts last, once there is content for it to
// replace.
MenuBarIconHelpView::MenuBarIconHelpView(Services services, Configuration configuration, QWidget* parent)
    : QWidget(parent), services_(services), configuration_(std::move(configuration))
{
    setObjectName(QStringLiteral("menuBarIconHelpView"));
    setAttribute(Qt::WA_TranslucentBackground);
    setPalette(paletteFor(kScheme));
    state_.found = configuration_.startsCelebrated;
    border_ = new Border(this);
    rebuild();
    heartbeat_ = services_.scheduler.scheduleRepeating(kHeartbeatInterval, [this] { heartbeatTick(); });
}

MenuBarIconHelpView::~MenuBarIconHelpView() = default;

// Asks anew on each call whether a menu bar manager is running, so two calls can differ if one
// starts or quits in between. buildHelpCard() therefore calls it once and keeps the answer for
// both the card's name and its text.
MenuBarIconHelpVariant MenuBarIconHelpView::variant() const
{
    const bool managerRunning = services_.visibility.runningMenuBarManagerName().has_value();
    return helpCardVariant(configuration_.removal.has_value(), managerRunning, state_.variantOverride,
                           configuration_.underNotch);
}

void MenuBarIconHelpView::heartbeatTick()
{
    const platform::StatusBarWindow* window = services_.visibility.statusWindow();
    // No status window at all counts as not visible.
    const bool visible = window && MenuBarIconVisibility::isWindowVisible(*window);
    const bool wasFound = state_.found;
    if (!state_.heartbeatTick(visible, configuration_.minTicksBeforeCelebrate)) return;
    services_.log.log(QStringLiteral("Menu bar help card: icon became visible, celebrating"));
    // The state's own tick may have set found already. Putting the earlier value back lets
    // setFound() see a change; with found already true it would return at once and the help card
    // would stay.
    state_.found = wasFound;
    setFound(true);
    // The handle is kept in a member so that stopTimers() can still cancel the dismissal during
    // the delay.
    celebrationDismissal_ = services_.scheduler.schedule(kCelebrationDismissDelay, [this] {
        if (configuration_.onDismiss) configuration_.onDismiss();
    });
}

void MenuBarIconHelpView::stopTimers()
{
    heartbeat_.cancel();
    celebrationDismissal_.cancel();
}

// Switches between the help card (false) and the celebration (true). Setting the value it already
// has does nothing, so a repeated call neither rebuilds the content nor restarts the motion.
void MenuBarIconHelpView::setFound(bool found)
{
    if (found == state_.found) return;
    // Must be read before the content is replaced: heightForWidth() returns this height during the
    // celebration, so the card doesn't change size when its content does.
    if (found && content_) helpCardHeight_ = height();
    state_.found = found;
    // Only a content on screen moves; with motion off (Reduce Motion, the review shots) the new one stands at once.
    const bool animated = content_ && isVisible() && animationDurationFactor() > 0;
    QPixmap leaving;
    // In the middle of a change the live content is hidden and its picture is what the user sees
    // coming in, so that picture becomes the leaving one. Otherwise the content is on screen and
    // is grabbed now, before rebuild() hides it.
    if (animated) leaving = isChangingContent() ? enteringPicture_ : content_->grab();
    // Builds from the new state_.found, so the flag has to be set first. Without animation this
    // call is the whole change.
    rebuild();
    if (animated) changeContent(std::move(leaving));
}

// Starts the motion from the picture of the old content to the content that rebuild() has just
// made. The new content is grabbed before it is hidden, and the direction is kept in
// toCelebration_ for contentTransition().
void MenuBarIconHelpView::changeContent(QPixmap leaving)
{
    leavingPicture_ = std::move(leaving);
    enteringPicture_ = content_->grab();
    toCelebration_ = state_.found;
    // The live content stays hidden until the spring settles: its pictures stand in while they move.
    content_->hide();
    changeProgress_.set(0);
    changeProgress_.animateTo(1, contentChangeCurve(), [this] { endContentChange(); });
}

// Runs when the spring has settled: drops both pictures, which hold full-size images, and lets the
// real widgets appear in their place so that they can be clicked again.
void MenuBarIconHelpView::endContentChange()
{
    leavingPicture_ = QPixmap();
    enteringPicture_ = QPixmap();
    if (content_) content_->show();
    update();
}

HelpCardContentTransition MenuBarIconHelpView::contentTransition() const
{
    if (!isChangingContent()) return {};
    return HelpCardContentTransition::at(changeProgress_.value(), toCelebration_);
}

// Carries out a button's action. Each callback is tested first because calling an empty
// std::function throws; an action without a callback, or a quit or restore without removal
// actions, does nothing.
void MenuBarIconHelpView::run(Action action)
{
    switch (action) {
    case Action::quit:
        if (configuration_.removal && configuration_.removal->onQuit) configuration_.removal->onQuit();
        return;
    case Action::restore:
        if (configuration_.removal && configuration_.removal->onRestore) configuration_.removal->onRestore();
        return;
    case Action::dismiss:
        if (configuration_.onDismiss) configuration_.onDismiss();
        return;
    case Action::openManager:
        services_.visibility.openMenuBarManager();
        return;
    case Action::openSettings:
        if (configuration_.onOpenSettings) configuration_.onOpenSettings();
        return;
    case Action::moveToFront:
        services_.visibility.moveToFrontViaRelaunch();
        return;
    }
}

void MenuBarIconHelpView::rebuild()
{
    if (content_) {
        // A button of the old content may be the caller; it goes once its click has returned.
        content_->hide();
        content_->deleteLater();
    }
    // The flag alone decides which content is built. The new widget has no parent until the next
    // lines adopt it, place it and show it.
    content_ = state_.found ? buildCelebration() : buildHelpCard();
    content_->setParent(this);
    // Leaves kOuterMargin free above and below: a view 406 high gives content from y = 3 with a
    // height of 400. Below a height of 6 the difference would be negative, so it stops at 0.
    content_->setGeometry(0, kOuterMargin, width(), std::max(0, height() - 2 * kOuterMargin));
    content_->show();
    // A newly adopted child is stacked above its siblings, so the border has to be raised again
    // after each rebuild or the content would cover it.
    border_->raise();
    updateGeometry();
    update();
}

// Builds the help card from top to bottom as a column of blocks. The column's own spacing is 0, so
// the gaps between blocks are the explicit addSpacing() calls, and an optional block brings its
// own gap below it. The caller adopts the returned widget.
QWidget* MenuBarIconHelpView::buildHelpCard()
{
    const MenuBarIconHelpVariant shown = variant();
    const auto manager = services_.visibility.runningMenuBarManagerName();
    // When no manager is running, the text gets an empty name.
    const MenuBarIconHelpContent content = helpCardContent(shown, manager ? manager->displayName : QString());

    auto* card = new QWidget;
    card->setObjectName(QStringLiteral("helpCard-") + rawValue(shown));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(22, 26, 22, 12);
    column->setSpacing(0);

    auto* mock = new MenuBarMockView(ambrelGreen());
    column->addWidget(mock);
    column->addSpacing(16);

    auto* header = row(9);
    header->addWidget(new ApplicationIconView(30));
    header->addWidget(new WrappedText(content.title, systemFont(17, FontWeight::bold), primary()), 1);
    header->setAlignment(Qt::AlignVCenter);
    column->addLayout(header);
    column->addSpacing(8);

    auto* body = new WrappedText(content.body, systemFont(12.5), secondary(), 2);
    body->setObjectName(QStringLiteral("helpCardBody"));
    column->addWidget(body);
    column->addSpacing(16);

    if (content.showsPutBack) {
        auto* block = new QVBoxLayout;
        block->setContentsMargins(8, 0, 8, 0);
        block->setSpacing(5);
        const MenuBarIconHelpButton putBack{"arrow.up.to.line"_sym,
                                            true,
                                            localized(QStringLiteral("Put Ambrel Back in Menu Bar"), ""),
                                            true,
                                            true,
                                            false,
                                            Action::moveToFront};
        auto* button = new HelpCardButton(putBack, ambrelGreen(), HelpCardButton::Size::regular);
        button->setObjectName(QStringLiteral("putBackButton"));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(button, &QAbstractButton::clicked, this, [this] { run(Action::moveToFront); });
        block->addWidget(button);
        auto* note = new WrappedText(
            localized(QStringLiteral("Ambrel jumps to the front of the line: a different icon may hide instead."), ""),
            systemFont(10), withOpacity(secondary(), 0.45), 0, Qt::AlignHCenter);
        block->addWidget(note);
        column->addLayout(block);
        column->addSpacing(14);
    }

    if (!content.tips.empty()) {
        auto* tips = new QVBoxLayout;
        tips->setSpacing(9);
        for (const MenuBarIconHelpTip& tip : content.tips) {
            auto* line = row(8);
            auto* text = new WrappedText(tip.text, systemFont(12), secondary(), 2);
            auto* symbol = new SymbolView(tip.symbol, {11, FontWeight::medium, ambrelGreen()}, 15);
            // The text widget is made before its symbol because the symbol aligns itself to that
            // text's first line, which matters when a tip wraps.
            symbol->alignToFirstLineOf(text);
            line->addWidget(symbol, 0, Qt::AlignTop);
            line->addWidget(text, 1);
            tips->addLayout(line);
        }
        column->addLayout(tips);
        column->addSpacing(14);
    }
    // Comes on top of the 14 that the put-back block or the tips leave behind them, so the buttons
    // stand 28 below either. With neither block the gap is the body's 16 plus 14, which is 30.
    column->addSpacing(14);

    auto* buttons = row(8, QMargins(8, 0, 8, 0));
    int index = 0;
    for (const MenuBarIconHelpButton& content_button : {content.leading, content.trailing}) {
        auto* button = new HelpCardButton(content_button, ambrelGreen(), HelpCardButton::Size::regular);
        // The first pass names the leading button and raises index to 1, which adds the stretch
        // below; the second names the trailing button and raises it to 2, adding none. The single
        // stretch between them pushes the two buttons to opposite edges.
        button->setObjectName(index++ == 0 ? QStringLiteral("leadingButton") : QStringLiteral("trailingButton"));
        // The action is copied into the lambda because content_button refers to a temporary list
        // that is gone once the loop ends, long before a click.
        connect(button, &QAbstractButton::clicked, this, [this, action = content_button.action] { run(action); });
        buttons->addWidget(button);
        if (index == 1) buttons->addStretch(1);
    }
    column->addLayout(buttons);
    column->addSpacing(8);

    if (content.showsSuppress) {
        auto* suppressRow = row(0);
        auto* suppress = new PlainTextButton(localized(QStringLiteral("Don't show this again"), ""), systemFont(10.5),
                                             withOpacity(secondary(), 0.45));
        suppress->setObjectName(QStringLiteral("suppressButton"));
        connect(suppress, &QAbstractButton::clicked, this, [this] {
            if (configuration_.onSuppress) configuration_.onSuppress();
        });
        suppressRow->addStretch(1);
        suppressRow->addWidget(suppress);
        suppressRow->addStretch(1);
        column->addLayout(suppressRow);
    }

    if (configuration_.showsTestControls) {
        column->addSpacing(10);
        auto* test = row(10);
        test->addWidget(
            new SymbolView("wrench.and.screwdriver.fill"_sym,
                           {9, FontWeight::regular, withOpacity(systemColor(SystemColor::orange, kScheme), 0.8)}));
        auto* success =
            new HelpCardButton({{}, false, QStringLiteral("Show success"), false, false, false, Action::dismiss},
                               ambrelGreen(), HelpCardButton::Size::small);
        success->setObjectName(QStringLiteral("showSuccessButton"));
        // The click goes straight to setFound() and not through run(), so the Action::dismiss in
        // this button's content isn't used by this handler. The celebration shown this way gets no
        // timed dismissal, as heartbeatTick() is what schedules one.
        connect(success, &QAbstractButton::clicked, this, [this] { setFound(true); });
        test->addWidget(success);
        const QString variantTitle = state_.showsNotchVariant(configuration_.underNotch)
                                         ? QStringLiteral("Variant: notch")
                                         : QStringLiteral("Variant: manager");
        auto* toggle = new HelpCardButton({{}, false, variantTitle, false, false, false, Action::dismiss},
                                          ambrelGreen(), HelpCardButton::Size::small);
        toggle->setObjectName(QStringLiteral("variantButton"));
        connect(toggle, &QAbstractButton::clicked, this, [this] {
            state_.toggleVariant(configuration_.underNotch);
            // Rebuilds without changeContent(), so the other variant appears at once with no
            // motion. The rebuild also renews this button's own title.
            rebuild();
        });
        test->addWidget(toggle);
        test->addStretch(1);
        column->addLayout(test);
    }
    return card;
}

// Builds the celebration, centred by equal stretches at the top and bottom because it may be given
// the taller height of the help card it replaces.
QWidget* MenuBarIconHelpView::buildCelebration()
{
    auto* celebration = new QWidget;
    celebration->setObjectName(QStringLiteral("celebration"));
    auto* column = new QVBoxLayout(celebration);
    column->setContentsMargins(32, 42, 32, 32);
    column->setSpacing(12);
    column->addStretch(1);
    auto* popper = new SymbolView("party.popper.fill"_sym, {40, FontWeight::regular, ambrelGreen()});
    column->addWidget(popper, 0, Qt::AlignHCenter);
    column->addWidget(new WrappedText(localized(QStringLiteral("There it is!"), ""), systemFont(17, FontWeight::bold),
                                      primary(), 0, Qt::AlignHCenter));
    column->addWidget(new WrappedText(localized(QStringLiteral("Ambrel is now back in the menu bar."), ""),
                                      systemFont(12.5), secondary(), 0, Qt::AlignHCenter));
    if (configuration_.showsTestControls) {
        // The column's spacing is 12, so this adds 8 - 12 = -4, which draws the test row closer to
        // the text above it.
        column->addSpacing(8 - column->spacing());
        auto* test = row(10);
        test->addStretch(1);
        auto* back = new HelpCardButton(
            {"arrow.uturn.backward"_sym, false, QStringLiteral("Back"), false, false, false, Action::dismiss},
            ambrelGreen(), HelpCardButton::Size::small);
        back->setObjectName(QStringLiteral("backButton"));
        connect(back, &QAbstractButton::clicked, this, [this] { setFound(false); });
        auto* close =
            new HelpCardButton({"xmark"_sym, true, QStringLiteral("Close"), true, false, false, Action::dismiss},
                               ambrelGreen(), HelpCardButton::Size::small);
        close->setObjectName(QStringLiteral("closeButton"));
        connect(close, &QAbstractButton::clicked, this, [this] { run(Action::dismiss); });
        test->addWidget(back);
        test->addWidget(close);
        test->addStretch(1);
        column->addLayout(test);
    }
    column->addStretch(1);
    return celebration;
}

// Adds the outer margin twice to what the content's layout asks for: 400 becomes 406. This matches
// the 6 that rebuild() and resizeEvent() take off again. Without content the result is just the
// margins.
int MenuBarIconHelpView::heightForWidth(int width) const
{
    // A help card that turned into the celebration keeps the height it had.
    if (state_.found && !configuration_.startsCelebrated && helpCardHeight_ > 0) return helpCardHeight_;
    const QLayout* layout = content_ ? content_->layout() : nullptr;
    const int content = layout ? layout->totalHeightForWidth(width) : 0;
    return content + 2 * kOuterMargin;
}

QSize MenuBarIconHelpView::sizeHint() const
{
    const int width = static_cast<int>(MenuBarIconHelpGeometry::kCardWidth);
    return {width, heightForWidth(width)};
}

QRectF MenuBarIconHelpView::cardRect() const
{
    return QRectF(0, kOuterMargin, width(), std::max(0, height() - 2 * kOuterMargin));
}

void MenuBarIconHelpView::paintEvent(QPaintEvent*)
{
    // The layers go from back to front: material, dark tint, sheen, then the moving pictures. The
    // child widgets, with the border among them, are painted after this and so lie above it all.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = cardRect();
    const QPainterPath shape = cardShape().path(card);
    // No compositor blurs what lies behind the panel here: the popover material's flat dark tint stands in.
    paintMaterial(painter, shape, VisualEffectMaterial::popover, VisualEffectBlendingMode::behindWindow, kScheme);
    painter.fillPath(shape, withOpacity(Qt::black, 0.18));
    // The sheen fades out over the top 35 % of the card: on a card 400 high it ends 140 below the
    // top. A gradient carries its last colour on past its end, so the rest of the card stays as it
    // was.
    QLinearGradient sheen(QPointF(card.center().x(), card.top()),
                          QPointF(card.center().x(), card.top() + 0.35 * card.height()));
    sheen.setColorAt(0, withOpacity(Qt::white, 0.09));
    sheen.setColorAt(1, Qt::transparent);
    painter.fillPath(shape, sheen);

    if (!isChangingContent()) return;
    const HelpCardContentTransition look = contentTransition();
    const QRectF area(0, kOuterMargin, width(), std::max(0, height() - 2 * kOuterMargin));
    const auto draw = [&](const QPixmap& picture, double opacity, double scale) {
        // A null picture or one with no opacity left is skipped, so either end of the motion can
        // draw a single picture.
        if (picture.isNull() || opacity <= 0) return;
        // The target is in points and the source in the picture's own pixels: at a device ratio of
        // 2, a picture of 744 by 800 pixels is drawn 372 by 400 at scale 1. Scaling keeps the
        // centre fixed: at 0.9 the width is 334.8, and in a card 372 wide the left edge moves to
        // 186 - 167.4 = 18.6.
        const QSizeF size = picture.deviceIndependentSize() * scale;
        const QRectF target(area.center().x() - size.width() / 2, area.center().y() - size.height() / 2, size.width(),
                            size.height());
        painter.setOpacity(opacity);
        painter.drawPixmap(target, picture, QRectF(picture.rect()));
    };
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.save();
    // Keeps the pictures inside the card's outline whatever their scale. The restore() below drops
    // this clip together with the opacity that draw() sets.
    painter.setClipPath(shape);
    // The leaving picture goes first, so the entering one covers it where they overlap.
    draw(leavingPicture_, look.leavingOpacity, look.leavingScale);
    draw(enteringPicture_, look.enteringOpacity, look.enteringScale);
    painter.restore();
}

void MenuBarIconHelpView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (content_) content_->setGeometry(0, kOuterMargin, width(), std::max(0, height() - 2 * kOuterMargin));
    // Rounds outwards to whole pixels, so the border widget is never smaller than the card it
    // outlines.
    border_->setGeometry(cardRect().toAlignedRect());
}

} // namespace iconhelp
