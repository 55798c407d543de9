/*
 * Paints the welcome page by hand, without child widgets: the icon on its shadow, a title in two
 * fonts and a wrapped tagline. All geometry derives from the page's current size: the icon's place
 * depends on the height of the text block, and the text hangs below the icon. Measuring and
 * painting share the same wrapping helper and must be given the same width, or the lines drawn
 * would differ from those measured. Showing the page starts two animations, which change scale and
 * opacity but never the layout.
 */
#include "ui/onboarding/AmbrelWelcomePage.h"

#include "foundation/Localized.h"
#include "ui/kit/ImageAssets.h"
#include "ui/kit/ShapeEffects.h"
#include "ui/kit/ShapePath.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

using namespace kit;
using namespace foundation;

namespace onboarding {

namespace {

constexpr double kSideInset = 40;
constexpr double kStackSpacing = 32;
constexpr double kTextSpacing = 16;
constexpr double kExtraLineSpacing = 4;
constexpr double kDownShift = 20;

QString welcomeText()
{
    // The trailing space is the only gap between this part and the app name, which is drawn right
    // after it, so a translation has to keep its own spacing.
    return localized(QStringLiteral("Welcome to "), "Onboarding welcome title, first part (before the app name)");
}

QString appNameText()
{
    return localized(QStringLiteral("Ambrel"), "Onboarding welcome title, the app name");
}

QString taglineText()
{
    return localized(QStringLiteral("Never worry about your Mac's battery again.\nPowerful alerts and monitoring for "
                                    "your battery."),
                     "Onboarding welcome tagline (two lines)");
}

QFont titleFont(FontDesign design)
{
    return systemFont(36, FontWeight::bold, design);
}

QFont taglineFont()
{
    return systemFont(18, FontWeight::medium);
}

// The tagline's lines as wrapped into `width`, each centred.
QStringList taglineLines(double width)
{
    const QFontMetricsF metrics(taglineFont());
    QStringList lines;
    // Line breaks in the text always hold, and each paragraph is then filled greedily word by
    // word. An empty paragraph still yields one empty line, so the result has at least one entry.
    for (const QString& paragraph : taglineText().split(QLatin1Char('\n'))) {
        QString line;
        for (const QString& word : paragraph.split(QLatin1Char(' '))) {
            const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            // The test for an empty line lets a word wider than `width` stand on its own line,
            // unbroken, instead of producing an empty line before it.
            if (!line.isEmpty() && metrics.horizontalAdvance(candidate) > width) {
                lines << line;
                line = word;
            } else {
                line = candidate;
            }
        }
        lines << line;
    }
    return lines;
}

} // namespace

AmbrelWelcomePage::AmbrelWelcomePage(QWidget* parent) : QWidget(parent), logoScale_(this, 0.8), textOpacity_(this, 0)
{
    setObjectName(QStringLiteral("welcomePage"));
}

void AmbrelWelcomePage::appear()
{
    // Comparing the target, not the current value, makes repeated calls harmless: an animation
    // that is under way or finished is not started again.
    if (logoScale_.target() != 1.0) logoScale_.animateTo(1.0, AnimationCurve::spring(1.0, 0.7));
    // With the 0.3 s delay the texts reach full opacity 1.1 s after the page appears.
    if (textOpacity_.target() != 1.0) textOpacity_.animateTo(1.0, AnimationCurve::easeIn(0.8).delayed(0.3));
}

void AmbrelWelcomePage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    appear();
}

double AmbrelWelcomePage::textBlockHeight(double width) const
{
    const double title = QFontMetricsF(titleFont(FontDesign::standard)).height();
    const QFontMetricsF tagline(taglineFont());
    const auto lines = static_cast<double>(taglineLines(width).size());
    // Extra spacing goes between lines only, hence one less than their number. Two lines of height
    // 22 take 2 * 22 + 4 = 48, plus the title and the 16 pt gap above them.
    return title + kTextSpacing + lines * tagline.height() + (lines - 1) * kExtraLineSpacing;
}

QRectF AmbrelWelcomePage::iconRect() const
{
    // On a page narrower than both insets together the width becomes 0, not negative. textRect
    // uses the same formula, so both measure the same wrapping.
    const double inner = std::max(0.0, width() - 2 * kSideInset);
    const double total = kIconSize + kStackSpacing + textBlockHeight(inner);
    // Centres icon and text as one block, then moves it down. With a height of 600 and a block of
    // 300 the top is 150 + 20 = 170.
    const double top = (height() - total) / 2 + kDownShift;
    return {(width() - kIconSize) / 2, top, kIconSize, kIconSize};
}

QRectF AmbrelWelcomePage::textRect() const
{
    const double inner = std::max(0.0, width() - 2 * kSideInset);
    const QRectF icon = iconRect();
    return {kSideInset, icon.bottom() + kStackSpacing, inner, textBlockHeight(inner)};
}

void AmbrelWelcomePage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);

    // The icon, scaled about its centre, over its green shadow.
    const QRectF icon = iconRect();
    // Save and restore confine the scaling to the icon and its shadow; the texts below are painted
    // in plain page coordinates.
    painter.save();
    painter.translate(icon.center());
    painter.scale(logoScale_.value(), logoScale_.value());
    painter.translate(-icon.center());
    // The shadow is cast by a shape 10 pt smaller than the icon on each side, and it grows along
    // with the icon.
    paintShadow(painter, continuousRoundedRect(icon.adjusted(10, 10, -10, -10), 26),
                ShadowStyle{withOpacity(colorFromHex(u"04BB66"), 0.4), 20, QPointF(0, 8)});
    paintApplicationIcon(painter, icon);
    painter.restore();

    // The texts, at their opacity.
    if (textOpacity_.value() <= 0) return;
    painter.setOpacity(std::clamp(textOpacity_.value(), 0.0, 1.0));
    const QRectF text = textRect();
    const QFont welcomeFont = titleFont(FontDesign::standard);
    const QFont nameFont = titleFont(FontDesign::rounded);
    const QString welcome = welcomeText();
    const QString name = appNameText();
    const double welcomeWidth = QFontMetricsF(welcomeFont).horizontalAdvance(welcome);
    const double nameWidth = QFontMetricsF(nameFont).horizontalAdvance(name);
    const double titleHeight = QFontMetricsF(welcomeFont).height();
    // Drawing text at a point places its baseline there, so the ascent is added to the top. Both
    // title parts use this baseline, which keeps them level although their fonts differ.
    const double baseline = text.top() + QFontMetricsF(welcomeFont).ascent();
    // Centres the two parts as one line. With widths 200 and 120 around a centre of 400, the first
    // starts at 240 and the name at 440.
    double x = text.center().x() - (welcomeWidth + nameWidth) / 2;
    painter.setPen(Qt::white);
    painter.setFont(welcomeFont);
    painter.drawText(QPointF(x, baseline), welcome);
    painter.setFont(nameFont);
    painter.drawText(QPointF(x + welcomeWidth, baseline), name);

    painter.setFont(taglineFont());
    painter.setPen(withOpacity(Qt::white, 0.8));
    const QFontMetricsF metrics(taglineFont());
    double y = text.top() + titleHeight + kTextSpacing;
    // The text rectangle's width is the one its height was measured with, so the lines fill
    // exactly the space reserved for them.
    for (const QString& line : taglineLines(text.width())) {
        painter.drawText(QRectF(text.left(), y, text.width(), metrics.height()), Qt::AlignHCenter | Qt::AlignVCenter,
                         line);
        y += metrics.height() + kExtraLineSpacing;
    }
}

} // namespace onboarding
