/*
 * Turns requests about apps, their energy and their bundles into calls on the machine's
 * AppEnergyModel, and the results into JSON replies. The op is compared with the known ones in
 * turn; a branch reads the arguments it needs, returns their error if one was bad, and then calls
 * the model, whose own checks can still refuse. Questions without an answer, such as an unknown
 * bundle, succeed with null. The model keeps an icon as two colours, and the PNG is drawn anew for
 * each request. An op that matches no branch gives an empty result.
 */
#include "sim/AppEnergyRequests.h"

#include "platform/sim/SimProtocol.h"
#include "sim/Machine.h"
#include "sim/RequestArguments.h"

#include <QtCore/QBuffer>
#include <QtGui/QImage>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>

namespace sim {

namespace en = platform::simproto::energy;
namespace ws = platform::simproto;

namespace {

using Reply = platform::Result<QJsonValue, QString>;

// The model reports errors as an optional text, so a filled value is the failure and an empty one
// becomes a reply of true.
Reply done(const std::optional<QString>& error)
{
    return error ? Reply::failure(*error) : Reply::success(true);
}

// An app icon as the simulated Mac draws it: a rounded tile shaded from top to bottom with a ring on it, as base64
// PNG. Shapes only, no text, so it needs no fonts in the daemon.
QByteArray appIconPng(const QString& top, const QString& bottom, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so the area outside the rounded tile must be cleared
    // first.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF tile(size * 0.04, size * 0.04, size * 0.92, size * 0.92);
    QLinearGradient shade(tile.topLeft(), tile.bottomLeft());
    shade.setColorAt(0, QColor(QLatin1Char('#') + top));
    shade.setColorAt(1, QColor(QLatin1Char('#') + bottom));
    painter.setPen(Qt::NoPen);
    painter.setBrush(shade);
    painter.drawRoundedRect(tile, size * 0.2, size * 0.2);
    // The gradient brush is removed for the ring, or the ellipse would be filled with it.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(255, 255, 255, 230), size * 0.08));
    painter.drawEllipse(tile.center(), size * 0.22, size * 0.22);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 230));
    painter.drawEllipse(tile.center() + QPointF(size * 0.22, -size * 0.22), size * 0.07, size * 0.07);
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png.toBase64();
}

} // namespace

