/*
 * Shows one energy finding as a card and keeps the question that stands between pressing a
 * destructive button and running its action. The constructor builds the widget tree once; render()
 * then pushes insight_, isPrimary_ and the confirmation state into it, and whatever changes that
 * state calls render() again. A button click reaches press(), which runs a plain action at once
 * but parks a destructive one in pendingQuit_ until the confirmation's signals lead to confirm()
 * or cancel(). The icon and button widgets only paint what they were last given.
 */
#include "ui/energy/EnergyInsightCard.h"

#include "foundation/Localized.h"
#include "ui/energy/AppIcon.h"
#include "ui/energy/QuitConfirmation.h"
#include "ui/kit/ShapePath.h"
#include "ui/kit/SymbolProvider.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

using namespace kit;

namespace energyui {

namespace energyinsightcard {

// A fixed square that paints either a symbol or an app's icon.
class IconView final : public QWidget {
public:
    IconView(int side, QWidget* parent) : QWidget(parent) { setFixedSize(side, side); }

    // symbol_ decides what is painted: a non-empty name wins over an app set earlier. The colour
    // comes in already resolved for a scheme, so the caller has to set it again when the palette
    // changes.
    void setSymbol(const QString& name, double pointSize, QColor color)
    {
        symbol_ = name;
        pointSize_ = pointSize;
        color_ = color;
        update();
    }
    void setApp(const QString& bundleId, const std::optional<QString>& path)
    {
        // Clearing the name is what switches to the app's icon; with a name left here paintEvent()
        // would go on drawing the symbol.
        symbol_.clear();
        bundleId_ = bundleId;
        path_ = path;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        if (!symbol_.isEmpty()) {
            // The box takes the full width but only the height the point size calls for, centred:
            // in a 28 px square a box height of 22 starts at (28 - 22) / 2 = 3. The local height
            // hides QWidget::height(), hence this->height() below.
            const double height = SymbolProvider::boxHeight(pointSize_);
            const QRectF box(0, (this->height() - height) / 2, width(), height);
            SymbolProvider::shared().paint(painter, box, SymbolName::fromString(symbol_),
                                           {pointSize_, FontWeight::semibold, color_});
            return;
        }
        paintAppIcon(painter, rect(), bundleId_, path_, colorSchemeOf(this));
    }

private:
    QString symbol_;
    double pointSize_ = 18;
    QColor color_;
    QString bundleId_;
    std::optional<QString> path_;
};

// A capsule button: the optional symbol (10 pt semibold) and the label, filled and outlined in the card's colours.
class ActionButton final : public QAbstractButton {
public:
    enum class Place { primary, secondary };

    // The place is fixed for the button's life, as it decides both the font weight here and the
    // insets().
    ActionButton(Place place, QWidget* parent) : QAbstractButton(parent), place_(place)
    {
        setCursor(Qt::PointingHandCursor);
        setFont(systemFont(11, place == Place::primary ? FontWeight::semibold : FontWeight::medium));
    }

    // May be called again for a new action. A different label or symbol changes sizeHint(), so the
    // layout is told through updateGeometry(); update() alone would repaint inside the old size.
    void set(const EnergyInsightAction& action, QColor fill, QColor outline, QColor content)
    {
        setText(action.label);
        symbol_ = action.systemImage.value_or(QString());
        fill_ = fill;
        outline_ = outline;
        content_ = content;
        updateGeometry();
        update();
    }

