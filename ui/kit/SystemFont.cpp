#include "ui/kit/SystemFont.h"

#include <QtCore/QHash>
#include <QtCore/QMutex>
#include <QtGui/QFontMetricsF>
#include <QtGui/QGlyphRun>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QRawFont>
#include <QtGui/QScreen>

#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <vector>

namespace kit {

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
    const QString cjk = QString::fromLatin1(kCjkFontFamily);
    switch (design) {
    case FontDesign::rounded:
        return {QString::fromLatin1(kRoundedFontFamily), system, emoji, cjk};
    case FontDesign::monospaced:
        return {QString::fromLatin1(kMonospacedFontFamily), emoji, cjk};
    case FontDesign::standard:
    case FontDesign::monospacedDigits:
        break;
    }
    return {system, emoji, cjk};
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Marks, variation selectors and joiners belong to the character before them.
bool joinsPrevious(char32_t c)
{
    return c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F) || QChar::isMark(c);
}

constexpr hb_tag_t kTabularFigures = HB_TAG('t', 'n', 'u', 'm');

// HarfBuzz reads its tables from the face Qt has opened for the font, so shaping sees the very file and weight
// that Qt draws.
hb_blob_t* referenceTable(hb_face_t*, hb_tag_t tag, void* userData)
{
    if (tag == 0) {
        return hb_blob_get_empty();
    }
    const char name[5] = {static_cast<char>((tag >> 24) & 0xFF), static_cast<char>((tag >> 16) & 0xFF),
                          static_cast<char>((tag >> 8) & 0xFF), static_cast<char>(tag & 0xFF), '\0'};
    auto* table = new QByteArray(static_cast<const QRawFont*>(userData)->fontTable(name));
    if (table->isEmpty()) {
        delete table;
        return hb_blob_get_empty();
    }
    return hb_blob_create(table->constData(), static_cast<unsigned>(table->size()), HB_MEMORY_MODE_READONLY, table,
                          [](void* data) { delete static_cast<QByteArray*>(data); });
}

bool hasGsubFeature(hb_face_t* face, hb_tag_t feature)
{
    constexpr unsigned kBatch = 64;
    hb_tag_t tags[kBatch];
    unsigned start = 0;
    while (true) {
        unsigned count = kBatch;
        const unsigned total = hb_ot_layout_table_get_feature_tags(face, HB_OT_TAG_GSUB, start, &count, tags);
        for (unsigned i = 0; i < count; ++i) {
            if (tags[i] == feature) {
                return true;
            }
        }
        start += count;
        if (count == 0 || start >= total) {
            return false;
        }
    }
}

struct ShapingFace {
    hb_face_t* face = nullptr;
    unsigned unitsPerEm = 0;
    bool hasTabularFigures = false;
    // In font units, the advance every digit is given; 0 when the face's own digits already share one.
    hb_position_t figureAdvance = 0;
};

// A face without tabular figures whose digits differ in width gets the narrowest sound stand-in: the advance of
// its own zero. (A figure space is no stand-in: some faces keep one width for it in every weight, too narrow for
// their bold figures.)
hb_position_t standInFigureAdvance(hb_face_t* face)
{
    hb_font_t* font = hb_font_create(face);
    const int units = static_cast<int>(hb_face_get_upem(face));
    hb_font_set_scale(font, units, units);
    hb_position_t zero = 0;
    bool equal = true;
    bool complete = true;
    for (hb_codepoint_t digit = '0'; digit <= '9' && complete; ++digit) {
        hb_codepoint_t glyph = 0;
        complete = hb_font_get_nominal_glyph(font, digit, &glyph) != 0;
        const hb_position_t advance = complete ? hb_font_get_glyph_h_advance(font, glyph) : 0;
        if (digit == '0') {
            zero = advance;
        }
        equal = equal && advance == zero;
    }
    hb_font_destroy(font);
    return complete && !equal ? zero : 0;
}

// One HarfBuzz face per font file and weight, kept for the life of the process (a handful in all). The table is
// never destroyed: the faces it holds are not freed at exit either, and stay reachable to the leak checker.
ShapingFace shapingFace(const QRawFont& raw)
{
    static QMutex mutex;
    static auto& faces = *new QHash<QString, ShapingFace>;
    const QString key = raw.familyName() + u'\n' + raw.styleName() + u'\n' + QString::number(raw.weight()) + u'\n' +
                        QString::number(static_cast<int>(raw.style()));
    const QMutexLocker lock(&mutex);
    if (const auto found = faces.constFind(key); found != faces.constEnd()) {
        return *found;
    }
    ShapingFace shaping;
    shaping.face = hb_face_create_for_tables(referenceTable, new QRawFont(raw),
                                             [](void* data) { delete static_cast<QRawFont*>(data); });
    shaping.unitsPerEm = hb_face_get_upem(shaping.face);
    shaping.hasTabularFigures = hasGsubFeature(shaping.face, kTabularFigures);
    if (!shaping.hasTabularFigures) {
        shaping.figureAdvance = standInFigureAdvance(shaping.face);
    }
    faces.insert(key, shaping);
    return shaping;
}

// Text laid out with equal figure advances: pieces the font's own face covers are shaped here, the rest is left to
// Qt's font fallback and keeps its natural width.
struct FigureLayout {
    struct Piece {
        qreal x = 0;
        QGlyphRun glyphs;
        QString fallbackText;
    };
    std::vector<Piece> pieces;
    qreal width = 0;
};

