/*
 * Takes one note object through a sequence of battery states and checks the log line it returns
 * for each. The note remembers what it last reported, so the steps share one object and their
 * order matters.
 */
#include "charging/FakeBatteryNote.h"

#include <gtest/gtest.h>

using namespace charging;

namespace {

using Facts = FakeBatteryNote::Facts;

TEST(FakeBatteryNoteTest, OneLinePerFakeStateAndNoneWhileItIsOff)
{
    const Facts fake{true, 85, true, 60, false};
    struct Step {
        const char* name;
        Facts facts;
        std::optional<QString> line;
    };
    // Facts reads: fake on, fake level, fake charging, measured level, measured charging. A change
    // on the measured side alone also earns a new line.
    const Step steps[] = {
        {"off", Facts{false, 85, true, 60, false}, std::nullopt},
        {"switched on", fake,
         QStringLiteral("🧪 ChargingService: fake battery shown (85%, charging); decisions use the measured battery "
                        "(60%)")},
        {"the same state, set again", fake, std::nullopt},
        {"the measured battery charges", Facts{true, 85, true, 60, true},
         QStringLiteral("🧪 ChargingService: fake battery shown (85%, charging); decisions use the measured battery "
                        "(60%, charging)")},
        {"a fake level, not charging", Facts{true, 20, false, 60, true},
         QStringLiteral("🧪 ChargingService: fake battery shown (20%); decisions use the measured battery (60%, "
                        "charging)")},
        {"off again", Facts{}, std::nullopt},
        {"on again with the last state", Facts{true, 20, false, 60, true},
         QStringLiteral("🧪 ChargingService: fake battery shown (20%); decisions use the measured battery (60%, "
                        "charging)")},
    };
    // Switching off clears what the note remembers: the last step repeats the 20% state and is
    // reported again.
    FakeBatteryNote note;
    for (const Step& step : steps)
        EXPECT_EQ(note.lineFor(step.facts), step.line) << step.name;
}

} // namespace
