/*
 * Draws a mock toast by hand from the panel's copy of the device and alert. The stage keeps no
 * data: it reads the panel through a reference, both when it measures the toast and when it paints
 * it. A new alert therefore has to be stored in the panel first, after which the stage is told to
 * measure and repaint. A click on the test button just runs the callback given at construction.
 */
#include "ui/settings/devices/DeviceAlertPreviewPanel.h"

#include "foundation/Localized.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/SymbolProvider.h"
#include "ui/overlays/DeviceToast.h"
#include "ui/settings/alerts/AlertCardRules.h"
#include "ui/settings/devices/DevicesSettingsRules.h"
#include "ui/settings/devices/DevicesSettingsWidgets.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

using namespace alertspage;

using namespace overlays;
using namespace kit;
using namespace foundation;
using namespace battery;
using namespace devices;

namespace devicespage {

namespace {

// Shared by toastSize() and paintEvent(); measuring and drawing have to use the same values or the
// text would leave its capsule.
constexpr double kToastPaddingX = 16;
constexpr double kToastPaddingY = 10;
constexpr double kIconFrame = 28;
constexpr double kIconSpacing = 12;
constexpr double kStagePadding = 18;

// Both fonts come from functions so that the measured font is also the one drawn.
QFont nameFont()
{
    return systemFont(13, FontWeight::bold);
}
QFont statusFont()
{
    return systemFont(11);
}

} // namespace

// The dark stage with the mock toast at its ideal size, centred; the toast grows with a long name and never wraps.
class DevicePreviewStage final : public QWidget {
public:
    explicit DevicePreviewStage(DeviceAlertPreviewPanel& panel) : QWidget(&panel), panel_(panel)
    {
        setObjectName(QStringLiteral("previewStage"));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    QSizeF toastSize() const
    {
        const QFontMetricsF name(nameFont());
        const QFontMetricsF status(statusFont());
        const double textWidth =
            std::max(name.horizontalAdvance(panel_.device_.name), status.horizontalAdvance(panel_.statusText()));
        const double textHeight = name.height() + 2 + status.height();
        return {2 * kToastPaddingX + kIconFrame + kIconSpacing + textWidth,
                2 * kToastPaddingY + std::max(kIconFrame, textHeight)};
    }

    // Adds the stage's margin around the toast: a toast of 192 by 52 asks for 194 by 88.
    QSize sizeHint() const override
    {
        const QSizeF toast = toastSize();
        return {static_cast<int>(std::ceil(toast.width() + 2)),
                static_cast<int>(std::ceil(toast.height() + 2 * kStagePadding))};
    }
    // The minimum equals the hint, so a layout that respects it can't squeeze the stage below the
    // toast and cut off a long name.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ColorScheme scheme = colorSchemeOf(this);
        const QRectF bounds = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
        QPainterPath stage;
        stage.addRoundedRect(bounds, 10, 10);
        QLinearGradient fill(bounds.topLeft(), bounds.bottomRight());
        fill.setColorAt(0, QColor::fromRgbF(0.08f, 0.08f, 0.12f));
        fill.setColorAt(1, QColor::fromRgbF(0.04f, 0.04f, 0.08f));
        painter.fillPath(stage, fill);
        painter.setPen(QPen(withOpacity(systemColor(SystemColor::secondaryLabel, scheme), 0.15), 0.5));
        painter.drawPath(stage);

        // Measured again at each paint, so the capsule fits the alert and device as they are now.
        const QSizeF size = toastSize();
        const QRectF toast((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(), size.height());
        const QColor tint = panel_.alertTint();
        QPainterPath capsule;
        // A radius of half the height turns the short sides into full semicircles.
        capsule.addRoundedRect(toast, toast.height() / 2, toast.height() / 2);
        painter.fillPath(capsule, QColor(0, 0, 0, 128));
        // A soft rim: a wider faint stroke under the line stands for the half-point blur.
        painter.setPen(QPen(withOpacity(tint, 0.2), 2.5));
        painter.drawPath(capsule);
        painter.setPen(QPen(withOpacity(tint, 0.55), 1.5));
        painter.drawPath(capsule);

        const QRectF icon(toast.left() + kToastPaddingX, toast.center().y() - kIconFrame / 2, kIconFrame, kIconFrame);
        SymbolProvider::shared().paintGradient(painter, icon,
                                               resolveDeviceSymbol(deviceSymbolCandidates(panel_.device_)),
                                               SymbolStyle{20, FontWeight::regular, tint});
        const QFontMetricsF name(nameFont());
        const QFontMetricsF status(statusFont());
        const double textLeft = icon.right() + kIconSpacing;
        // Centres the two lines as one block, with the same gap of 2 as in toastSize(). In a stage
        // 88 high the centre is 44, so a block of 32 starts at 28 and the status line at 46.
        // Drawing at a point places the baseline there, which is why each line adds its font's
        // ascent.
        const double textTop = toast.center().y() - (name.height() + 2 + status.height()) / 2;
        // Fixed white instead of a scheme colour, because the stage behind it is dark in both
        // schemes.
        painter.setPen(Qt::white);
        painter.setFont(nameFont());
        painter.drawText(QPointF(textLeft, textTop + name.ascent()), panel_.device_.name);
        painter.setPen(QColor(255, 255, 255, 191));
        painter.setFont(statusFont());
        painter.drawText(QPointF(textLeft, textTop + name.height() + 2 + status.ascent()), panel_.statusText());
    }

private:
    DeviceAlertPreviewPanel& panel_;
};

// The accent colour is passed on to the button and not kept, so setAlert() needs it again each
// time.
DeviceAlertPreviewPanel::DeviceAlertPreviewPanel(BluetoothDevice device, BatteryAlert alert, QColor accentColor,
                                                 std::function<void()> onTest, QWidget* parent)
    : QWidget(parent), device_(std::move(device)), alert_(std::move(alert)), onTest_(std::move(onTest))
{
    setObjectName(QStringLiteral("deviceAlertPreviewPanel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new SymbolGlyphView("eye.fill"_sym, 12, FontWeight::medium,
                                          dynamicColor(SystemColor::secondaryLabel), QSizeF(16, 16), false, this));
    header->addWidget(systemColorLabel(localized(QStringLiteral("Alert Preview"), "Device alert preview title"),
                                       systemFont(13, FontWeight::medium), SystemColor::secondaryLabel, this));
    header->addStretch(1);
    test_ = new CapsuleButton(localized(QStringLiteral("Test"), "Device alert preview: shows the toast now"),
                              CapsuleButton::Look{"play.fill"_sym, 10, 11, 10, 5, 4}, accentColor, this);
    test_->setObjectName(QStringLiteral("testButton"));
    test_->setToolTip(localized(QStringLiteral("Show this alert now"), "Tooltip of the device alert preview's Test"));
    connect(test_, &QAbstractButton::clicked, this, [this] {
        if (onTest_) onTest_();
    });
    header->addWidget(test_);
    column->addLayout(header);

    // Created after device_ and alert_ are filled, because the stage reads them for its size hint.
    // As a child of the panel it does not outlive the panel it refers to.
    stage_ = new DevicePreviewStage(*this);
    column->addWidget(stage_);
}

// Stores the alert before notifying the stage, which reads it back. Both calls are needed:
// updateGeometry() lets the layout follow a longer or shorter status text, and update() repaints
// when just the tint changed and the size stayed the same.
void DeviceAlertPreviewPanel::setAlert(const BatteryAlert& alert, const QColor& accentColor)
{
    alert_ = alert;
    test_->setFill(accentColor);
    stage_->updateGeometry();
    stage_->update();
}

QString DeviceAlertPreviewPanel::statusText() const
{
    // Worked out at each call from the current alert, so the width measured and the text painted
    // agree.
    return devicePreviewStatusText(alert_);
}

QColor DeviceAlertPreviewPanel::alertTint() const
{
    // The scheme is looked up at each call, so the next paint after a light or dark switch uses
    // the matching shade.
    return systemColor(alertSystemColor(alert_.color), colorSchemeOf(this));
}

} // namespace devicespage
