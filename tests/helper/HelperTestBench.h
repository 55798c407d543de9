#pragma once

#include "helper/ChargeKeyOperations.h"
#include "helper/SmcAccess.h"

#include "fakes/FakeRegistry.h"
#include "fakes/FakeSmcUserClient.h"

#include <QtCore/QByteArray>
#include <QtCore/QStringList>

#include <ostream>

namespace platform {
// Readable failures for replies.
inline void PrintTo(const Value& value, std::ostream* out)
{
    *out << value.debugString().toStdString();
}
} // namespace platform

// An "AppleSMC" service over a fake key table, with the helper's layer and operations on top.
struct SmcBench {
    FakeRegistry registry;
    FakeSmcUserClient client;
    platform::RegistryEntryId service = registry.add(QStringLiteral("AppleSMC"));
    helper::SmcAccess smc{registry, client};
    QStringList log;
    helper::ChargeKeyOperations operations{smc, [this](const QString& line) { log << line; }};

    void key(const QString& name, QByteArray bytes, const QString& type = QStringLiteral("ui8 "))
    {
        client.setKey(name, type, std::move(bytes));
    }
    void key(const QString& name, FakeSmcUserClient::Key entry) { client.setKey(name, std::move(entry)); }
    std::vector<FakeSmcUserClient::Write> writes() const { return client.writes(); }
    // Every request leaves the connection closed.
    bool closed() const { return !smc.isOpen() && client.openConnections() == 0; }
};

inline QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (const int v : values)
        out.append(static_cast<char>(v));
    return out;
}

// A key of the fake table; the test sets the fault fields it needs.
inline FakeSmcUserClient::Key keyOf(const QString& type, QByteArray value, std::optional<std::uint32_t> reported = {})
{
    FakeSmcUserClient::Key key;
    key.type = type;
    key.bytes = std::move(value);
    key.reportedSize = reported;
    return key;
}

using W = FakeSmcUserClient::Write;
