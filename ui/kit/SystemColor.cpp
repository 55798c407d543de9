/*
 * Parses hex colour text, supplies the light and dark members of the named colours, and keeps a
 * widget's text colour matched to its scheme. Named colours go from dynamicColor() through
 * systemColor(), which picks the member for a scheme, and withOpacity() scales the alpha on top.
 * setTextSystemColor() attaches a follower to the widget that repeats this path on later events
 * and writes the result to the palette. The follower is the only lasting state here; the colour
 * functions depend on nothing but their arguments.
 */
#include "ui/kit/SystemColor.h"

#include <QtCore/QEvent>
#include <QtCore/QString>
#include <QtCore/QTextBoundaryFinder>
#include <QtGui/QPalette>
#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <cstdint>

namespace kit {

namespace {

bool isAlphanumeric(char32_t c)
{
    return QChar::isLetterOrNumber(c) || QChar::isMark(c);
}

// Takes ASCII digits only, while isAlphanumeric() accepts letters and numbers of any script. Such
// a character survives trimming and counts towards the length, but its -1 ends the scan.
int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') {
        return u - u'0';
    }
    if (u >= u'a' && u <= u'f') {
        return u - u'a' + 10;
    }
    if (u >= u'A' && u <= u'F') {
        return u - u'A' + 10;
    }
    return -1;
}

// Number of user-perceived characters (grapheme clusters), the length the colour rules count.
qsizetype characterCount(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    // toNextBoundary() returns -1 once the end is passed, so each pass is one cluster and empty
    // text counts 0.
    while (finder.toNextBoundary() > 0) {
        ++count;
    }
    return count;
}

// Reads an unsigned hexadecimal number the way a scanner does: optional 0x/0X, then digits up to the
// first non-digit; 0 when no digit is read. Saturates instead of wrapping.
std::uint64_t scanHex(QStringView text)
{
    qsizetype i = 0;
    // The prefix is skipped only when a hex digit follows: "0x1F" reads as 31, while "0xG" reads
    // its 0, stops at the x and gives 0.
    if (text.size() >= 3 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X') && hexDigit(text[2]) >= 0) {
        i = 2;
    }
    std::uint64_t value = 0;
    for (; i < text.size(); ++i) {
        const int digit = hexDigit(text[i]);
        if (digit < 0) {
            break;
        }
        // Tested before the shift, which would push the top four bits out. Sixteen significant
        // digits fit; a seventeenth saturates.
        if (value > (UINT64_MAX >> 4)) {
            return UINT64_MAX;
        }
        value = (value << 4) | static_cast<std::uint64_t>(digit);
    }
    return value;
}

// Clamps while the value is still 64 bits wide; narrowing to int first could turn a large one
// small or negative.
int component(std::uint64_t value)
{
    return static_cast<int>(std::min<std::uint64_t>(value, 255));
}

QColor rgb(int r, int g, int b, double a = 1.0)
{
    QColor color(r, g, b);
    color.setAlphaF(static_cast<float>(a));
    return color;
}

} // namespace

QColor colorFromHex(QStringView text)
{
    // Trim by code point so a surrogate pair is kept or dropped whole.
    const QList<uint> points = text.toUcs4();
    qsizetype first = 0;
    qsizetype last = points.size();
    // Text without a letter, mark or digit brings `first` up to `last`. The trimmed text is then
    // empty, counts 0 characters and ends in the default case as opaque black.
    while (first < last && !isAlphanumeric(points[first])) {
        ++first;
    }
    while (last > first && !isAlphanumeric(points[last - 1])) {
        --last;
    }
    const QString trimmed =
        QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()) + first, last - first);

    const std::uint64_t v = scanHex(trimmed);
    int r = 0;
    int g = 0;
    int b = 0;
    int a = 255;
    // The character count picks the layout, not the number of digits parsed: "12G" counts 3 but
    // scans as 0x12, giving 0, 17, 34.
    switch (characterCount(trimmed)) {
    case 3:
        // Multiplying by 17 repeats a hex digit, as 8 × 17 = 136 = 0x88, so "F80" becomes 255,
        // 136, 0.
        r = component((v >> 8) * 17);
        g = component(((v >> 4) & 0xF) * 17);
        b = component((v & 0xF) * 17);
        break;
    case 6:
        r = component(v >> 16);
        g = component((v >> 8) & 0xFF);
        b = component(v & 0xFF);
        break;
    case 8:
        // Red needs its mask here because alpha sits above it: "80FF0000" gives alpha 128 and red
        // 255.
        r = component((v >> 16) & 0xFF);
        g = component((v >> 8) & 0xFF);
        b = component(v & 0xFF);
        a = component(v >> 24);
        break;
    default:
        break;
    }
    return QColor(r, g, b, a);
}

QColor withOpacity(const QColor& color, double opacity)
{
    QColor result = color;
    // Multiplies instead of replacing, so a translucent colour stays in proportion: an alpha of
    // 0.85 at opacity 0.5 becomes 0.425.
    result.setAlphaF(static_cast<float>(color.alphaF() * std::clamp(opacity, 0.0, 1.0)));
    return result;
}

