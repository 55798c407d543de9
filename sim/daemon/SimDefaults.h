#pragma once

#include "platform/Paths.h"
#include "platform/Result.h"
#include "platform/Value.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

namespace sim {

// One run of the simulated Mac's `defaults` tool. It works on the defaults files of
// AMBREL_HOME in the calling process (no simulator needs to be serving), through
// platform::UserDefaults, so a write is atomic and keeps its type.
struct DefaultsCommand {
    enum class Verb { read, write, remove };

    Verb verb = Verb::read;
    // A domain name ("io.tarnwick.ambrel", the app group's, any suite), never a path.
    QString domain;
    // Empty only for reading the whole domain.
    QString key;
    // What write stores: -bool, -int, -float or -string (the default) VALUE.
    platform::Value value;

    bool operator==(const DefaultsCommand&) const = default;
};

// The words after "defaults": read DOMAIN [KEY] | write DOMAIN KEY [-bool|-int|-float|-string] VALUE |
// delete DOMAIN KEY. -bool takes YES, NO, TRUE, FALSE (any case), 1 or 0; -int a whole number;
// -float a finite number.
platform::Result<DefaultsCommand, QString> parseDefaultsCommand(const QStringList& arguments);

// Carries the command out on the domain files under paths, resolved as platform::Platform resolves them.
// Success: what to print (read: a Boolean as 1 or 0, text as it is, numbers, data as hex, dates as ISO
// text, arrays, dictionaries and the whole domain as JSON; nothing for write and delete). Failure: why
// nothing was read or changed. notes receives what the defaults store reports on the way (a corrupt file
// moved aside).
platform::Result<QString, QString> runDefaultsCommand(const DefaultsCommand& command, const platform::Paths& paths,
                                                      const std::function<void(const QString&)>& notes = {});

} // namespace sim
