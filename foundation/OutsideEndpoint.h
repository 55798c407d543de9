#pragma once

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <optional>

namespace foundation {

// The URL of an outside service taken from a setting, when it may carry what we
// send: an absolute https URL with a host and no user name or password, or plain
// http to this machine's loopback address (local relays and tests). Anything else
// gives nothing, so a changed setting can never send a token in the clear.
std::optional<QUrl> outsideEndpointURL(const QString& text);

// The log line for an outside service's reply cut at maxBytes; service names it ("LogSnag", "Analytics").
QString replyCutLogLine(const QString& service, qsizetype maxBytes);

} // namespace foundation
