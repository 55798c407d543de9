#pragma once

#include "platform/Setting.h"
#include "platform/UserDefaults.h"
#include "support/FileBytes.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>

namespace testing_support {

// Stages fixture as the domain's file at path, reads declaration's value from it, removes the key and writes the value
// read back: the file's bytes afterwards, which equal fixture when the declaration keeps the stored form. Empty when
// the fixture's value did not read.
template <typename T>
QByteArray rewrittenThrough(const platform::SettingKey<T>& declaration, const QString& path, const QByteArray& fixture)
{
    writeBytes(path, fixture);
    platform::UserDefaults defaults(QStringLiteral("io.tarnwick.ambrel"), path);
    const std::optional<T> value = declaration.storedIn(defaults);
    if (!value) return {};
    declaration.removeFrom(defaults);
    declaration.writeTo(defaults, *value);
    return readBytes(path);
}

} // namespace testing_support