std::optional<Reply> handleAppEnergyRequest(Machine& machine, const QString& op, const QJsonObject& arguments)
{
    AppEnergyModel& apps = machine.apps();
    RequestArguments a(arguments);
    if (op == QLatin1String(en::kStatisticsLoad))
        return Reply::success(QJsonObject{{QLatin1String(en::kState), toLoadName(apps.library())}});
    if (op == QLatin1String(en::kTopCoalitions)) {
        // The library state gates this op alone; the lists of apps and processes still answer when
        // the library is missing. The check comes before the arguments are read, so it wins over a
        // bad argument.
        if (apps.library() != platform::SystemStatisticsLoad::loaded)
            return Reply::failure(QStringLiteral("the statistics library is not loaded"));
        const int count = static_cast<int>(a.integer(en::kCount, 0, 1000));
        const double seconds = a.number(en::kSeconds, 0, 86400);
        if (a.failed()) return Reply::failure(a.error());
        const std::optional<platform::Value> tree = apps.topCoalitions(count, seconds);
        // A count or duration of 0 passes the range checks, but topCoalitions() gives nothing for
        // it, so the reply is null and not an error.
        return Reply::success(tree ? tree->toTaggedJson() : QJsonValue(QJsonValue::Null));
    }
    if (op == QLatin1String(en::kAppsList)) return Reply::success(apps.toJson());
    if (op == QLatin1String(en::kProcessesList)) return Reply::success(apps.processesJson());
    if (op == QLatin1String(en::kAppsAdd)) {
        const QString name = a.text(en::kName);
        const QString bundleId = a.text(en::kBundleId);
        const double power = a.has(en::kPower) ? a.number(en::kPower, 0, AppEnergyModel::kMaxPowerWatts) : 1.0;
        if (a.failed()) return Reply::failure(a.error());
        return done(apps.add(name, bundleId, power));
    }
    if (op == QLatin1String(en::kAppsAddProcess)) {
        const QString name = a.text(en::kName);
        const QString path = a.text(en::kPath);
        QStringList argv;
        // Leaving argv out and sending an empty list come to the same: a process whose arguments
        // cannot be read.
        if (a.has(en::kArgv)) {
            const QJsonValue list = a.raw(en::kArgv);
            // The two returns for a bad argv come before failed() is asked, so that error is
            // reported ahead of a bad name or path.
            if (!list.isArray()) return Reply::failure(QStringLiteral("argv must be a list of texts"));
            for (const QJsonValue& v : list.toArray()) {
                if (!v.isString()) return Reply::failure(QStringLiteral("argv must be a list of texts"));
                argv << v.toString();
            }
        }
        if (a.failed()) return Reply::failure(a.error());
        // No share is passed, so the process gets kHelperShare, 0.05 of the app's power.
        return done(apps.addProcess(name, path, argv));
    }
    if (op == QLatin1String(en::kAppsRemove)) {
        const QString name = a.text(en::kName);
        if (a.failed()) return Reply::failure(a.error());
        return done(apps.remove(name));
    }
    if (op == QLatin1String(en::kAppsSetPower)) {
        const QString name = a.text(en::kName);
        const double power = a.number(en::kPower, 0, AppEnergyModel::kMaxPowerWatts);
        if (a.failed()) return Reply::failure(a.error());
        return done(apps.setPower(name, power));
    }
    if (op == QLatin1String(en::kAppsSetDisplayName)) {
        const QString name = a.text(en::kName);
        const QString displayName = a.text(en::kDisplayName);
        if (a.failed()) return Reply::failure(a.error());
        return done(apps.setDisplayName(name, displayName));
    }
    // The workspace's installed bundles are the energy model's apps.
    if (op == QLatin1String(ws::kWorkspaceUrlForApplication)) {
        const QString bundleId = a.text(ws::arg::kBundleIdentifier);
        if (a.failed()) return Reply::failure(a.error());
        // Null stands both for an identifier that no app has and for an app outside any bundle,
        // such as WindowServer.
        const std::optional<QString> path = apps.bundlePath(bundleId);
        return Reply::success(path ? QJsonValue(*path) : QJsonValue(QJsonValue::Null));
    }
    if (op == QLatin1String(ws::kWorkspaceBundleInfo)) {
        const QString path = a.text(ws::arg::kPath);
        if (a.failed()) return Reply::failure(a.error());
        const std::optional<platform::Value::Dictionary> info = apps.infoDictionary(path);
        return Reply::success(info ? platform::Value(*info).toTaggedJson() : QJsonValue(QJsonValue::Null));
    }
    if (op == QLatin1String(ws::kWorkspaceIconForFile)) {
        const QString path = a.text(ws::arg::kPath);
        // The upper bound limits the cost of a request: at 1024 the pixels take 1024 * 1024 * 4
        // bytes, or 4 MiB.
        const int size = static_cast<int>(a.integer(en::kIconSize, 16, 1024));
        if (a.failed()) return Reply::failure(a.error());
        const auto colors = apps.iconColors(path);
        if (!colors) return Reply::success(QJsonValue(QJsonValue::Null));
        return Reply::success(QJsonObject{
            {QLatin1String(en::kIconPng), QString::fromLatin1(appIconPng(colors->first, colors->second, size))}});
    }
    if (op == QLatin1String(en::kAppsSetIcon)) {
        const QString name = a.text(en::kName);
        const QString top = a.text(en::kIconTop);
        const QString bottom = a.text(en::kIconBottom);
        if (a.failed()) return Reply::failure(a.error());
        // The colours are read as plain texts here; setIcon() checks them as hexadecimal before it
        // stores anything, and its error becomes the reply.
        return done(apps.setIcon(name, top, bottom));
    }
    if (op == QLatin1String(en::kAppsLibrary)) {
        const QString name = a.text(en::kState);
        if (a.failed()) return Reply::failure(a.error());
        const auto state = loadFromName(name);
        if (!state)
            return Reply::failure(QStringLiteral("argument \"state\": expected loaded, libraryMissing or "
                                                 "symbolMissing"));
        apps.setLibrary(*state);
        return Reply::success(true);
    }
    return std::nullopt;
}

} // namespace sim
