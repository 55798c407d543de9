#include "platform/WidgetCenter.h"

#include "platform/Paths.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonParseError>

namespace platform {

QString widgetHostStateFolder(const Paths& paths)
{
    return paths.applicationSupport() + QStringLiteral("/ambrel-widgethost");
}

QString widgetHostConfigurationsFile(const Paths& paths)
{
    return widgetHostStateFolder(paths) + QStringLiteral("/configurations.json");
}

Result<std::vector<WidgetConfigurationInfo>, QString> toWidgetConfigurations(const QByteArray& json)
{
    using R = Result<std::vector<WidgetConfigurationInfo>, QString>;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        return R::failure(QStringLiteral("The widget configurations are not valid JSON (%1 at %2).")
                              .arg(error.errorString())
                              .arg(error.offset));
    if (!document.isArray()) return R::failure(QStringLiteral("The widget configurations are not a list."));
    std::vector<WidgetConfigurationInfo> list;
    const QJsonArray entries = document.array();
    list.reserve(static_cast<std::size_t>(entries.size()));
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QJsonObject entry = entries.at(i).toObject();
        const QJsonValue kind = entry.value(QLatin1String("kind"));
        const QJsonValue family = entry.value(QLatin1String("family"));
        const QJsonValue values = entry.value(QLatin1String("values"));
        if (!kind.isString() || !family.isString() || !(values.isUndefined() || values.isObject()))
            return R::failure(QStringLiteral("Widget configuration %1 is malformed.").arg(i));
        list.push_back({kind.toString(), family.toString(), values.toObject()});
    }
    return R::success(std::move(list));
}

QByteArray fromWidgetConfigurations(const std::vector<WidgetConfigurationInfo>& configurations)
{
    QJsonArray entries;
    for (const auto& c : configurations)
        entries.append(QJsonObject{
            {QLatin1String("kind"), c.kind}, {QLatin1String("family"), c.family}, {QLatin1String("values"), c.values}});
    return QJsonDocument(entries).toJson(QJsonDocument::Compact);
}

} // namespace platform
