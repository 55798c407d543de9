#pragma once

#include "platform/Result.h"
#include "sim/daemon/SimDefaults.h"

#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace sim {

// One invocation of ambrel-sim: serving, or one control command sent to the
// simulator that serves this AMBREL_HOME.
struct SimCommand {
    enum class Kind { help, serve, request, watch, defaults };
    // pmset: nothing on success; the tool's error text on standard error and its exit status otherwise.
    enum class Output { json, smcTable, silent, pmset };

    Kind kind = Kind::help;

    // Request: what is sent, and how its result is shown.
    QString op;
    QJsonObject arguments;
    Output output = Output::json;

    // Serve.
    QString scenario;
    std::optional<double> speed;
    std::optional<double> idleExitSeconds;
    std::optional<double> clockLeadSeconds;

    // Defaults: carried out in this process on AMBREL_HOME's files, with no simulator.
    DefaultsCommand defaults;
};

// A request of op with its arguments, its result shown as output.
SimCommand request(const char* op, QJsonObject arguments = {}, SimCommand::Output output = SimCommand::Output::json);

// The command line after the program name. Checks the shape of every argument
// (numbers, SMC keys, hex bytes); the simulator checks their ranges.
platform::Result<SimCommand, QString> parseSimCommand(const QStringList& arguments);

// The --help text, listing every command.
QString simUsage();

// A request's result as printed: JSON pretty-printed, an SMC value as a table;
// nothing for a bare acknowledgement (true or null).
QString formatSimReply(const SimCommand& command, const QJsonValue& result);

// One event of "watch" as one line: the name and its fields as compact JSON.
QString formatSimEvent(const QString& event, const QJsonObject& fields);

} // namespace sim