    // Mirrors the arithmetic of paintEvent(): the symbol takes a square of its box height plus
    // kSpacing, then the text follows. A change to one must be made in the other. Fractions are
    // rounded up so that the text is not cut: a primary button without a symbol and with a 40.3 px
    // label needs 12 + 40.3 + 12 = 64.3, so 65.
    QSize sizeHint() const override
    {
        const QMargins insets = this->insets();
        const double symbolWidth = symbol_.isEmpty() ? 0 : SymbolProvider::boxHeight(kSymbolPointSize) + kSpacing;
        const QFontMetricsF metrics(font());
        const double width = insets.left() + symbolWidth + metrics.horizontalAdvance(text()) + insets.right();
        const double height =
            insets.top() + std::max(metrics.height(), SymbolProvider::boxHeight(kSymbolPointSize)) + insets.bottom();
        return QSize(static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height)));
    }
    // The label is drawn without eliding, so the button must not be squeezed below its full width.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A 1 px pen is centred on its path; moving the path in by half a pixel keeps the whole
        // outline inside the widget and on full pixels.
        const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const QPainterPath path = continuousRoundedRect(capsule, capsule.height() / 2);
        // A held button is filled more strongly. The factor can push the opacity past 1 for fills
        // above about 0.55, hence the cap.
        painter.fillPath(path, isDown() ? withOpacity(fill_, std::min(1.0, fill_.alphaF() * 1.8)) : fill_);
        painter.setPen(QPen(outline_, 1));
        painter.drawPath(path);

        const QMargins insets = this->insets();
        double x = insets.left();
        const QRectF content = QRectF(rect()).marginsRemoved(insets);
        if (!symbol_.isEmpty()) {
            const double side = SymbolProvider::boxHeight(kSymbolPointSize);
            SymbolProvider::shared().paint(painter, QRectF(x, content.center().y() - side / 2, side, side),
                                           SymbolName::fromString(symbol_),
                                           {kSymbolPointSize, FontWeight::semibold, content_});
            x += side + kSpacing;
        }
        painter.setPen(content_);
        painter.setFont(font());
        painter.drawText(QRectF(x, content.top(), content.right() - x, content.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, text());
    }

private:
    static constexpr double kSymbolPointSize = 10;
    static constexpr double kSpacing = 4;

    // Shared by sizeHint() and paintEvent(), so the measured and the painted margins cannot drift
    // apart.
    QMargins insets() const { return place_ == Place::primary ? QMargins(12, 6, 12, 6) : QMargins(10, 5, 10, 5); }

    Place place_;
    QString symbol_;
    QColor fill_;
    QColor outline_;
    QColor content_;
};

} // namespace energyinsightcard

using energyinsightcard::ActionButton;
using energyinsightcard::IconView;

// A pure function of its arguments, called by render() for the buttons and by paintEvent() for the
// box. Severity matters only for the fill of a primary card: a critical one gets its tint at 0.10,
// while the same finding in a later place gets the neutral secondary colour at 0.05.
EnergyInsightCard::Colors EnergyInsightCard::colors(const EnergyInsight& insight, bool isPrimary, ColorScheme scheme)
{
    const QColor secondary = systemColor(SystemColor::secondaryLabel, scheme);
    const QColor tint = systemColor(insight.iconColor, scheme);
    Colors colors;
    if (isPrimary) {
        switch (insight.severity) {
        case EnergyInsight::Severity::info:
            colors.fill = withOpacity(secondary, 0.06);
            break;
        case EnergyInsight::Severity::warning:
            colors.fill = withOpacity(tint, 0.07);
            break;
        case EnergyInsight::Severity::critical:
            colors.fill = withOpacity(tint, 0.10);
            break;
        }
    } else {
        colors.fill = withOpacity(secondary, 0.05);
    }
    // The primary button follows the card's place: the finding's colour on the primary card,
    // neutral on the others. The secondary button is neutral on both.
    const QColor accent = isPrimary ? tint : secondary;
    colors.outline = isPrimary ? withOpacity(tint, 0.25) : withOpacity(secondary, 0.18);
    colors.primaryButtonFill = withOpacity(accent, 0.13);
    colors.primaryButtonOutline = withOpacity(accent, 0.28);
    colors.primaryButtonText = withOpacity(accent, 0.85);
    colors.secondaryButtonFill = QColor(Qt::transparent);
    colors.secondaryButtonOutline = withOpacity(secondary, 0.25);
    colors.secondaryButtonText = secondary;
    return colors;
}

