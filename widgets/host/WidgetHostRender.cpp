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

#include <csetjmp>

#include <png.h>

using namespace widgetviews;
using namespace kit;

namespace widgethost {

namespace {

constexpr QMarginsF kMargins(widgetviews::kWidgetContentMargin, widgetviews::kWidgetContentMargin,
                             widgetviews::kWidgetContentMargin, widgetviews::kWidgetContentMargin);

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

void paintLaidOut(QPainter& painter, QPointF origin, const Placed& background, const Placed& content,
                  const widgetext::WidgetEntryDrawing& drawing, widgetmodel::WidgetFamily family,
                  const HostEnvironment& env)
{
    const QRectF frame(origin, widgetviews::widgetFamilySize(family));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipPath(continuousRoundedRect(frame, widgetviews::kWidgetCornerRadius));
    painter.translate(origin);
    if (env.showsBackground) paint(painter, background);
    painter.translate(widgetviews::kWidgetContentMargin, widgetviews::kWidgetContentMargin);
    paint(painter, content, paintOptions(env, drawing));
    painter.restore();
}

} // namespace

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
    const Placed content = layout(drawing.content, size.shrunkBy(kMargins));
    paintLaidOut(painter, origin, background, content, drawing, family, env);
}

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
    if (const Placed* button = findLink(out.content, QString::fromLatin1(widgetext::kRefreshIntentLink)))
        out.tree[QStringLiteral("buttonRect")] =
            rectArray(button->rect.translated(widgetviews::kWidgetContentMargin, widgetviews::kWidgetContentMargin));
    out.fingerprint = out.tree;
    out.fingerprint[QStringLiteral("background")] = dump(out.background);
    out.fingerprint[QStringLiteral("environment")] = QJsonDocument::fromJson(serializeEnvironment(env)).object();
    return out;
}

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
    if (pool->contains(QThread::currentThread())) return paint();
    QSemaphore done;
    pool->start([&] {
        paint();
        done.release();
    });
    done.acquire();
}

QByteArray encodePng(const QImage& picture)
{
    // Converted before the jump point, so that an error's long jump passes no destructor.
    const QImage rows = picture.convertToFormat(QImage::Format_RGBA8888);
    QByteArray out;
    if (rows.isNull()) return out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return out;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return {};
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t size) {
            static_cast<QByteArray*>(png_get_io_ptr(p))
                ->append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
        },
        nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(rows.width()), static_cast<png_uint_32>(rows.height()), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (rows.dotsPerMeterX() > 0 && rows.dotsPerMeterY() > 0)
        png_set_pHYs(png, info, static_cast<png_uint_32>(rows.dotsPerMeterX()),
                     static_cast<png_uint_32>(rows.dotsPerMeterY()), PNG_RESOLUTION_METER);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 1);
    png_write_info(png, info);
    for (int y = 0; y < rows.height(); ++y)
        png_write_row(png, rows.constScanLine(y));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

QString clickTarget(const widgetext::WidgetEntryDrawing& drawing, widgetmodel::WidgetFamily family, QPointF point)
{
    const QSizeF size = widgetviews::widgetFamilySize(family);
    const Placed content = layout(drawing.content, size.shrunkBy(kMargins));
    const QString link =
        linkAt(content, point - QPointF(widgetviews::kWidgetContentMargin, widgetviews::kWidgetContentMargin));
    return link.isEmpty() ? drawing.tapURL.toString() : link;
}

} // namespace widgethost
