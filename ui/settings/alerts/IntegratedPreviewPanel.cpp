/*
 * Draws a miniature of an alert and fires the real toast and sound on request. setAlert takes in a
 * changed alert and rebuildScreen passes it on: the button gets the colour, the miniature screen
 * builds a new pill. The panel holds one copy of the alert, which test reads, and the screen holds
 * another, which its painting and pill placement read, so both must be brought up to date together
 * through rebuildScreen. The panel's cached pill pointer must be fetched again after each rebuild,
 * because the screen deletes the old pill.
 */
#include "ui/settings/alerts/IntegratedPreviewPanel.h"

#include "battery/SoundPlayer.h"
#include "battery/SoundRegistry.h"
#include "battery/StdoutLine.h"
#include "foundation/Localized.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/PushButton.h"
#include "ui/kit/ShapeEffects.h"
#include "ui/kit/ShapePath.h"
#include "ui/kit/SymbolGlyph.h"
#include "ui/kit/SymbolProvider.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"
#include "ui/kit/WallpaperHelper.h"
#include "ui/overlays/OverlayWindow.h"
#include "ui/settings/alerts/AlertCardRules.h"
#include "ui/settings/alerts/AlertsPageServices.h"
#include "ui/settings/alerts/ScaledToast.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>

#include <cmath>

using namespace overlays;
using namespace kit;
using namespace foundation;
using namespace battery;

namespace alertspage {

namespace {

constexpr qreal kPillTopInset = 16;
constexpr qreal kScreenCornerRadius = 8;

// The header's "Test": a prominent kit button drawn as "play.fill" and the title in white on a capsule filled with
// the alert colour's gradient.
class TestButton final : public PushButton {
public:
    // The base gets an empty title and setText supplies the real one, which sizeHint and
    // paintEvent both measure through text().
    explicit TestButton(QWidget* parent) : PushButton(QString(), Style::borderedProminent, ControlSize::small, parent)
    {
        setObjectName(QStringLiteral("previewTest"));
        setText(localized(QStringLiteral("Test"), "Button to test an alert in the alert preview"));
        setToolTip(localized(QStringLiteral("Test this alert with all custom settings"),
                             "Tooltip of the Test button in the alert preview"));
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
    }

    void setAlertColor(AlertColor color)
    {
        // A repaint is enough here: the colour plays no part in sizeHint, so the layout stays
        // valid.
        color_ = color;
        update();
    }

    QSize sizeHint() const override
    {
        // The width adds inset, symbol, spacing, text and inset, then rounds up. A 9 pt symbol and
        // a 22.3 pt title give 10 + 9 + 4 + 22.3 + 10 = 55.3, so 56. paintEvent uses the same
        // spacing and font, and the two must change together.
        const QSizeF symbol = SymbolProvider::shared().naturalSize(kSymbol, symbolStyle());
        const QFontMetricsF metrics(font());
        const qreal width = kInsetX + symbol.width() + kSpacing + metrics.horizontalAdvance(text()) + kInsetX;
        const qreal height = kInsetY + std::max(symbol.height(), metrics.height()) + kInsetY;
        return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height))};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const QRectF bounds(rect());
        // The tint is resolved on each paint, so it follows the colour scheme in force at that
        // moment.
        const QColor tint = systemColor(alertSystemColor(color_), colorSchemeOf(this));
        painter.fillPath(capsulePath(bounds), standardGradient(tint, bounds.topLeft(), bounds.bottomLeft()));

        const QSizeF symbol = SymbolProvider::shared().naturalSize(kSymbol, symbolStyle());
        const QFontMetricsF metrics(font());
        const qreal labelWidth = symbol.width() + kSpacing + metrics.horizontalAdvance(text());
        // Symbol and title are centred as one group, so width beyond the size hint is split evenly
        // between both sides.
        const qreal left = bounds.center().x() - labelWidth / 2;
        SymbolProvider::shared().paint(
            painter, QRectF(QPointF(left, bounds.center().y() - symbol.height() / 2), symbol), kSymbol, symbolStyle());
        painter.setFont(font());
        painter.setPen(Qt::white);
        // The extra point gives the title some slack over its measured advance.
        painter.drawText(QRectF(left + symbol.width() + kSpacing, bounds.top(), metrics.horizontalAdvance(text()) + 1,
                                bounds.height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
    }

private:
    static constexpr qreal kInsetX = 10;
    static constexpr qreal kInsetY = 5;
    static constexpr qreal kSpacing = 4;
    inline static const SymbolName kSymbol = "play.fill"_sym;

    static SymbolStyle symbolStyle() { return {10, FontWeight::medium, QColor(Qt::white)}; }
    // Hides QWidget::font(), so measuring and painting share this font and a font set on the
    // widget changes neither.
    QFont font() const { return systemFont(11, FontWeight::medium); }

    AlertColor color_ = AlertColor::red;
};

// The miniature screen: the dark background, the glow, the menu bar and the pill at the alert's position.
class PreviewScreen final : public QWidget {
public:
    explicit PreviewScreen(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("previewScreen"));
        // previewPillRect centres the pill against the same constant, so the height must stay
        // fixed at this value.
        setFixedHeight(static_cast<int>(IntegratedPreviewPanel::kScreenHeight));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    CompactAlertPill* pill() const { return pill_; }