EnergyInsightCard::EnergyInsightCard(EnergyInsight insight, bool isPrimary, QWidget* parent)
    : QWidget(parent), insight_(std::move(insight)), isPrimary_(isPrimary)
{
    setObjectName(QStringLiteral("EnergyInsightCard"));
    setAttribute(Qt::WA_StyledBackground, false);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag the parent's layout would not ask heightForWidth(), and the wrapped detail
    // text would not get the height it needs.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    row->setSpacing(12);
    row->setAlignment(Qt::AlignTop);
    icon_ = new IconView(28, this);
    row->addWidget(icon_, 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    column->setSpacing(6);
    row->addLayout(column, 1);

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(6);
    appIcon_ = new IconView(18, this);
    appIcon_->setObjectName(QStringLiteral("appIcon"));
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("title"));
    // Plain text is forced because QLabel otherwise guesses the format, and a name that looks like
    // markup would be interpreted instead of shown.
    title_->setTextFormat(Qt::PlainText);
    title_->setFont(systemFont(13, FontWeight::semibold));
    titleRow->addWidget(appIcon_, 0, Qt::AlignVCenter);
    titleRow->addWidget(title_, 1, Qt::AlignVCenter);
    column->addLayout(titleRow);

    detail_ = new QLabel(this);
    detail_->setObjectName(QStringLiteral("detail"));
    detail_->setTextFormat(Qt::PlainText);
    detail_->setWordWrap(true);
    detail_->setFont(systemFont(12));
    column->addWidget(detail_);

    buttonRow_ = new QWidget(this);
    buttonRow_->setObjectName(QStringLiteral("buttonRow"));
    auto* buttons = new QHBoxLayout(buttonRow_);
    buttons->setContentsMargins(0, 2, 0, 0);
    buttons->setSpacing(8);
    primaryButton_ = new ActionButton(ActionButton::Place::primary, buttonRow_);
    primaryButton_->setObjectName(QStringLiteral("primaryAction"));
    secondaryButton_ = new ActionButton(ActionButton::Place::secondary, buttonRow_);
    secondaryButton_->setObjectName(QStringLiteral("secondaryAction"));
    buttons->addWidget(primaryButton_);
    buttons->addWidget(secondaryButton_);
    buttons->addStretch(1);
    column->addWidget(buttonRow_);

    // The confirmation, in the card: what a dialog would ask, with the destructive button last.
    confirmation_ = new QuitConfirmation(this);
    column->addWidget(confirmation_);

    // Connected once for the card's life. The lambda looks up insight_ at the time of the click,
    // so setInsight() needs no reconnecting, and a finding without this action makes the click do
    // nothing.
    connect(primaryButton_, &QAbstractButton::clicked, this, [this] {
        if (insight_.primaryAction) press(*insight_.primaryAction);
    });
    connect(secondaryButton_, &QAbstractButton::clicked, this, [this] {
        if (insight_.secondaryAction) press(*insight_.secondaryAction);
    });
    connect(confirmation_, &QuitConfirmation::cancelled, this, &EnergyInsightCard::cancel);
    connect(confirmation_, &QuitConfirmation::confirmed, this, &EnergyInsightCard::confirm);
    // Last, because render() touches every child created above.
    render();
}

EnergyInsightCard::~EnergyInsightCard() = default;

// Leaves confirmingQuit_, pendingQuit_ and pendingOtherApps_ alone, which is what keeps an open
// question open across a rebuild. The caller must therefore pass a finding with the same id, or
// the question would belong to another one.
void EnergyInsightCard::setInsight(EnergyInsight insight, bool isPrimary)
{
    insight_ = std::move(insight);
    isPrimary_ = isPrimary;
    render();
}

// Runs a plain action at once and ends there, without a render(). A destructive one is only stored
// with the names to show; pressing again while the question is open stores it afresh.
void EnergyInsightCard::press(const EnergyInsightAction& action)
{
    if (!action.isDestructive) {
        if (action.perform) action.perform();
        return;
    }
    // A copy: a rebuild may replace the insight while the question is open.
    pendingQuit_ = action.perform;
    pendingOtherApps_ = action.otherApps;
    confirmingQuit_ = true;
    render();
}

