#pragma once

#include "platform/sim/SimChannel.h"
#include "sim/daemon/SimCommand.h"

#include "CommandWords.h"

#include <QtCore/QJsonObject>

#include <gtest/gtest.h>

#include <initializer_list>

namespace testing_support {

// Parses a command line written as words and sends it over the channel, as `ambrel-sim` would; the reply's object,
// or an empty one after a failed expectation.
inline QJsonObject sendCommand(platform::SimChannel& channel, std::initializer_list<const char*> args)
{
    const auto command = sim::parseSimCommand(words(args));
    EXPECT_TRUE(command.ok());
    if (!command.ok()) return {};
    const auto reply = channel.call(command.value().op, command.value().arguments);
    EXPECT_TRUE(reply) << (reply ? std::string() : reply.error().toStdString());
    return reply ? reply.value().toObject() : QJsonObject();
}

} // namespace testing_support