    // A new pill for the alert, in the charging look of its type.
    void showAlert(const BatteryAlert& alert)
    {
        // Stored before placePill runs, which takes the position from this copy.
        alert_ = alert;
        // Pointers handed out by pill() earlier end here; rebuildScreen asks for the new one
        // straight after.
        delete pill_;
        pill_ = new CompactAlertPill(alert, alert.type == AlertType::charged, this);
        // A child made after its parent is already on screen stays hidden until it is shown
        // explicitly.
        pill_->show();
        placePill();
        writeStdoutLine(QStringLiteral("🎨 IntegratedPreviewPanel: Using default dark background"));
        update();
    }

protected:
    void resizeEvent(QResizeEvent*) override { placePill(); }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF bounds(rect());
        // The glow's strokes are centred on the screen's edge, so about half their width falls
        // outside the bounds and is cut off here.
        painter.setClipRect(bounds);

        const QPainterPath outline = continuousRoundedRect(bounds, kScreenCornerRadius);
        painter.fillPath(outline,
                         linearGradient(bounds,
                                        {QColor::fromRgbF(0.08f, 0.08f, 0.12f), QColor::fromRgbF(0.12f, 0.12f, 0.16f),
                                         QColor::fromRgbF(0.06f, 0.06f, 0.10f), QColor::fromRgbF(0.04f, 0.04f, 0.08f)},
                                        UnitPoint::topLeading(), UnitPoint::bottomTrailing()));

        // The glow is two strokes on one outline: a wide, blurred one for the halo, then a thin,
        // stronger one over it for a crisp edge.
        if (alert_.showGlow) {
            const QColor glow = OverlayWindow::platformColor(alert_.color);
            paintBlurred(painter, bounds.adjusted(-2, -2, 2, 2), 3, [&](QPainter& layer) {
                layer.setRenderHint(QPainter::Antialiasing);
                strokePath(layer, outline, withOpacity(glow, 0.6), 2);
            });
            strokePath(painter, outline, withOpacity(glow, 0.8), 1);
        }

        paintMenuBar(painter, bounds);
        // The screen paints the pill's shadow, since a child widget cannot paint outside its own
        // rectangle. The pill is a direct child, so its geometry is already in this painter's
        // coordinates.
        if (pill_) pill_->paintShadow(painter, QRectF(pill_->geometry()));
    }

private:
    static void paintMenuBar(QPainter& painter, const QRectF& bounds)
    {
        // The row's height is its tallest item, the 3 pt battery block; every item is centred on it.
        const qreal centreY = bounds.top() + 4 + 1.5;
        // Callers give the left edge and size; the vertical place comes from centreY, so items of
        // different heights stay in line.
        const auto item = [&](qreal x, qreal width, qreal height) {
            return QRectF(x, centreY - height / 2, width, height);
        };
        const qreal left = bounds.left() + 6;
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(Qt::white, 0.4));
        painter.drawEllipse(item(left, 2, 2));
        painter.fillPath(continuousRoundedRect(item(left + 2 + 6, 8, 2), 1), withOpacity(Qt::white, 0.4));

        const qreal right = bounds.right() - 6;
        // Laid out backwards from the right inset: on a 300 pt wide screen `right` is 294, the
        // block spans 286 to 292 and, after a 1 pt gap, its tip spans 293 to 294.
        painter.fillPath(continuousRoundedRect(item(right - 1 - 1 - 6, 6, 3), 0.5), withOpacity(Qt::white, 0.6));
        painter.fillPath(continuousRoundedRect(item(right - 1, 1, 1.5), 0.5), withOpacity(Qt::white, 0.4));
    }

    void placePill()
    {
        // Until the first showAlert there is no pill, so an earlier resize does nothing.
        if (!pill_) return;
        const QRectF place = previewPillRect(width(), alert_.position);
        pill_->move(static_cast<int>(std::lround(place.left())), static_cast<int>(std::lround(place.top())));
        // The shadow belongs to the screen's own painting, so moving the pill needs a repaint of
        // the screen as well.
        update();
    }

    BatteryAlert alert_;
    CompactAlertPill* pill_ = nullptr;
};

} // namespace

