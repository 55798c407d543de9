/*
 * Checks how the simulator's command line is turned into commands and how replies are turned back
 * into text, without a running simulator. Words go through the parser, which yields either a
 * request with an operation and JSON arguments, a local kind such as serve, watch or help, or an
 * error. The formatter then takes the parsed command together with a reply, because the output
 * depends on both.
 */
#include "sim/daemon/SimCommand.h"

#include <QtCore/QJsonDocument>

#include "CommandWords.h"

#include <gtest/gtest.h>

using sim::SimCommand;

namespace {

using testing_support::words;

// QJsonObject keeps its keys sorted, so the text is the same on each run. Expected strings must
// list keys alphabetically, as in hex before key.
QByteArray compact(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

TEST(SimCommandTest, ControlCommandsBecomeTheirRequests)
{
    struct Case {
        // The words live as long as the array of cases, since initialising the member in place
        // extends their lifetime. A Case copied out of the array would not keep them alive.
        std::initializer_list<const char*> args;
        const char* op;
        const char* arguments;
    };
    // Several rows show input being normalised. A 0x prefix is dropped and FF becomes ff, so a
    // write has a single spelling. The word auto becomes null, which tells it apart from a current
    // of 0. A value for set is read as JSON when it parses, so false is a boolean and a quoted
    // word loses its quotes; 96W USB-C Power Adapter is not valid JSON and is taken as plain text.
    const Case cases[] = {
        {{"status"}, "status", "{}"},
        {{"plug"}, "plug", "{}"},
        {{"plug", "96"}, "plug", R"({"watts":96})"},
        {{"unplug"}, "unplug", "{}"},
        {{"level", "15"}, "level", R"({"percent":15})"},
        {{"current", "-1500"}, "current", R"({"milliamps":-1500})"},
        {{"current", "auto"}, "current", R"({"milliamps":null})"},
        {{"temperature", "35.5"}, "temperature", R"({"celsius":35.5})"},
        {{"speed", "60"}, "speed", R"({"factor":60})"},
        {{"step", "3600"}, "step", R"({"seconds":3600})"},
        {{"sleep", "28800"}, "sleep", R"({"seconds":28800})"},
        {{"screens", "sleep"}, "screens.sleep", "{}"},
        {{"screens", "wake"}, "screens.wake", "{}"},
        {{"reboot"}, "reboot", "{}"},
        {{"smc", "fail-once", "CHTE"}, "smc.failOnce", R"({"key":"CHTE"})"},
        {{"lpm", "on"}, "lpm", R"({"on":true})"},
        {{"lpm", "off"}, "lpm", R"({"on":false})"},
        {{"smc", "read", "BCLM"}, "smc.read", R"({"key":"BCLM"})"},
        {{"smc", "write", "CHTE", "0x01000000"}, "smc.write", R"({"hex":"01000000","key":"CHTE"})"},
        {{"smc", "write", "CH0B", "FF"}, "smc.write", R"({"hex":"ff","key":"CH0B"})"},
        {{"registry", "dump"}, "registry.dump", "{}"},
        {{"set", "adapter.name", "\"USB-C\""}, "set", R"({"path":"adapter.name","value":"USB-C"})"},
        {{"set", "battery.present", "false"}, "set", R"({"path":"battery.present","value":false})"},
        {{"set", "smc.missingKeys", "[\"CHTE\"]"}, "set", R"({"path":"smc.missingKeys","value":["CHTE"]})"},
        {{"set", "adapter.name", "96W USB-C Power Adapter"},
         "set",
         R"({"path":"adapter.name","value":"96W USB-C Power Adapter"})"},
        {{"shutdown"}, "shutdown", "{}"},
        {{"notifications"}, "notifications.list", "{}"},
        {{"helper", "approve"}, "daemon.approve", "{}"},
        {{"helper", "deny"}, "daemon.deny", "{}"},
        {{"helper", "status"}, "daemon.info", "{}"},
        {{"helper", "unregister"}, "daemon.unregister", "{}"},
        {{"pmset", "-a", "lowpowermode", "1"}, "pmset.lowPowerMode", R"({"on":true})"},
        {{"pmset", "-a", "lowpowermode", "0"}, "pmset.lowPowerMode", R"({"on":false})"},
    };
    for (const Case& c : cases) {
        const QStringList args = words(c.args);
        // Names the failing row by its command line, as the cases carry no label of their own.
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        const auto command = sim::parseSimCommand(args);
        ASSERT_TRUE(command) << command.error().toStdString();
        EXPECT_EQ(command.value().kind, SimCommand::Kind::request);
        EXPECT_EQ(command.value().op, QString::fromLatin1(c.op));
        // Comparing the whole text catches an extra or missing argument as well as a wrong one,
        // and tells the number 15 from the string "15".
        EXPECT_EQ(compact(command.value().arguments), QByteArray(c.arguments));
    }
}

TEST(SimCommandTest, MalformedArgumentsAreRefusedBeforeAnythingIsSent)
{
    // The rows probe the edges of each rule. Words such as nan and inf are accepted by common
    // number parsers, so they need refusing on purpose. An SMC key has exactly four characters,
    // which rules out BCL and BCLMX, and hex needs whole bytes, which rules out the three digits
    // of 123. A surplus word is an error too, so a mistyped command is not half obeyed. For serve,
    // a speed of 0, an idle exit of -1 and a clock lead of 0 are out of range.
    const std::initializer_list<const char*> cases[] = {
        {},
        {"frobnicate"},
        {"plug", "lots"},
        {"level"},
        {"level", "15", "16"},
        {"current", "1.5"},
        {"step", "nan"},
        {"speed", "inf"},
        {"lpm", "maybe"},
        {"smc", "read", "BCL"},
        {"smc", "read", "BCLMX"},
        {"smc", "write", "CHTE", "123"},
        {"smc", "write", "CHTE", "zz"},
        {"smc", "write", "CHTE"},
        {"smc", "delete", "CHTE"},
        {"smc", "fail-once", "CHT"},
        {"smc", "fail-once"},
        {"sleep"},
        {"sleep", "night"},
        {"screens"},
        {"screens", "off"},
        {"screens", "sleep", "now"},
        {"reboot", "now"},
        {"registry"},
        {"set", "adapter.name"},
        {"status", "now"},
        {"serve", "--speed", "0"},
        {"serve", "--speed"},
        {"serve", "--idle-exit", "-1"},
        {"serve", "--clock-lead", "0"},
        {"serve", "--port", "80"},
        {"helper"},
        {"helper", "enable"},
        {"helper", "approve", "now"},
        {"pmset", "-a", "lowpowermode", "on"},
        {"pmset", "-b", "lowpowermode", "1"},
        {"pmset", "-a", "sleep", "1"},
    };
    for (const auto& c : cases) {
        const QStringList args = words(c);
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        const auto command = sim::parseSimCommand(args);
        ASSERT_FALSE(command);
        // A refusal has to carry a reason, since that text is what the user can be shown.
        EXPECT_FALSE(command.error().isEmpty());
    }
}

TEST(SimCommandTest, ServeTakesScenarioSpeedIdleExitAndClockLead)
{
    const auto plain = sim::parseSimCommand(words({"serve"}));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain.value().kind, SimCommand::Kind::serve);
    // Leaving out the scenario still gives a usable one, while the three settings below stay empty
    // so that the caller can tell not given from a number.
    EXPECT_FALSE(plain.value().scenario.isEmpty());
    EXPECT_FALSE(plain.value().speed);
    EXPECT_FALSE(plain.value().idleExitSeconds);
    EXPECT_FALSE(plain.value().clockLeadSeconds);

    const auto full = sim::parseSimCommand(
        words({"serve", "--scenario", "/tmp/desk.json", "--speed", "60", "--idle-exit", "5", "--clock-lead", "2.5"}));
    ASSERT_TRUE(full);
    EXPECT_EQ(full.value().scenario, QStringLiteral("/tmp/desk.json"));
    // An optional compared with a number is equal only when it is set, so this checks presence and
    // value together.
    EXPECT_EQ(full.value().speed, 60.0);
    EXPECT_EQ(full.value().idleExitSeconds, 5.0);
    EXPECT_EQ(full.value().clockLeadSeconds, 2.5);

    EXPECT_EQ(sim::parseSimCommand(words({"watch"})).value().kind, SimCommand::Kind::watch);
    // Asking for help is a command kind of its own and not a parse error.
    EXPECT_EQ(sim::parseSimCommand(words({"--help"})).value().kind, SimCommand::Kind::help);
}

TEST(SimCommandTest, HelpListsEveryCommand)
{
    // Looks for fragments only, so the layout and descriptions may change freely as long as
    // spellings such as lpm on|off stay intact.
    const QString usage = sim::simUsage();
    for (const char* command : {"serve",
                                "--scenario",
                                "--speed",
                                "--idle-exit",
                                "--clock-lead",
                                "status",
                                "smc read",
                                "smc write",
                                "registry dump",
                                "plug",
                                "unplug",
                                "level",
                                "current",
                                "temperature",
                                "speed",
                                "step",
                                "lpm on|off",
                                "screens sleep|wake",
                                "set PATH VALUE",
                                "watch",
                                "shutdown",
                                "helper approve",
                                "helper deny",
                                "helper status",
                                "helper unregister",
                                "pmset -a lowpowermode"}) {
        EXPECT_TRUE(usage.contains(QString::fromLatin1(command))) << command;
    }
}

TEST(SimCommandTest, RepliesPrintAsTablesOrJsonAndAcknowledgementsAsNothing)
{
    const SimCommand read = sim::parseSimCommand(words({"smc", "read", "BCLM"})).value();
    // The object itself iterates in alphabetical order, hex first. The table expected below starts
    // with key and type, so the formatter has to apply an order of its own.
    const QJsonObject key{{"key", "BCLM"}, {"type", "ui8 "}, {"size", 1},
                          {"hex", "50"},   {"value", 80},    {"writable", true}};
    // Values start in column 11: the longest name, writable, has eight letters and two spaces
    // follow it. The blank that ends the four-character type is kept.
    EXPECT_EQ(sim::formatSimReply(read, key).toStdString(), "key       BCLM\n"
                                                            "type      ui8 \n"
                                                            "size      1\n"
                                                            "hex       50\n"
                                                            "value     80\n"
                                                            "writable  true\n");

    const SimCommand unplug = sim::parseSimCommand(words({"unplug"})).value();
    // A reply of true or null only acknowledges the command, so nothing is printed and scripts see
    // empty output.
    EXPECT_TRUE(sim::formatSimReply(unplug, true).isEmpty());
    EXPECT_TRUE(sim::formatSimReply(unplug, QJsonValue()).isEmpty());
    // The same command prints indented JSON once the reply carries data, so silence depends on the
    // reply and not on the command alone.
    EXPECT_EQ(sim::formatSimReply(unplug, QJsonObject{{"percent", 15}}).toStdString(), "{\n    \"percent\": 15\n}\n");
    // A bare number is no acknowledgement either; it is printed with a newline.
    EXPECT_EQ(sim::formatSimReply(unplug, 42).toStdString(), "42\n");
}

} // namespace