// The state is reset and the question hidden before the action runs, so whatever the action sets
// off, such as a rebuild that calls setInsight(), finds the card already settled.
void EnergyInsightCard::confirm()
{
    // Moved into a local so that the callback stays alive while it runs, whatever happens to the
    // member. A moved-from std::function has an unspecified value, so the member is emptied
    // explicitly on the next line.
    std::function<void()> action = std::move(pendingQuit_);
    pendingQuit_ = nullptr;
    pendingOtherApps_.clear();
    confirmingQuit_ = false;
    render();
    if (action) action();
}

// The same reset as in confirm(), with the stored action dropped instead of run.
void EnergyInsightCard::cancel()
{
    pendingQuit_ = nullptr;
    pendingOtherApps_.clear();
    confirmingQuit_ = false;
    render();
}

// Passes the question to the layout, which holds the wrapping detail label: the narrower the card,
// the more lines and the greater the height.
int EnergyInsightCard::heightForWidth(int width) const
{
    return layout()->totalHeightForWidth(width);
}

void EnergyInsightCard::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Symbol, label and button colours are resolved in render() and stored in the children, so a
    // switch of scheme has to run it again. The palettes render() sets go to the labels, not to
    // the card, so this does not call itself in a loop.
    if (event->type() == QEvent::PaletteChange) render();
}

// Brings every child in line with the current state and may be called at any time after
// construction. It compares nothing with the previous state.
void EnergyInsightCard::render()
{
    const ColorScheme scheme = colorSchemeOf(this);
    const Colors colors = EnergyInsightCard::colors(insight_, isPrimary_, scheme);
    icon_->setSymbol(insight_.icon, 18, systemColor(insight_.iconColor, scheme));
    // A hidden widget takes no room in the layout, so the title moves to the left when the finding
    // has no app.
    appIcon_->setVisible(insight_.appBundleId.has_value());
    if (insight_.appBundleId) appIcon_->setApp(*insight_.appBundleId, insight_.appPath);
    title_->setText(insight_.title);
    detail_->setText(insight_.detail);
    // Starts from the label's own palette and replaces only WindowText, the role QLabel draws its
    // text with.
    QPalette titlePalette = title_->palette();
    titlePalette.setColor(QPalette::WindowText, systemColor(SystemColor::label, scheme));
    title_->setPalette(titlePalette);
    QPalette detailPalette = detail_->palette();
    detailPalette.setColor(QPalette::WindowText, systemColor(SystemColor::secondaryLabel, scheme));
    detail_->setPalette(detailPalette);

    // The row is hidden as a whole when both actions are missing, otherwise its top margin and the
    // column spacing would remain as a gap.
    buttonRow_->setVisible(insight_.primaryAction || insight_.secondaryAction);
    primaryButton_->setVisible(insight_.primaryAction.has_value());
    if (insight_.primaryAction)
        primaryButton_->set(*insight_.primaryAction, colors.primaryButtonFill, colors.primaryButtonOutline,
                            colors.primaryButtonText);
    secondaryButton_->setVisible(insight_.secondaryAction.has_value());
    if (insight_.secondaryAction)
        secondaryButton_->set(*insight_.secondaryAction, colors.secondaryButtonFill, colors.secondaryButtonOutline,
                              colors.secondaryButtonText);

    confirmation_->setVisible(confirmingQuit_);
    // Outside a confirmation the list is empty, since confirm() and cancel() clear it.
    confirmation_->setQuestion(std::nullopt, pendingOtherApps_);
    // New text, buttons or an open question can change the height, so the parent's layout has to
    // ask again.
    updateGeometry();
    update();
}

void EnergyInsightCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Worked out again on each paint from the same inputs as in render(), so the box needs no
    // stored colours.
    const Colors colors = EnergyInsightCard::colors(insight_, isPrimary_, colorSchemeOf(this));
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath path = continuousRoundedRect(box, kCornerRadius);
    painter.fillPath(path, colors.fill);
    painter.setPen(QPen(colors.outline, 1));
    painter.drawPath(path);
}

} // namespace energyui
