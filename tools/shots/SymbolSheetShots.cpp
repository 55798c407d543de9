/*
 * Draws the mapped symbols into one grid image and saves it as a single PNG. The number of names
 * sets the height of the canvas, then one loop paints a border, a glyph and a caption per cell.
 * Saving goes through `saveShot`, so a second sheet for the same folder within one pass is
 * refused.
 */
#include "tools/shots/SymbolSheetShots.h"
#include "tools/shots/ShotSupport.h"

#include "ui/kit/Canvas.h"
#include "ui/kit/SymbolProvider.h"
#include "ui/kit/SystemFont.h"

#include <QtCore/QDir>
#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>

using namespace kit;

namespace shots {

namespace {

constexpr int kColumns = 8;
constexpr QSize kCell(184, 62);
constexpr double kPointSize = 24;
constexpr qreal kScale = 2;

} // namespace

platform::Result<QStringList, QString> renderSymbolSheet(const QString& dir)
{
    using Rendered = platform::Result<QStringList, QString>;
    if (!QDir().mkpath(dir)) return Rendered::failure(QStringLiteral("cannot create ") + dir);
    const SymbolProvider& symbols = SymbolProvider::shared();
    const QStringList names = symbols.mappedNames();
    if (names.isEmpty()) return Rendered::failure(QStringLiteral("symbols.png: the symbol map is empty"));

    // Rounds up so that a partly filled last row gets its space: 17 names give (17 + 7) / 8 = 3
    // rows.
    const int rows = static_cast<int>((names.size() + kColumns - 1) / kColumns);
    QImage sheet = makeCanvas(QSizeF(kColumns * kCell.width(), rows * kCell.height()), kScale);
    if (sheet.isNull()) return Rendered::failure(QStringLiteral("symbols.png: the sheet is too large"));
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(systemFont(9));
    const double box = SymbolProvider::boxHeight(kPointSize);
    for (qsizetype i = 0; i < names.size(); ++i) {
        // The index fills rows from left to right: `i` = 10 is column 2, row 1, so its cell starts
        // at (368, 62). The division must stay in integers, or the rows would slope.
        const QRectF cell(static_cast<double>(i % kColumns) * kCell.width(),
                          static_cast<double>(i / kColumns) * kCell.height(), kCell.width(), kCell.height());
        painter.setPen(QColor(0, 0, 0, 20));
        painter.drawRect(cell.adjusted(0, 0, -0.5, -0.5));
        symbols.paint(painter, QRectF(cell.left(), cell.top() + 6, cell.width(), box), SymbolName::fromString(names[i]),
                      {kPointSize, FontWeight::regular, Qt::black});
        painter.setPen(QColor(60, 60, 60));
        // The glyph's box ends at 6 + `box`, which leaves 2 units above the caption.
        const QRectF caption(cell.left() + 3, cell.top() + 8 + box, cell.width() - 6, 16);
        painter.drawText(
            caption, Qt::AlignHCenter | Qt::AlignTop,
            painter.fontMetrics().elidedText(names[i], Qt::ElideMiddle, static_cast<int>(caption.width())));
    }
    // Painting ends before the image is handed on to be saved.
    painter.end();

    const auto saved = saveShot(sheet, QDir(dir).filePath(QStringLiteral("symbols.png")));
    if (!saved) return Rendered::failure(saved.error());
    return Rendered::success(QStringList{saved.value()});
}

} // namespace shots