// Qt's letter spacing, applied per glyph as Qt applies it.
qreal spacedAdvance(const QFont& font, qreal advance)
{
    const qreal spacing = font.letterSpacing();
    if (font.letterSpacingType() == QFont::AbsoluteSpacing) {
        return advance + spacing;
    }
    // An unset percentage reads as 0.
    return spacing > 0 ? advance * spacing / 100.0 : advance;
}

// Shapes `piece` in the face with its tabular figures switched on, or else with each digit given the stand-in
// advance, its ink centred there. Everything else keeps its own advance and kerning.
QGlyphRun shapeFigures(const QRawFont& raw, const QFont& font, QStringView piece, qreal& width)
{
    const ShapingFace face = shapingFace(raw);
    hb_font_t* shaper = hb_font_create(face.face);
    const int units = static_cast<int>(face.unitsPerEm);
    hb_font_set_scale(shaper, units, units);

    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(piece.utf16()), static_cast<int>(piece.size()), 0,
                        static_cast<int>(piece.size()));
    hb_buffer_guess_segment_properties(buffer);
    const hb_feature_t tabular{kTabularFigures, 1, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END};
    hb_shape(shaper, buffer, face.hasTabularFigures ? &tabular : nullptr, face.hasTabularFigures ? 1U : 0U);

    const qreal figure = face.figureAdvance;

    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
    const qreal scale = raw.pixelSize() / face.unitsPerEm;
    QList<quint32> glyphs;
    QList<QPointF> points;
    glyphs.reserve(count);
    points.reserve(count);
    qreal x = 0;
    for (unsigned i = 0; i < count; ++i) {
        qreal advance = positions[i].x_advance;
        qreal offset = positions[i].x_offset;
        hb_glyph_extents_t ink{};
        if (figure > 0 && isDigit(piece[infos[i].cluster]) &&
            hb_font_get_glyph_extents(shaper, infos[i].codepoint, &ink)) {
            // The ink, not the advance, is centred: a proportional one keeps most of its bearing on one side.
            offset += (figure - ink.width) / 2 - ink.x_bearing;
            advance = figure;
        }
        glyphs.append(infos[i].codepoint);
        points.append(QPointF(x + offset * scale, -positions[i].y_offset * scale));
        x += spacedAdvance(font, advance * scale);
    }
    hb_buffer_destroy(buffer);
    hb_font_destroy(shaper);

    QGlyphRun run;
    run.setRawFont(raw);
    run.setGlyphIndexes(glyphs);
    run.setPositions(points);
    width = x;
    return run;
}

FigureLayout layoutFigures(const QFont& font, QStringView text)
{
    const QRawFont raw = QRawFont::fromFont(font);
    // Which UTF-16 units the face itself covers; a surrogate pair is judged as one character.
    std::vector<bool> covered(static_cast<size_t>(text.size()));
    for (qsizetype i = 0; i < text.size();) {
        char32_t c = text[i].unicode();
        qsizetype length = 1;
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            length = 2;
        }
        bool inFace = raw.isValid() && raw.supportsCharacter(c);
        if (i > 0 && joinsPrevious(c)) {
            inFace = covered[static_cast<size_t>(i - 1)];
        }
        for (qsizetype k = i; k < i + length; ++k) {
            covered[static_cast<size_t>(k)] = inFace;
        }
        i += length;
    }

    FigureLayout layout;
    const QFontMetricsF metrics(font);
    for (qsizetype start = 0; start < text.size();) {
        const bool inFace = covered[static_cast<size_t>(start)];
        qsizetype end = start + 1;
        while (end < text.size() && covered[static_cast<size_t>(end)] == inFace) {
            ++end;
        }
        const QStringView piece = text.sliced(start, end - start);
        FigureLayout::Piece placed;
        placed.x = layout.width;
        qreal width = 0;
        if (inFace) {
            placed.glyphs = shapeFigures(raw, font, piece, width);
        } else {
            placed.fallbackText = piece.toString();
            width = metrics.horizontalAdvance(placed.fallbackText);
        }
        layout.width += width;
        layout.pieces.push_back(std::move(placed));
        start = end;
    }
    return layout;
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
    return layoutFigures(font, text).width;
}

void drawMonospacedDigits(QPainter& painter, QPointF baseline, const QFont& font, QStringView text)
{
    const FigureLayout layout = layoutFigures(font, text);
    painter.save();
    painter.setFont(font);
    for (const FigureLayout::Piece& piece : layout.pieces) {
        const QPointF origin(baseline.x() + piece.x, baseline.y());
        if (piece.fallbackText.isEmpty()) {
            painter.drawGlyphRun(origin, piece.glyphs);
        } else {
            painter.drawText(origin, piece.fallbackText);
        }
    }
    painter.restore();
}

QFont fontCoveringText(const QFont& font, QStringView text)
{
    const QStringList families = font.families();
    for (qsizetype first = 0; first < families.size(); ++first) {
        QStringList reordered = families;
        reordered.move(first, 0);
        QFont candidate(font);
        candidate.setFamilies(reordered);
        const QRawFont raw = QRawFont::fromFont(candidate);
        if (!raw.isValid() || raw.familyName() != families[first]) {
            continue;
        }
        const QList<uint> characters = text.toUcs4();
        const bool coversAll = std::all_of(characters.begin(), characters.end(), [&](uint c) {
            return QChar::isSpace(c) || joinsPrevious(c) || raw.supportsCharacter(c);
        });
        if (coversAll) {
            return candidate;
        }
    }
    return font;
}

} // namespace kit