// The switch has no default, so a compiler that checks enum switches can report an enumerator left
// out. A value outside the enum falls through to opaque black.
DynamicColor dynamicColor(SystemColor color)
{
    // clang-format off
    switch (color) {
    // The named accent colours of the system, light and dark members.
    case SystemColor::red: return {rgb(255, 59, 48), rgb(255, 69, 58)};
    case SystemColor::orange: return {rgb(255, 149, 0), rgb(255, 159, 10)};
    case SystemColor::yellow: return {rgb(255, 204, 0), rgb(255, 214, 10)};
    case SystemColor::green: return {rgb(40, 205, 65), rgb(50, 215, 75)};
    case SystemColor::mint: return {rgb(0, 199, 190), rgb(102, 212, 207)};
    case SystemColor::teal: return {rgb(89, 173, 196), rgb(106, 196, 220)};
    case SystemColor::cyan: return {rgb(85, 190, 240), rgb(90, 200, 245)};
    case SystemColor::blue: return {rgb(0, 122, 255), rgb(10, 132, 255)};
    case SystemColor::indigo: return {rgb(88, 86, 214), rgb(94, 92, 230)};
    case SystemColor::purple: return {rgb(175, 82, 222), rgb(191, 90, 242)};
    case SystemColor::pink: return {rgb(255, 45, 85), rgb(255, 55, 95)};
    case SystemColor::brown: return {rgb(162, 132, 94), rgb(172, 142, 104)};
    case SystemColor::gray: return {rgb(142, 142, 147), rgb(152, 152, 157)};
    // Text and fills: translucent black on light, translucent white on dark.
    case SystemColor::label: return {rgb(0, 0, 0, 0.85), rgb(255, 255, 255, 0.85)};
    case SystemColor::secondaryLabel: return {rgb(0, 0, 0, 0.5), rgb(255, 255, 255, 0.55)};
    case SystemColor::tertiaryLabel: return {rgb(0, 0, 0, 0.26), rgb(255, 255, 255, 0.25)};
    case SystemColor::quaternaryLabel: return {rgb(0, 0, 0, 0.1), rgb(255, 255, 255, 0.1)};
    case SystemColor::placeholderText: return {rgb(0, 0, 0, 0.25), rgb(255, 255, 255, 0.25)};
    case SystemColor::link: return {rgb(0, 104, 218), rgb(65, 156, 255)};
    case SystemColor::separator: return {rgb(0, 0, 0, 0.1), rgb(255, 255, 255, 0.1)};
    // Backgrounds.
    case SystemColor::controlBackground: return {rgb(255, 255, 255), rgb(30, 30, 30)};
    case SystemColor::windowBackground: return {rgb(236, 236, 236), rgb(50, 50, 50)};
    case SystemColor::underPageBackground: return {rgb(150, 150, 150, 0.9), rgb(40, 40, 40)};
    case SystemColor::textBackground: return {rgb(255, 255, 255), rgb(30, 30, 30)};
    // The same fixed pair as blue; no accent setting is consulted.
    case SystemColor::controlAccent: return {rgb(0, 122, 255), rgb(10, 132, 255)};
    case SystemColor::black: return DynamicColor::fixed(rgb(0, 0, 0));
    case SystemColor::white: return DynamicColor::fixed(rgb(255, 255, 255));
    case SystemColor::clear: return DynamicColor::fixed(rgb(0, 0, 0, 0));
    }
    // clang-format on
    return DynamicColor::fixed(rgb(0, 0, 0));
}

QColor systemColor(SystemColor color, ColorScheme scheme)
{
    return dynamicColor(color).resolve(scheme);
}

QLinearGradient standardGradient(const QColor& color, QPointF start, QPointF end)
{
    QLinearGradient gradient(start, end);
    // lighter(118) multiplies the HSV value by 1.18, so black, whose value is 0, gives a flat
    // gradient. The alpha is then set from `color` to keep both ends equally opaque.
    QColor top = color.lighter(118);
    top.setAlpha(color.alpha());
    gradient.setColorAt(0.0, top);
    gradient.setColorAt(1.0, color);
    return gradient;
}

namespace {

// Keeps one widget's text colour on its scheme.
class TextColorFollower final : public QObject {
public:
    // Parented to the widget, so it is deleted along with it.
    TextColorFollower(QWidget* widget, SystemColor color, double opacity)
        : QObject(widget), color_(color), opacity_(opacity)
    {
        widget->installEventFilter(this);
    }

    // Only stores the values; they show at the next apply().
    void set(SystemColor color, double opacity)
    {
        color_ = color;
        opacity_ = opacity;
    }

    void apply(QWidget* widget) const
    {
        const QColor wanted = withOpacity(systemColor(color_, colorSchemeOf(widget)), opacity_);
        // This test ends a recursion: setPalette() sends the widget a PaletteChange, which comes
        // back through eventFilter() to apply(). The second time the colours match and nothing
        // more is set.
        if (widget->palette().color(QPalette::WindowText) == wanted) return;
        QPalette palette = widget->palette();
        palette.setColor(QPalette::WindowText, wanted);
        widget->setPalette(palette);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        // The filter is installed on the constructor's widget alone, which is what makes the
        // static_cast below valid.
        if (type == QEvent::Show || type == QEvent::ParentChange || type == QEvent::PaletteChange)
            apply(static_cast<QWidget*>(watched));
        // Returning false lets the widget handle the event as usual.
        return false;
    }

private:
    SystemColor color_;
    double opacity_;
};

} // namespace

void setTextSystemColor(QWidget* widget, SystemColor color, double opacity)
{
    if (widget == nullptr) return;
    // The follower has no meta-object of its own, so findChild would take any child object for it (such as the text
    // control of a rich-text label): look for it by its real type.
    TextColorFollower* follower = nullptr;
    // Reusing the follower keeps one per widget. Two with different colours would each answer the
    // other's PaletteChange by setting their own colour again.
    for (QObject* child : widget->children())
        if ((follower = dynamic_cast<TextColorFollower*>(child)) != nullptr) break;
    if (follower == nullptr)
        follower = new TextColorFollower(widget, color, opacity);
    else
        follower->set(color, opacity);
    follower->apply(widget);
}

QLabel* systemColorLabel(const QString& text, const QFont& font, SystemColor color, QWidget* parent)
{
    // Without a parent the caller owns the label.
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    setTextSystemColor(label, color);
    return label;
}

} // namespace kit
