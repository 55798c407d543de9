/*
 * Renders the onboarding battery header in a card that imitates its surroundings, once per
 * appearance, from the battery service the caller passes in. The card lays out the real header
 * view and paints the backdrop itself; the render function sizes it, grabs it without showing it
 * and saves the picture.
 */
#include "tools/shots/OnboardingShots.h"
#include "tools/shots/ShotSupport.h"

#include "ui/kit/ColorScheme.h"
#include "ui/kit/ShapePath.h"
#include "ui/kit/SystemColor.h"
#include "ui/onboarding/ModernBatteryStatusHeaderView.h"

#include <QtCore/QDir>
#include <QtGui/QPainter>
#include <QtWidgets/QVBoxLayout>

using namespace battery;
using namespace onboarding;
using namespace kit;

namespace shots {

namespace {

// The header as its card holds it: 16 pt in from a rounded card in the appearance's control background.
class HeaderCard final : public QWidget {
public:
    HeaderCard(BatteryService& battery, ColorScheme scheme) : scheme_(scheme)
    {
        setWindowColorScheme(this, scheme);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(16, 16, 16, 16);
        layout->addWidget(new ModernBatteryStatusHeaderView(battery, nullptr, nullptr, this));
        // The card is 255 wide with 12 of window background on each side, 279 in all. The layout's
        // 16 on each side then leaves the header 223.
        setFixedWidth(255 + 2 * 12);
        setContentsMargins(12, 12, 12, 12);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(rect(), dynamicColor(SystemColor::windowBackground).resolve(scheme_));
        // The extra half puts the 1 wide border on whole pixels: centred on 12.5, it covers 12 to
        // 13. The fill comes first, so the border is not painted over.
        const QRectF card = QRectF(rect()).adjusted(12.5, 12.5, -12.5, -12.5);
        painter.fillPath(continuousRoundedRect(card, 12),
                         dynamicColor(SystemColor::controlBackground).resolve(scheme_));
        painter.setPen(QPen(dynamicColor(SystemColor::separator).resolve(scheme_), 1));
        painter.drawPath(continuousRoundedRect(card, 12));
    }

private:
    ColorScheme scheme_;
};

} // namespace

platform::Result<QStringList, QString> renderOnboardingHeaderShots(const QString& dir, BatteryService& battery)
{
    using Outcome = platform::Result<QStringList, QString>;
    if (!QDir().mkpath(dir)) return Outcome::failure(QStringLiteral("cannot create ") + dir);
    QStringList written;
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        HeaderCard card(battery, scheme);
        // The card is never shown, so its height has to be taken from the layout here, before the
        // grab.
        card.adjustSize();
        card.ensurePolished();
        const QString name = scheme == ColorScheme::dark ? QStringLiteral("onboarding-header-dark.png")
                                                         : QStringLiteral("onboarding-header-light.png");
        const auto saved = saveShot(card.grab(), QDir(dir).filePath(name));
        if (!saved) return Outcome::failure(saved.error());
        written << saved.value();
    }
    return Outcome::success(written);
}

} // namespace shots
