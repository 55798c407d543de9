#pragma once

#include "platform/Result.h"

#include <QtCore/QJsonObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <map>

namespace sim {

// "--name value" pairs of a command line from index `from` on; the error when an option is not in `allowed` (with
// the command's usage), is given twice or has no value.
platform::Result<std::map<QString, QString>, QString> commandOptions(const QStringList& args, qsizetype from,
                                                                     const QStringList& allowed, const QString& usage);
// A whole-number option (decimal or 0x hex) into the request's arguments under `key`; an option not given is left
// out. False, with the error, when it is not a number.
bool putNumberOption(const std::map<QString, QString>& given, const char* option, const char* key,
                     QJsonObject& arguments, QString& error);

} // namespace sim
