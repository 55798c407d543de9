#pragma once

#include "foundation/LogManager.h"
#include "platform/SystemInfo.h"

#include <QtCore/QDateTime>

#include <memory>

namespace testing_support {

// A logger's surroundings for tests: its files under applicationSupport, a fixed Mac and a fixed clock
// (2026-01-05 09:00 UTC), so its lines read the same on every run. Header-only: the test links the logger.
inline foundation::LogManager::Environment testLogEnvironment(const QString& applicationSupport,
                                                              const platform::BundleInfo* bundle = nullptr)
{
    foundation::LogManager::Environment environment;
    environment.applicationSupportFolder = [applicationSupport]() -> std::optional<QString> {
        return applicationSupport;
    };
    environment.bundle = bundle;
    environment.systemInfo = std::make_shared<platform::FixedSystemInfo>();
    environment.clock = [] { return QDateTime(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC); };
    return environment;
}

// The same with no folder: the lines stay in the logger's memory, and nothing reaches standard error.
inline foundation::LogManager::Environment memoryLogEnvironment()
{
    foundation::LogManager::Environment environment;
    environment.applicationSupportFolder = []() -> std::optional<QString> { return std::nullopt; };
    environment.systemInfo = std::make_shared<platform::FixedSystemInfo>();
    environment.clock = [] { return QDateTime(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC); };
    environment.standardError = [](const QString&) {};
    return environment;
}

} // namespace testing_support
