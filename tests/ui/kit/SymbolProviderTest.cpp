#include "ui/kit/SymbolProvider.h"
#include "ui/kit/Canvas.h"
#include "ui/kit/TemplateImage.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtGui/QPainter>

#include <cmath>

#include <gtest/gtest.h>

using namespace kit;

namespace {

const SymbolProvider& symbols()
{
    return SymbolProvider::shared();
}

// Total coverage of an image: the sum of its alpha.
qint64 ink(const QImage& image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    qint64 sum = 0;
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            sum += qAlpha(argb.pixel(x, y));
        }
    }
    return sum;
}

// Symbol names written in product code as "name"_sym, or given to SymbolName::fromString as a literal.
QSet<QString> symbolNamesUsedInSources()
{
    static const QRegularExpression literal(QStringLiteral(R"re("((?:[^"\\\n]|\\.)+)"_sym\b)re"));
    static const QRegularExpression fromString(
        QStringLiteral(R"re(SymbolName::fromString\(\s*(?:QStringLiteral\(\s*|u)?"((?:[^"\\\n]|\\.)+)")re"));
    const QString root = QStringLiteral(AMBREL_SOURCE_DIR);
    QSet<QString> names;
    QDirIterator it(root, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = path.mid(root.size() + 1);
        // Tests use unmapped names on purpose; build trees and fetched packages are not our code.
        if (relative.startsWith(u"tests/") || relative.startsWith(u"build") || relative.startsWith(u".")) {
            continue;
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            continue;
        }
        const QString text = QString::fromUtf8(file.readAll());
        for (const QRegularExpression* pattern : {&literal, &fromString}) {
            for (auto match = pattern->globalMatch(text); match.hasNext();) {
                names.insert(match.next().captured(1));
            }
        }
    }
    return names;
}

TEST(SymbolMap, CoversEveryNameTheSourcesUse)
{
    const QSet<QString> used = symbolNamesUsedInSources();

    // The scan itself must find something: the battery icon draws "bolt.fill".
    ASSERT_TRUE(used.contains(QStringLiteral("bolt.fill")));
    for (const QString& name : used) {
        EXPECT_TRUE(symbols().isAvailable(SymbolName::fromString(name)))
            << name.toStdString() << " is used in the sources but resources/symbols/map.json does not map it";
    }
}

TEST(SymbolMap, EveryMappedSymbolDrawsItsIcon)
{
    const QStringList names = symbols().mappedNames();
    ASSERT_GT(names.size(), 200);

    // Every symbol on one sheet in the build folder, to review the mapping by eye.
    constexpr int columns = 6;
    constexpr QSize cell(210, 34);
    QImage sheet = makeCanvas(
        QSizeF(columns * cell.width(), static_cast<double>((names.size() + columns - 1) / columns * cell.height())), 2);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    painter.setFont(systemFont(10));
    for (qsizetype i = 0; i < names.size(); ++i) {
        const SymbolName symbol = SymbolName::fromString(names[i]);
        ASSERT_TRUE(symbols().isAvailable(symbol)) << names[i].toStdString();
        EXPECT_TRUE(hasVisiblePixels(symbols().image(symbol, {13, FontWeight::regular, Qt::black}, 2)))
            << names[i].toStdString();
        const QPoint at(static_cast<int>(i % columns) * cell.width(), static_cast<int>(i / columns) * cell.height());
        symbols().paint(painter, QRectF(at.x() + 4, at.y() + 4, 26, 26), symbol, {17, FontWeight::regular, Qt::black});
        painter.setPen(Qt::darkGray);
        painter.drawText(QRectF(at.x() + 36, at.y(), cell.width() - 38, cell.height()), Qt::AlignVCenter, names[i]);
    }
    painter.end();
    QDir().mkpath(QStringLiteral(AMBREL_TEST_OUTPUT_DIR));
    sheet.save(QStringLiteral(AMBREL_TEST_OUTPUT_DIR "/symbols.png"));
}

TEST(SymbolMap, FillNamesUseTheFilledIcon)
{
    EXPECT_EQ(symbols().iconFile("leaf"_sym), QStringLiteral("eco.svg"));
    EXPECT_EQ(symbols().iconFile("leaf.fill"_sym), QStringLiteral("eco-fill.svg"));

    const SymbolStyle style{20, FontWeight::regular, Qt::black};
    EXPECT_GT(ink(symbols().image("leaf.fill"_sym, style, 1)), ink(symbols().image("leaf"_sym, style, 1)));
}

// Symbols the set lacks are our own drawings, embedded beside the set's icons and drawn like them: the file the map
// names, visible ink in every weight, and the weight's outline change applied.
TEST(SymbolMap, DrawnEntriesDrawTheirOwnFile)
{
    const struct {
        const char* name;
        const char* file;
    } cases[] = {
        {"bolt.shield.fill", "drawn/bolt_shield_fill.svg"},
        {"bolt.circle", "drawn/bolt_circle.svg"},
        {"airpods.pro", "drawn/earbuds.svg"},
        {"apple.logo", "drawn/rounded_leaf_mark.svg"},
    };
    for (const auto& c : cases) {
        const SymbolName symbol = SymbolName::fromString(QString::fromLatin1(c.name));
        EXPECT_EQ(symbols().iconFile(symbol), QString::fromLatin1(c.file)) << c.name;
        ASSERT_TRUE(symbols().isAvailable(symbol)) << c.name;
        const qint64 light = ink(symbols().image(symbol, {20, FontWeight::light, Qt::black}, 2));
        const qint64 bold = ink(symbols().image(symbol, {20, FontWeight::bold, Qt::black}, 2));
        EXPECT_GT(light, 0) << c.name;
        EXPECT_GT(bold, light) << c.name;
    }
}

// A ".circle" name draws its mark inside a circle: a glyph as wide as it is tall, and wider than the bare mark.
TEST(SymbolMap, CircleNamesDrawACircle)
{
    const struct {
        const char* circled;
        const char* bare;
    } cases[] = {
        {"bolt.circle", "bolt.fill"},
        {"bolt.circle.fill", "bolt.fill"},
        {"bolt.slash.circle.fill", "bolt.fill"},
        {"trash.circle.fill", "trash.fill"},
        {"arrow.counterclockwise.circle.fill", "arrow.counterclockwise"},
    };
    const SymbolStyle style{20, FontWeight::regular, Qt::black};
    for (const auto& c : cases) {
        const QRectF circled = symbols().glyphBounds(SymbolName::fromString(QString::fromLatin1(c.circled)), style);
        const QRectF bare = symbols().glyphBounds(SymbolName::fromString(QString::fromLatin1(c.bare)), style);
        EXPECT_NEAR(circled.width(), circled.height(), 0.05 * circled.height()) << c.circled;
        EXPECT_GT(circled.width(), 1.1 * bare.width()) << c.circled;
    }
}

TEST(SymbolProvider, UnmappedNamesDrawAVisiblePlaceholder)
{
    const SymbolName missing = SymbolName::fromString(QStringLiteral("no.such.symbol"));

    EXPECT_FALSE(symbols().isAvailable(missing));
    EXPECT_TRUE(symbols().iconFile(missing).isEmpty());
    const QImage image = symbols().image(missing, {13, FontWeight::regular, Qt::black}, 2);
    EXPECT_NEAR(image.deviceIndependentSize().width(), SymbolProvider::boxHeight(13), 0.5);
    EXPECT_NEAR(image.deviceIndependentSize().height(), SymbolProvider::boxHeight(13), 0.5);
    EXPECT_TRUE(hasVisiblePixels(image));
}

TEST(SymbolProvider, HeavierWeightsDrawMoreInk)
{
    const auto inkAt = [](FontWeight weight) {
        return ink(symbols().image("gearshape"_sym, {24, weight, Qt::black}, 2));
    };

    EXPECT_LT(inkAt(FontWeight::light), inkAt(FontWeight::regular));
    EXPECT_LT(inkAt(FontWeight::regular), inkAt(FontWeight::semibold));
    EXPECT_LT(inkAt(FontWeight::semibold), inkAt(FontWeight::bold));
}

TEST(SymbolProvider, TintsAndScalesToTheDevice)
{
    const SymbolStyle style{16, FontWeight::regular, QColor(0, 122, 255)};

    const QImage standard = symbols().image("bolt.fill"_sym, style, 1);
    const QImage retina = symbols().image("bolt.fill"_sym, style, 2);

    // Whole pixels, rounded up from the natural size.
    EXPECT_EQ(standard.width(), std::ceil(symbols().naturalSize("bolt.fill"_sym, style).width()));
    EXPECT_NEAR(retina.width(), 2 * standard.width(), 1);
    EXPECT_EQ(retina.height(), 2 * standard.height());
    // The glyph's solid middle carries the tint.
    const QRgb middle = retina.pixel(retina.width() / 2, retina.height() / 2);
    EXPECT_EQ(qAlpha(middle), 255);
    EXPECT_EQ(QColor(middle).rgb(), QColor(0, 122, 255).rgb());
}

TEST(SymbolProvider, NaturalWidthFollowsTheGlyph)
{
    const SymbolStyle style{13, FontWeight::regular, Qt::black};

    // A horizontal battery is wider than a bolt at the same point size; both share the box height.
    EXPECT_GT(symbols().naturalSize("battery.100"_sym, style).width(),
              1.3 * symbols().naturalSize("bolt.fill"_sym, style).width());
    EXPECT_EQ(symbols().naturalSize("battery.100"_sym, style).height(), SymbolProvider::boxHeight(13));
}

} // namespace
