#include "foundation/OutsideEndpoint.h"

#include <QtNetwork/QHostAddress>

namespace foundation {

std::optional<QUrl> outsideEndpointURL(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty()) return std::nullopt;
    if (!url.userInfo().isEmpty() || url.hasFragment()) return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https")) return url;
    if (scheme != QLatin1String("http")) return std::nullopt;
    const QHostAddress host(url.host());
    if (!host.isNull() && host.isLoopback()) return url;
    if (url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return url;
    return std::nullopt;
}

} // namespace foundation
