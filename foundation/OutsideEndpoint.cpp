#include "foundation/OutsideEndpoint.h"

namespace foundation {

namespace {

// Whether text is an IPv4 address in QUrl's dotted decimal (no leading zeros: a host QUrl did not read as an address
// keeps its own spelling) whose first byte is 127 (127.0.0.0/8).
bool isLoopbackIPv4(QStringView text)
{
    const QList<QStringView> parts = text.split(u'.');
    if (parts.size() != 4) return false;
    for (QStringView part : parts) {
        bool ok = false;
        const uint value = part.toUInt(&ok);
        if (!ok || value > 255 || (part.size() > 1 && part.front() == u'0') || !part.front().isDigit()) return false;
    }
    return parts.front() == u"127";
}

// Whether host, as QUrl gives it, is a loopback address: QUrl writes every IPv4 form as dotted decimal and IPv6 in
// lower case, compressed, with an IPv4-mapped tail in dotted decimal, so ::1 and 127.0.0.0/8 (plain or mapped into
// IPv6) have one spelling each. A scope after "%" names the interface, not the address.
bool isLoopbackHost(QStringView host)
{
    if (!host.contains(u':')) return isLoopbackIPv4(host);
    if (const qsizetype scope = host.indexOf(u'%'); scope >= 0) host = host.left(scope);
    if (host == u"::1") return true;
    return host.startsWith(u"::ffff:") && isLoopbackIPv4(host.sliced(7));
}

} // namespace

std::optional<QUrl> outsideEndpointURL(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty()) return std::nullopt;
    if (!url.userInfo().isEmpty() || url.hasFragment()) return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https")) return url;
    if (scheme != QLatin1String("http")) return std::nullopt;
    if (isLoopbackHost(url.host())) return url;
    if (url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return url;
    return std::nullopt;
}

QString replyCutLogLine(const QString& service, qsizetype maxBytes)
{
    return QStringLiteral("⚠️ ") + service + QStringLiteral(" reply is longer than ") + QString::number(maxBytes) +
           QStringLiteral(" bytes; the rest was not read");
}

} // namespace foundation
