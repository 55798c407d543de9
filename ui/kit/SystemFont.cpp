#include "ui/kit/SystemFont.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QScreen>

#include <algorithm>

namespace {

QFont::Weight qtWeight(FontWeight weight)
{
    switch (weight) {
    case FontWeight::ultraLight:
        return QFont::ExtraLight;
    case FontWeight::thin:
        return QFont::Thin;
    case FontWeight::light:
        return QFont::Light;
    case FontWeight::regular:
        return QFont::Normal;
    case FontWeight::medium:
        return QFont::Medium;
    case FontWeight::semibold:
        return QFont::DemiBold;
    case FontWeight::bold:
        return QFont::Bold;
    case FontWeight::heavy:
        return QFont::ExtraBold;
    case FontWeight::black:
        return QFont::Black;
    }
    return QFont::Normal;
}

QStringList families(FontDesign design)
{
    const QString system = QString::fromLatin1(kSystemFontFamily);
    const QString emoji = QString::fromLatin1(kEmojiFontFamily);
    switch (design) {
    case FontDesign::rounded:
        return {QString::fromLatin1(kRoundedFontFamily), system, emoji};
    case FontDesign::monospaced:
        return {QString::fromLatin1(kMonospacedFontFamily), emoji};
    case FontDesign::standard:
    case FontDesign::monospacedDigits:
        break;
    }
    return {system, emoji};
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

qreal widestDigit(const QFontMetricsF& metrics)
{
    qreal widest = 0;
    for (char16_t d = u'0'; d <= u'9'; ++d) {
        widest = std::max(widest, metrics.horizontalAdvance(QChar(d)));
    }
    return widest;
}

} // namespace

double referenceDpi()
{
    if (qGuiApp != nullptr) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            return screen->logicalDotsPerInchY();
        }
    }
    return 72.0;
}

int numericWeight(FontWeight weight)
{
    return (static_cast<int>(weight) + 1) * 100;
}

QFont systemFont(double pointSize, FontWeight weight, FontDesign design)
{
    QFont font;
    font.setFamilies(families(design));
    font.setStyleHint(design == FontDesign::monospaced ? QFont::Monospace : QFont::SansSerif);
    font.setPointSizeF(pointSize * 72.0 / referenceDpi());
    font.setWeight(qtWeight(weight));
    // Small menu-bar and caption text stays sharp at 1× when its stems snap vertically only; full hinting
    // would distort Inter's proportions.
    font.setHintingPreference(QFont::PreferVerticalHinting);
    return font;
}

void applyApplicationFont()
{
    if (qGuiApp != nullptr) {
        QGuiApplication::setFont(systemFont(13));
    }
}

double textStylePointSize(TextStyle style)
{
    switch (style) {
    case TextStyle::largeTitle:
        return 26;
    case TextStyle::title1:
        return 22;
    case TextStyle::title2:
        return 17;
    case TextStyle::title3:
        return 15;
    case TextStyle::headline:
        return 13;
    case TextStyle::subheadline:
        return 11;
    case TextStyle::body:
        return 13;
    case TextStyle::callout:
        return 12;
    case TextStyle::footnote:
        return 10;
    case TextStyle::caption1:
        return 10;
    case TextStyle::caption2:
        return 10;
    }
    return 13;
}

FontWeight textStyleWeight(TextStyle style)
{
    return style == TextStyle::headline ? FontWeight::bold : FontWeight::regular;
}

QFont textStyleFont(TextStyle style, FontDesign design)
{
    return systemFont(textStylePointSize(style), textStyleWeight(style), design);
}

qreal monospacedDigitsWidth(const QFont& font, QStringView text)
{
    const QFontMetricsF metrics(font);
    const qreal cell = widestDigit(metrics);
    qreal width = 0;
    qsizetype runStart = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || isDigit(text[i])) {
            width += metrics.horizontalAdvance(text.mid(runStart, i - runStart).toString());
            if (i < text.size()) {
                width += cell;
            }
            runStart = i + 1;
        }
    }
    return width;
}

void drawMonospacedDigits(QPainter& painter, QPointF baseline, const QFont& font, QStringView text)
{
    const QFontMetricsF metrics(font);
    const qreal cell = widestDigit(metrics);
    painter.save();
    painter.setFont(font);
    qreal x = baseline.x();
    qsizetype runStart = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || isDigit(text[i])) {
            const QString run = text.mid(runStart, i - runStart).toString();
            if (!run.isEmpty()) {
                painter.drawText(QPointF(x, baseline.y()), run);
                x += metrics.horizontalAdvance(run);
            }
            if (i < text.size()) {
                const QString digit(text[i]);
                painter.drawText(QPointF(x + (cell - metrics.horizontalAdvance(digit)) / 2, baseline.y()), digit);
                x += cell;
            }
            runStart = i + 1;
        }
    }
    painter.restore();
}
