/*
 * Turns the controller's nudge phase and the charging helper's status into one content value and
 * shows it in a fixed set of widgets. lowPowerHelperOfferContent() decides what a phase says and
 * offers without touching a widget; render() fetches both inputs afresh, fills the widgets and
 * keeps the value in content_. The buttons look up their action there when clicked and pass it to
 * the controller. What is shown changes with the next nudgePhaseChanged or helperStatusChanged
 * signal, not with the click itself.
 */
#include "ui/charging/LowPowerHelperOfferView.h"

#include "charging/ChargingService.h"
#include "foundation/Localized.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/SymbolProvider.h"
#include "ui/kit/SystemFont.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace {

using Action = LowPowerHelperOfferContent::Action;

constexpr double kSymbolPointSize = 30;

// Draws the phase's symbol in its tint.
class SymbolBadge final : public QWidget {
public:
    explicit SymbolBadge(QWidget* parent) : QWidget(parent)
    {
        // A fixed box keeps the text beside it from shifting when a phase brings a wider or
        // narrower symbol.
        setFixedSize(48, 48);
        setObjectName(QStringLiteral("symbol"));
    }
    void set(const SymbolName& name, const QColor& color)
    {
        name_ = name;
        color_ = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        SymbolProvider::shared().paint(painter, rect(), name_, {kSymbolPointSize, FontWeight::regular, color_});
    }

private:
    SymbolName name_ = "key.fill"_sym;
    QColor color_;
};

long long roundHalfAwayFromZero(double value)
{
    return std::llround(value);
}

} // namespace

// Starts from a content whose two actions are none, so a phase sets just the buttons it wants. A
// kind without a case would come out as the default: an orange key, empty texts and no buttons.
LowPowerHelperOfferContent lowPowerHelperOfferContent(const NudgePhase& phase, bool needsApproval)
{
    LowPowerHelperOfferContent c;
    switch (phase.kind) {
    case NudgePhase::Kind::offer:
        c.symbol = "key.fill"_sym;
        c.tint = SystemColor::orange;
        c.title = localized(QStringLiteral("Skip the password next time"), "Title of the offer to install the helper "
                                                                           "after a Low Power Mode password prompt");
        c.body = localized(QStringLiteral("Install Ambrel's helper once, and Low Power Mode switches without asking "
                                          "for your password."),
                           "Text of the offer to install the helper after a Low Power Mode password prompt");
        c.primary = Action::install;
        c.primaryTitle = localized(QStringLiteral("Install Helper"), "Button of the Low Power Mode helper offer");
        c.secondary = Action::close;
        c.secondaryTitle =
            localized(QStringLiteral("Not Now"), "Button that dismisses the Low Power Mode helper offer");
        break;
    case NudgePhase::Kind::installing:
        c.symbol = "arrow.clockwise"_sym;
        c.tint = SystemColor::blue;
        c.title = localized(QStringLiteral("Installing the helper…"), "Title of the Low Power Mode helper offer while "
                                                                      "the helper is being installed");
        // Installing covers two waits. With approval pending the user has something to do, so a
        // primary button leads to Login Items; otherwise primary stays none and just Close is
        // shown.
        if (needsApproval) {
            c.body = localized(QStringLiteral("Turn on Ambrel in System Settings → Login Items to finish."),
                               "Text of the Low Power Mode helper offer while macOS waits for the user's approval");
            c.primary = Action::openLoginItems;
            c.primaryTitle = localized(QStringLiteral("Open Login Items"),
                                       "Button of the Low Power Mode helper offer that opens System Settings");
        } else {
            c.body = localized(QStringLiteral("Waiting for macOS to start the helper."),
                               "Text of the Low Power Mode helper offer while the helper is being installed");
        }
        c.secondary = Action::close;
        c.secondaryTitle = localized(QStringLiteral("Close"), "Button that closes the Low Power Mode helper offer");
        break;
    case NudgePhase::Kind::done:
        c.symbol = "checkmark.circle.fill"_sym;
        c.tint = SystemColor::green;
        c.title = localized(QStringLiteral("Helper installed"),
                            "Title of the Low Power Mode helper offer once the helper runs");
        c.body = localized(QStringLiteral("Low Power Mode now switches without a password."),
                           "Text of the Low Power Mode helper offer once the helper runs");
        // Neither action is set, so render() hides both buttons in this phase.
        break;
    case NudgePhase::Kind::failed:
        c.symbol = "exclamationmark.triangle.fill"_sym;
        c.tint = SystemColor::red;
        c.title = localized(QStringLiteral("The helper could not be installed"),
                            "Title of the Low Power Mode helper offer when the installation failed");
        // The helper status's own words.
        c.body = phase.error;
        c.primary = Action::install;
        c.primaryTitle = localized(QStringLiteral("Try Again"), "Button of the Low Power Mode helper offer after a "
                                                                "failed installation");
        c.secondary = Action::close;
        c.secondaryTitle = localized(QStringLiteral("Close"), "Button that closes the Low Power Mode helper offer");
        break;
    }
    return c;
}

