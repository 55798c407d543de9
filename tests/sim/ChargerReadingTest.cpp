// The charger check's reader over the simulated Mac: each charger scenario and command reads as the line the
// charger-check service logs.

#include "platform/sim/SimRegistry.h"
#include "platform/sim/SimSystemInfo.h"
#include "power/ChargerCheckReader.h"
#include "sim/InProcessChannel.h"
#include "sim/Machine.h"
#include "sim/MachineService.h"
#include "sim/daemon/SimCommand.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

using namespace power;

namespace {

// One row of the table. A row with no commands reads the scenario as loaded; otherwise the
// commands change the simulated machine first, so several rows can share a scenario and differ in
// one step.
struct ReadingCase {
    const char* scenario;
    std::vector<std::vector<const char*>> commands; // run in order after loading
    const char* summary;                            // nullptr: no reading
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ReadingCase; without it a failing row is printed as raw bytes. Rows with the same scenario and
// command count print alike, and the index in the test name tells them apart.
void PrintTo(const ReadingCase& c, std::ostream* os)
{
    *os << c.scenario << " + " << c.commands.size() << " commands";
}

class ChargerReading : public ::testing::TestWithParam<ReadingCase> {};

TEST_P(ChargerReading, ReadsAsTheServiceLogsIt)
{
    auto loaded = sim::loadScenario(QString::fromLatin1(GetParam().scenario));
    ASSERT_TRUE(loaded) << qPrintable(loaded.error());
    // The machine is moved out of loaded and into the channel, so nothing below may read loaded
    // again.
    sim::InProcessChannel channel(std::move(loaded).value());
    for (const auto& words : GetParam().commands) {
        QStringList line;
        for (const char* w : words)
            line << QString::fromUtf8(w);
        // The words go through the command line's own parser, so a row is written as it would be
        // typed and a misspelt command stops the test here instead of changing nothing.
        const auto command = sim::parseSimCommand(line);
        ASSERT_TRUE(command) << qPrintable(command.error());
        const auto reply = channel.call(command.value().op, command.value().arguments);
        // A refused command ends the test, so the reader is not judged on a machine that is half
        // set up.
        ASSERT_TRUE(reply) << qPrintable(reply.error());
    }
    // Both views use the one channel and so see the machine as the commands left it. They are
    // declared after it and are therefore destroyed before it.
    platform::SimRegistry registry(channel);
    platform::SimSystemInfo system(channel);

    // The Mac's own limit is worked out apart from the charger and passed in; it becomes the mac=
    // part. Setting the model to MacBookAir10,1 turns 140W into 30W, and laptop-intel gives "?".
    const auto snapshot = ChargerCheckReader::read(registry, ChargerCheckReader::macMaxWatts(system));
    if (!GetParam().summary) {
        EXPECT_FALSE(snapshot);
        return;
    }
    // The next line dereferences the snapshot, so an empty one has to end the test here.
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->summary(), QString::fromUtf8(GetParam().summary));
}

// Rows that differ in little pin one rule each. The marked 50 V cable shows its marking when no
// port is named, but with --port 2 the reading falls back to what the charger's offer implies. For
// the plain cable, menuMax=94W is the 4.7 A offer at 20 V, more than a 3 A cable would carry. A
// new row in the middle renumbers the tests after it.
INSTANTIATE_TEST_SUITE_P(
    Scenarios, ChargerReading,
    ::testing::Values(
        ReadingCase{"laptop-usbc-marked-cable",
                    {},
                    "connector=usbC charger menuMax=94W negotiated=96W nameplate=96W only5V=false vid=1452 pid=4418 "
                    "name=96W USB-C Power Adapter | cable marked 5.0A/20.0V active=false speed=0 vid=1452 pid=4419 "
                    "| mac=96W"},
        ReadingCase{"laptop-magsafe",
                    {},
                    "connector=magSafe charger menuMax=0W negotiated=140W nameplate=- only5V=false vid=-1 pid=-1 "
                    "name=- | cable magsafe | mac=140W"},
        ReadingCase{"laptop-3a-cable",
                    {},
                    "connector=usbC charger menuMax=60W negotiated=60W nameplate=- only5V=false vid=-1 pid=-1 "
                    "name=- | cable 3A (charger capped) | mac=96W"},
        ReadingCase{"laptop-small-charger-draining",
                    {},
                    "connector=usbC charger menuMax=30W negotiated=30W nameplate=30W only5V=false vid=-1 pid=-1 "
                    "name=30W USB-C Power Adapter | cable not limiting (no chip seen) | mac=96W"},
        // The marked cable gone, the charger's 4.7 A offer tells of a 5 A cable.
        ReadingCase{"laptop-usbc-marked-cable",
                    {{"cable", "plain"}},
                    "connector=usbC charger menuMax=94W negotiated=96W nameplate=96W only5V=false vid=1452 pid=4418 "
                    "name=96W USB-C Power Adapter | cable 5A (inferred from charger offer) | mac=96W"},
        ReadingCase{"laptop-usbc-marked-cable", {{"unplug"}}, nullptr},
        ReadingCase{"laptop-magsafe",
                    {{"charger", "only5v"}, {"set", "system.model", "MacBookAir10,1"}},
                    "connector=usbC charger menuMax=15W negotiated=15W nameplate=- only5V=true vid=-1 pid=-1 name=- "
                    "| cable not limiting (no chip seen) | mac=30W"},
        ReadingCase{"laptop-apple-silicon-charging",
                    {{"charger", "usbc", "96", "--partners", "2"}},
                    "connector=usbC charger menuMax=96W negotiated=96W nameplate=96W only5V=false vid=-1 pid=-1 "
                    "name=96W USB-C Power Adapter | cable unknown | mac=96W"},
        ReadingCase{"laptop-apple-silicon-charging",
                    {{"charger", "magsafe", "140", "--partner"}},
                    "connector=magSafe charger menuMax=0W negotiated=140W nameplate=- only5V=false vid=-1 pid=-1 "
                    "name=- | cable magsafe | mac=96W"},
        ReadingCase{"laptop-apple-silicon-charging",
                    {{"cable", "marked", "--amps", "5", "--volts", "50", "--active", "--speed", "3", "--port", "2"}},
                    "connector=usbC charger menuMax=96W negotiated=96W nameplate=96W only5V=false vid=-1 pid=-1 "
                    "name=96W USB-C Power Adapter | cable 5A (inferred from charger offer) | mac=96W"},
        ReadingCase{"laptop-apple-silicon-charging",
                    {{"cable", "marked", "--amps", "5", "--volts", "50", "--active", "--speed", "3"}},
                    "connector=usbC charger menuMax=96W negotiated=96W nameplate=96W only5V=false vid=-1 pid=-1 "
                    "name=96W USB-C Power Adapter | cable marked 5.0A/50.0V active=true speed=3 vid=-1 pid=-1 | "
                    "mac=96W"},
        ReadingCase{"laptop-intel",
                    {},
                    "connector=usbC charger menuMax=96W negotiated=96W nameplate=96W only5V=false vid=-1 pid=-1 "
                    "name=96W USB-C Power Adapter | cable 5A (inferred from charger offer) | mac=?"}));

} // namespace
