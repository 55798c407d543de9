#pragma once

#include "platform/Value.h"

#include <QtCore/QString>

#include <optional>

namespace platform {

// The main bundle's information dictionary ("CFBundleShortVersionString",
// "CFBundleVersion", "CFBundleIdentifier", …) and its location.
class BundleInfo {
public:
    // The values built into this program by CMake.
    static const BundleInfo& main();

    BundleInfo(Value::Dictionary info, QString bundlePath);

    // A missing key gives nullopt; callers decide their fallback text.
    std::optional<Value> infoValue(const QString& key) const;
    // The text of key when present and a string.
    std::optional<QString> infoString(const QString& key) const;
    std::optional<QString> identifier() const { return infoString(QStringLiteral("CFBundleIdentifier")); }
    QString bundlePath() const { return bundlePath_; }

private:
    Value::Dictionary info_;
    QString bundlePath_;
};

} // namespace platform
