/*
 * Lays out a widget entry's drawing and turns it into a picture, a JSON description or the answer
 * to a click. The content is laid out at the family's size less the margins, so its coordinates
 * start inside them; painting, the button rectangle and the click test each shift by the same
 * margin and therefore agree on where a node lies. Layout and painting are separate steps, so a
 * caller can compare fingerprints before it pays for pixels. The PNG encoder takes any finished
 * picture and shares nothing with the rest.
 */
#include "widgets/host/WidgetHostRender.h"

#include "ui/kit/Canvas.h"
#include "ui/kit/ShapePath.h"
#include "widgets/views/WidgetGallery.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QSemaphore>
#include <QtCore/QThread>
#include <QtCore/QThreadPool>
#include <QtGui/QPainter>

#include <algorithm>
#include <cstring>
#include <memory>

#include <libdeflate.h>

using namespace widgetviews;
using namespace kit;

namespace widgethost {

namespace {

// Only shrinks the size given to layout. The shifts elsewhere use kWidgetContentMargin directly,
// so margins that differ by side would have to change in those places too.
constexpr QMarginsF kMargins(widgetviews::kWidgetContentMargin, widgetviews::kWidgetContentMargin,
                             widgetviews::kWidgetContentMargin, widgetviews::kWidgetContentMargin);

// The tint follows the mode the drawing was made for, not env.mode; env supplies only the accent.
PaintOptions paintOptions(const HostEnvironment& env, const widgetext::WidgetEntryDrawing& drawing)
{
    PaintOptions options;
    options.accent = env.accent;
    // The drawing's context is the host's mode as the reader saw it (a monochrome widget still paints in colour here;
    // its content already drew itself for vibrant).
    switch (drawing.context.mode) {
    case widgetviews::WidgetRenderContext::Mode::accented:
        options.tint = PaintOptions::Tint::accented;
        break;
    case widgetviews::WidgetRenderContext::Mode::vibrant:
        options.tint = PaintOptions::Tint::vibrant;
        break;
    case widgetviews::WidgetRenderContext::Mode::fullColor:
        options.tint = PaintOptions::Tint::none;
        break;
    }
    return options;
}

// Depth first, a parent before its children, so the outermost match wins. The result points into
// `tree` and is valid only while that tree stays in place.
const Placed* findLink(const Placed& tree, const QString& url)
{
    if (tree.node && tree.node->hitURL == url) return &tree;
    for (const Placed& child : tree.children)
        if (const Placed* found = findLink(child, url)) return found;
    return nullptr;
}

QJsonArray rectArray(const QRectF& r)
{
    return {r.x(), r.y(), r.width(), r.height()};
}

// `origin` is the container's top left corner in the painter's current coordinates. The save and
// restore enclose the clip, the hint and both shifts, so one painter can draw several widgets in
// turn.
void paintLaidOut(QPainter& painter, QPointF origin, const Placed& background, const Placed& content,
                  const widgetext::WidgetEntryDrawing& drawing, widgetmodel::WidgetFamily family,
                  const HostEnvironment& env)
{
    const QRectF frame(origin, widgetviews::widgetFamilySize(family));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Set before the translate because `frame` already contains the origin: with origin (20, 10),
    // a clip set afterwards would land at (40, 20).
    painter.setClipPath(continuousRoundedRect(frame, widgetviews::kWidgetCornerRadius));
    painter.translate(origin);
    // The background gets none of the options built for the content, so the host's tint and accent
    // are handed to the content alone.
    if (env.showsBackground) paint(painter, background);
    painter.translate(widgetviews::kWidgetContentMargin, widgetviews::kWidgetContentMargin);
    paint(painter, content, paintOptions(env, drawing));
    painter.restore();
}

} // namespace

// The family is a separate argument because one host environment serves widgets of several sizes.
// An env.locale that Qt cannot read as a locale becomes the C locale here.
widgetext::WidgetHostEnvironment hostEnvironmentFor(const HostEnvironment& env, widgetmodel::WidgetFamily family)
{
    widgetext::WidgetHostEnvironment out;
    out.family = family;
    out.renderingMode = env.mode;
    out.showsBackground = env.showsBackground;
    out.scheme = env.scheme;
    out.locale = QLocale(env.locale);
    return out;
}

void paintEntry(QPainter& painter, QPointF origin, const widgetext::WidgetEntryDrawing& drawing,
                widgetmodel::WidgetFamily family, const HostEnvironment& env)
{
    const QSizeF size = widgetviews::widgetFamilySize(family);
    const Placed background = layout(drawing.background, size);
    // For a 364×170 widget with 16-point margins the content is laid out in 332×138.
    const Placed content = layout(drawing.content, size.shrunkBy(kMargins));
    paintLaidOut(painter, origin, background, content, drawing, family, env);
}

// The background is laid out and fingerprinted even when the environment hides it, so a change in
// a hidden background still counts as a difference.
LaidOutEntry layOutEntry(const widgetext::WidgetEntryDrawing& drawing, widgetmodel::WidgetFamily family,
                         const HostEnvironment& env)
{
    const QSizeF size = widgetviews::widgetFamilySize(family);
    LaidOutEntry out;
    out.background = layout(drawing.background, size);
    out.content = layout(drawing.content, size.shrunkBy(kMargins));
    out.tree = QJsonObject{{QStringLiteral("family"), rawValue(family)},
                           {QStringLiteral("size"), QJsonArray{size.width(), size.height()}},
                           {QStringLiteral("mode"), rawValue(env.mode)},
                           {QStringLiteral("tapURL"), drawing.tapURL.toString()},
                           {QStringLiteral("refreshButton"), drawing.refreshButton},
                           {QStringLiteral("language"), drawing.languageCode},
                           {QStringLiteral("content"), dump(out.content)}};
    // The key exists only when the laid-out content holds the refresh link. The shift turns
    // content coordinates into widget points: a button at x 100 is reported at 116.
    if (const Placed* button = findLink(out.content, QString::fromLatin1(widgetext::kRefreshIntentLink)))
        out.tree[QStringLiteral("buttonRect")] =
            rectArray(button->rect.translated(widgetviews::kWidgetContentMargin, widgetviews::kWidgetContentMargin));
    // Copied only now, so that buttonRect is part of the comparison; what is added below stays out
    // of the tree.
    out.fingerprint = out.tree;
    out.fingerprint[QStringLiteral("background")] = dump(out.background);
    // Goes through the state file's own serializer, so a setting added there enters the
    // fingerprint as well.
    out.fingerprint[QStringLiteral("environment")] = QJsonDocument::fromJson(serializeEnvironment(env)).object();
    return out;
}

// Nothing is laid out again here, so `drawing`, `family` and `env` must be those given to
// layOutEntry; another family would clip the old positions to a new frame.
QImage paintLaidOutEntry(const LaidOutEntry& laidOut, const widgetext::WidgetEntryDrawing& drawing,
                         widgetmodel::WidgetFamily family, const HostEnvironment& env, qreal ratio)
{
    return renderCanvas(widgetviews::widgetFamilySize(family), ratio, [&](QPainter& painter, const QRectF&) {
        paintLaidOut(painter, {0, 0}, laidOut.background, laidOut.content, drawing, family, env);
    });
}

RenderedEntry renderEntry(const widgetext::WidgetEntryDrawing& drawing, widgetmodel::WidgetFamily family,
                          const HostEnvironment& env, qreal ratio)
{
    LaidOutEntry laidOut = layOutEntry(drawing, family, env);
    RenderedEntry out;
    out.image = paintLaidOutEntry(laidOut, drawing, family, env, ratio);
    out.tree = std::move(laidOut.tree);
    return out;
}

void paintOnPooledThread(const std::function<void()>& paint)
{
    QThreadPool* pool = QThreadPool::globalInstance();
    // A pooled thread that queued the work and waited would hold one thread while needing another;
    // with all of them waiting, none would finish.
    if (pool->contains(QThread::currentThread())) return paint();
    QSemaphore done;
    // The lambda refers to locals of this call, which live long enough because acquire blocks
    // until the release. For the same reason `paint` must not wait for the calling thread.
    pool->start([&] {
        paint();
        done.release();
    });
    done.acquire();
}

QByteArray encodePng(const QImage& picture)
{
    // RGBA with straight alpha, eight bits a channel, every row unfiltered: a render is mostly flat colour, which the
    // fastest compression level already packs well, and a filter would only cost time.
    // Converted a band of rows at a time, straight into the scanlines: a converted copy of the whole picture would be
    // as large as it, each page of it a fault of its own, where a band's buffer is reused from the heap. A band has no
    // colour table, so an indexed picture is converted whole first.
    const QImage source = picture.colorCount() > 0 ? picture.convertToFormat(QImage::Format_RGBA8888) : picture;
    // Catches a null picture and a failed conversion alike. From here width and height are at
    // least 1, so the division by rowBytes is sound.
    if (source.isNull()) return {};
    const int width = source.width();
    const int height = source.height();
    const std::size_t rowBytes = std::size_t(width) * 4;
    // At 340 pixels a row takes 1360 bytes and a band holds 48 rows. Above 16384 pixels the
    // division gives 0, and without the max the loop would never advance.
    const int bandRows = std::max(1, int(std::size_t(64 * 1024) / rowBytes));
    // One extra byte per row holds the filter type: 340×340 pixels need 340 × 1361 = 462740 bytes.
    // They may start uninitialized since the loop writes each one.
    QByteArray scanlines((qsizetype((rowBytes + 1) * std::size_t(height))), Qt::Uninitialized);
    char* at = scanlines.data();
    for (int top = 0; top < height; top += bandRows) {
        const int rowsInBand = std::min(bandRows, height - top);
        // The inner QImage borrows the source's pixels from row `top` on, with the source's
        // stride, so only the band's rows are converted.
        const QImage band = QImage(source.constScanLine(top), width, rowsInBand, source.bytesPerLine(), source.format())
                                .convertToFormat(QImage::Format_RGBA8888);
        if (band.isNull()) return {};
        for (int y = 0; y < rowsInBand; ++y) {
            *at++ = '\0'; // filter type: none
            // Copied row by row because the stride may exceed rowBytes, and padding must not reach
            // the file.
            std::memcpy(at, band.constScanLine(y), rowBytes);
            at += rowBytes;
        }
    }
    std::unique_ptr<libdeflate_compressor, decltype(&libdeflate_free_compressor)> compressor(
        libdeflate_alloc_compressor(1), &libdeflate_free_compressor);
    if (!compressor) return {};
    // The bound is the worst case for this input, so the buffer is large enough; truncate then
    // cuts it to the real length.
    QByteArray compressed(qsizetype(libdeflate_zlib_compress_bound(compressor.get(), std::size_t(scanlines.size()))),
                          Qt::Uninitialized);
    const std::size_t packed =
        libdeflate_zlib_compress(compressor.get(), scanlines.constData(), std::size_t(scanlines.size()),
                                 compressed.data(), std::size_t(compressed.size()));
    if (packed == 0) return {};
    compressed.truncate(qsizetype(packed));

    QByteArray out;
    out.reserve(compressed.size() + 64);
    out.append("\x89PNG\r\n\x1a\n", 8);
    // PNG stores integers with the high byte first, whatever the machine's order: 340 becomes 00
    // 00 01 54.
    auto bigEndian = [](QByteArray& to, quint32 value) {
        const char bytes[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
        to.append(bytes, 4);
    };
    // The length counts the data alone, while the checksum covers type and data but not the
    // length, hence typeAt is taken after the length is written.
    auto chunk = [&](const char(&type)[5], const QByteArray& data) {
        bigEndian(out, quint32(data.size()));
        const qsizetype typeAt = out.size();
        out.append(type, 4);
        out.append(data);
        bigEndian(out, libdeflate_crc32(0, out.constData() + typeAt, std::size_t(out.size() - typeAt)));
    };
    QByteArray header;
    bigEndian(header, quint32(width));
    bigEndian(header, quint32(height));
    // The explicit count is needed: read as a C string, the literal would end after two bytes, at
    // its first zero.
    header.append("\x08\x06\x00\x00\x00", 5); // 8 bits, RGBA, deflate, adaptive filtering, not interlaced
    chunk("IHDR", header);
    // The density chunk has to precede IDAT, and is left out unless both directions are known.
    if (source.dotsPerMeterX() > 0 && source.dotsPerMeterY() > 0) {
        QByteArray density;
        bigEndian(density, quint32(source.dotsPerMeterX()));
        bigEndian(density, quint32(source.dotsPerMeterY()));
        density.append('\x01'); // per metre
        chunk("pHYs", density);
    }
    chunk("IDAT", compressed);
    chunk("IEND", {});
    return out;
}

// Lays the content out afresh, so the answer belongs to the drawing passed in. With 16-point
// margins a click at (50, 40) tests (34, 24) in the content. The refresh button needs no case of
// its own, as its link comes back like any node's.
QString clickTarget(const widgetext::WidgetEntryDrawing& drawing, widgetmodel::WidgetFamily family, QPointF point)
{
    const QSizeF size = widgetviews::widgetFamilySize(family);
    const Placed content = layout(drawing.content, size.shrunkBy(kMargins));
    const QString link =
        linkAt(content, point - QPointF(widgetviews::kWidgetContentMargin, widgetviews::kWidgetContentMargin));
    return link.isEmpty() ? drawing.tapURL.toString() : link;
}

} // namespace widgethost