QRectF previewPillRect(double screenWidth, AlertPosition position)
{
    const QSizeF size(CompactAlertPill::kSize);
    // A 120 pt wide pill on a 300 pt screen starts at 90. On a screen narrower than the pill the
    // result is negative and the pill overhangs both sides equally.
    const double left = (screenWidth - size.width()) / 2;
    const double top =
        position == AlertPosition::top ? kPillTopInset : (IntegratedPreviewPanel::kScreenHeight - size.height()) / 2;
    return {QPointF(left, top), size};
}

ToastContent previewTestToast(const BatteryAlert& alert)
{
    // The arguments the presenter's showToast receives; where the toast sits it takes from the alert itself.
    ToastContent content;
    content.alert = alert;
    // The level is the alert's own threshold, not a reading of the battery.
    content.level = alert.percentage;
    content.isCharging = alert.type == AlertType::charged;
    content.alertType = alert.type;
    return content;
}

// `services` is kept by reference and used by each test, so it must outlive the panel.
IntegratedPreviewPanel::IntegratedPreviewPanel(const BatteryAlert& alert, bool isCharging,
                                               const AlertsPageServices& services, QWidget* parent)
    : QWidget(parent), alert_(alert), isCharging_(isCharging), services_(services),
      wallpaperHelper_(new WallpaperHelper(this))
{
    setObjectName(QStringLiteral("integratedPreviewPanel"));

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(12, 12, 12, 12);
    stack->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(6);
    header->addWidget(new SymbolGlyph("eye.fill"_sym, {12, FontWeight::medium}, SystemColor::secondaryLabel,
                                      SymbolGlyph::Fill::plain, this),
                      0, Qt::AlignVCenter);
    auto* title = new QLabel(localized(QStringLiteral("Alert Preview"), "Header of the alert preview panel"), this);
    title->setObjectName(QStringLiteral("previewTitle"));
    title->setFont(systemFont(13, FontWeight::medium));
    setTextSystemColor(title, SystemColor::secondaryLabel);
    header->addWidget(title, 0, Qt::AlignVCenter);
    header->addStretch(1);
    auto* button = new TestButton(this);
    testButton_ = button;
    header->addWidget(button, 0, Qt::AlignVCenter);
    stack->addLayout(header);

    auto* screen = new PreviewScreen(this);
    screen_ = screen;
    stack->addWidget(screen);

    connect(testButton_, &PushButton::clicked, this, &IntegratedPreviewPanel::test);
    // Comes last because it casts and uses both testButton_ and screen_.
    rebuildScreen();
}

void IntegratedPreviewPanel::setAlert(const BatteryAlert& alert)
{
    // The card calls this on each of its refreshes; without the early return an unchanged alert
    // would still have its pill deleted and rebuilt.
    if (alert == alert_) return;
    alert_ = alert;
    rebuildScreen();
}

void IntegratedPreviewPanel::rebuildScreen()
{
    // The casts hold because the constructor puts exactly these two types into the base-class
    // pointers.
    static_cast<TestButton*>(testButton_)->setAlertColor(alert_.color);
    auto* screen = static_cast<PreviewScreen*>(screen_);
    screen->showAlert(alert_);
    pill_ = screen->pill();
}

void IntegratedPreviewPanel::test()
{
    services_.presentToast(previewTestToast(alert_));
    // The toast has already been presented by now, so a filename the registry cannot resolve gives
    // a silent test, not a missing one.
    if (const std::optional<AlertSound> sound = services_.soundRegistry.soundForFilename(alert_.soundFilename))
        services_.soundPlayer.play(*sound);
}

QRect IntegratedPreviewPanel::screenRect() const
{
    return screen_->geometry();
}

void IntegratedPreviewPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = colorSchemeOf(this);
    // The inset is half the 0.5 pt stroke, which keeps the whole outline inside the widget.
    const QPainterPath background = continuousRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), 10);
    painter.fillPath(background, withOpacity(systemColor(SystemColor::controlBackground, scheme), 0.3));
    strokePath(painter, background, withOpacity(systemColor(SystemColor::secondaryLabel, scheme), 0.2), 0.5);
}

} // namespace alertspage