// With a fitted height of 180.5 around (500, 300), the height is 181, x is 500 - 210 = 290, and y
// is 300 - 90.5 = 209.5, which rounds to 210.
QRect lowPowerHelperOfferFrame(QSizeF fitted, QPointF centre)
{
    const int height = std::max(LowPowerHelperOfferView::kMinimumHeight, static_cast<int>(std::ceil(fitted.height())));
    const int width = LowPowerHelperOfferView::kWidth;
    const auto x = roundHalfAwayFromZero(centre.x() - width / 2.0);
    const auto y = roundHalfAwayFromZero(centre.y() - height / 2.0);
    return {static_cast<int>(x), static_cast<int>(y), width, height};
}

LowPowerHelperOfferView::LowPowerHelperOfferView(LowPowerModeController& controller, ChargingService& charging,
                                                 QWidget* parent)
    : QWidget(parent), controller_(controller), charging_(charging)
{
    setObjectName(QStringLiteral("LowPowerHelperOfferView"));
    setFixedWidth(kWidth);

    auto* badge = new SymbolBadge(this);
    symbol_ = badge;
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("title"));
    title_->setFont(systemFont(17, FontWeight::semibold));
    title_->setWordWrap(true);
    body_ = new QLabel(this);
    body_->setObjectName(QStringLiteral("body"));
    body_->setFont(systemFont(13));
    body_->setWordWrap(true);
    primary_ = new QPushButton(this);
    primary_->setObjectName(QStringLiteral("primaryButton"));
    primary_->setDefault(true);
    secondary_ = new QPushButton(this);
    secondary_->setObjectName(QStringLiteral("secondaryButton"));

    auto* text = new QVBoxLayout;
    text->setSpacing(6);
    text->addWidget(title_);
    text->addWidget(body_);
    auto* top = new QHBoxLayout;
    top->setSpacing(14);
    // Top alignment keeps the symbol level with the title when the body wraps to several lines.
    top->addWidget(symbol_, 0, Qt::AlignTop);
    top->addLayout(text, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(secondary_);
    buttons->addWidget(primary_);
    auto* layout = new QVBoxLayout(this);
    // Room above for the window's close control.
    layout->setContentsMargins(24, 34, 24, 20);
    layout->setSpacing(16);
    layout->addLayout(top);
    // Takes up spare height, as when the frame's minimum of 160 exceeds the need, so the buttons
    // stay at the bottom.
    layout->addStretch(1);
    layout->addLayout(buttons);

    // content_ is read at the click, not when connecting, so one connection serves every phase.
    connect(primary_, &QPushButton::clicked, this, [this] { trigger(content_.primary); });
    connect(secondary_, &QPushButton::clicked, this, [this] { trigger(content_.secondary); });
    connect(&controller_, &LowPowerModeController::nudgePhaseChanged, this, &LowPowerHelperOfferView::render);
    connect(&charging_, &ChargingService::helperStatusChanged, this, &LowPowerHelperOfferView::render);
    // Has to come after the widgets exist. A contentChanged sent from here reaches no receiver,
    // since none can connect before the constructor returns, so an owner must ask for
    // fittedHeight() itself the first time.
    render();
}

// The wrapping labels make the height depend on the width, hence the height-for-width path; the
// plain size hint serves a layout without such items. Hidden widgets take no room, so a phase
// without buttons measures shorter.
int LowPowerHelperOfferView::fittedHeight() const
{
    return layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(kWidth) : layout()->totalSizeHint().height();
}

// The order matters: the widgets and content_ are up to date before contentChanged goes out,
// because a receiver may measure fittedHeight() or read content() at once.
void LowPowerHelperOfferView::render()
{
    const bool needsApproval = charging_.helperStatus().kind == ChargingHelperStatus::Kind::requiresApproval;
    LowPowerHelperOfferContent next = lowPowerHelperOfferContent(controller_.nudgePhase(), needsApproval);
    const ColorScheme scheme = colorSchemeOf(this);
    // symbol_ is declared as a plain QWidget because SymbolBadge is local to this file; the
    // constructor stores a SymbolBadge in it, which makes the cast valid.
    static_cast<SymbolBadge*>(symbol_)->set(next.symbol, systemColor(next.tint, scheme));
    title_->setText(next.title);
    body_->setText(next.body);
    // An empty body, such as a failure without an error text, is hidden so that it leaves no gap
    // under the title.
    body_->setVisible(!next.body.isEmpty());
    primary_->setText(next.primaryTitle);
    primary_->setVisible(next.primary != Action::none);
    secondary_->setText(next.secondaryTitle);
    secondary_->setVisible(next.secondary != Action::none);
    // Compared before the move, after which next must not be read. A helper status change during
    // the offer phase gives an equal content, so no signal is sent for it.
    const bool changed = next != content_;
    content_ = std::move(next);
    if (changed) Q_EMIT contentChanged();
}

// Even close goes to the controller, as the view knows nothing of the window it sits in. The
// action none belongs to a hidden button and does nothing.
void LowPowerHelperOfferView::trigger(Action action)
{
    switch (action) {
    case Action::install:
        controller_.installHelperFromOffer();
        break;
    case Action::openLoginItems:
        controller_.openLoginItemsSettings();
        break;
    case Action::close:
        controller_.closeOfferWindow();
        break;
    case Action::none:
        break;
    }
}
