#include "sim/Machine.h"
#include "sim/MachineService.h"
#include "sim/SmcEncoding.h"
#include "sim/SmcLayout.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <utility>
#include <vector>

using sim::FlowState;
using sim::Machine;

namespace {

std::unique_ptr<Machine> load(const char* scenario)
{
    auto loaded = sim::loadScenario(QString::fromLatin1(scenario));
    EXPECT_TRUE(loaded) << (loaded ? "" : loaded.error().toStdString());
    return loaded ? std::move(loaded).value() : std::make_unique<Machine>();
}

// The charge-control keys the Mac lists, in the table's order.
QStringList chargeKeysOf(const Machine& m)
{
    QStringList keys;
    for (const auto& definition : sim::chargeKeyDefinitions())
        if (m.smcKeys().contains(*sim::fourCharCode(QString::fromLatin1(definition.name))))
            keys << QString::fromLatin1(definition.name);
    return keys;
}

std::uint8_t write(Machine& m, const char* key, const char* hex)
{
    return m.smcWrite(*sim::fourCharCode(QString::fromLatin1(key)), QByteArray::fromHex(hex));
}

using Write = std::pair<const char*, const char*>; // key, bytes as hex

struct ProfileCase {
    const char* scenario;
    QStringList chargeKeys;
    // Hold the level where it is with the profile's own keys (each scenario starts charging above these bounds).
    std::vector<Write> hold;
    // Run from the battery with the adapter attached, on a Mac that can.
    std::optional<Write> discharge;
};

void PrintTo(const ProfileCase& c, std::ostream* os)
{
    *os << c.scenario;
}

class MacProfile : public ::testing::TestWithParam<ProfileCase> {};

TEST_P(MacProfile, HasItsKeysAndItsPhysicsObeysThem)
{
    const ProfileCase& c = GetParam();
    auto m = load(c.scenario);
    ASSERT_TRUE(m->batteryReading().charging) << "every profile starts plugged in and charging";
    EXPECT_EQ(chargeKeysOf(*m), c.chargeKeys);

    for (const auto& [key, hex] : c.hold)
        ASSERT_EQ(write(*m, key, hex), sim::kSmcResultSuccess) << key;
    const int level = m->batteryReading().percent;
    m->advance(3600);
    EXPECT_EQ(m->batteryReading().state, FlowState::held);
    EXPECT_EQ(m->batteryReading().currentMa, 0);
    EXPECT_EQ(m->batteryReading().percent, level);

    if (!c.discharge) return;
    ASSERT_EQ(write(*m, c.discharge->first, c.discharge->second), sim::kSmcResultSuccess);
    m->advance(600);
    EXPECT_EQ(m->batteryReading().state, FlowState::forcedDischarge);
    EXPECT_FALSE(m->batteryReading().onAC);
    EXPECT_LT(m->batteryReading().percent, level);
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, MacProfile,
    ::testing::Values(
        ProfileCase{"laptop-apple-silicon-charging",
                    {QStringLiteral("CHTE"), QStringLiteral("CHIE"), QStringLiteral("ACLC")},
                    {{"CHTE", "01000000"}},
                    Write{"CHIE", "08"}},
        ProfileCase{"laptop-older-firmware",
                    {QStringLiteral("CH0B"), QStringLiteral("CH0C"), QStringLiteral("CH0J"), QStringLiteral("CH0I"),
                     QStringLiteral("ACLC")},
                    {{"CH0B", "02"}, {"CH0C", "02"}},
                    Write{"CH0J", "01"}},
        // Band 50…55 below the level of 58: the firmware holds from the moment it is active.
        ProfileCase{"laptop-firmware-managed",
                    {QStringLiteral("bfD0"), QStringLiteral("bfE0"), QStringLiteral("bfF0"), QStringLiteral("ACLC")},
                    {{"bfD0", "37000000"}, {"bfE0", "32000000"}, {"bfF0", "02"}},
                    std::nullopt},
        // BCLM 70 below the level of 71.
        ProfileCase{"laptop-intel", {QStringLiteral("BCLM"), QStringLiteral("ACLC")}, {{"BCLM", "46"}}, std::nullopt}),
    [](const auto& param) {
        std::string name = param.param.scenario;
        for (char& ch : name)
            if (ch == '-') ch = '_';
        return name;
    });

TEST(MacProfile, EveryAppleSiliconLaptopHasInhibitDischargeAndTheLight)
{
    const QStringList expected{QStringLiteral("CHTE"), QStringLiteral("CHIE"), QStringLiteral("ACLC")};
    EXPECT_EQ(chargeKeysOf(Machine()), expected) << "the defaults";
    for (const char* scenario : {"laptop-apple-silicon-battery", "laptop-apple-silicon-charging", "laptop-worn-battery",
                                 "laptop-weak-adapter", "laptop-optimized-hold", "laptop-macos26"}) {
        SCOPED_TRACE(scenario);
        EXPECT_EQ(chargeKeysOf(*load(scenario)), expected);
    }
}

// The keys the developer tools probe for the MagSafe light: each Mac lists those it has, with a size, a type and
// readable bytes; the light's own key is writable on every laptop and absent on the desktop.
TEST(MacProfile, CarriesTheCableLightCandidateKeysItHas)
{
    const QStringList candidates{"ACLC", "ACEN", "ACFP", "ACIN", "ACID", "CHLC", "ACGN", "ACPW"};
    const struct {
        const char* scenario;
        QStringList missing;
    } cases[] = {
        {"laptop-apple-silicon-charging", {}}, {"laptop-magsafe", {}},
        {"laptop-older-firmware", {"ACGN"}},   {"laptop-intel", {"ACFP", "ACGN"}},
        {"desktop-no-battery", candidates},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario);
        const auto m = load(c.scenario);
        for (const QString& name : candidates) {
            SCOPED_TRACE(name.toStdString());
            const std::uint32_t key = *sim::fourCharCode(name);
            const bool expected = !c.missing.contains(name);
            ASSERT_EQ(m->smcKeys().contains(key), expected);
            if (!expected) continue;
            const auto info = m->smcKeys().info(key);
            ASSERT_TRUE(info);
            EXPECT_GT(info->size, 0u);
            QByteArray bytes;
            EXPECT_EQ(m->smcKeys().read(key, &bytes), sim::kSmcResultSuccess);
            EXPECT_EQ(bytes.size(), static_cast<qsizetype>(info->size));
            EXPECT_EQ(m->smcKeys().isWritable(key), name == QLatin1String("ACLC"));
        }
    }
    // The light takes a written value and the Mac reports it.
    const auto m = load("laptop-magsafe");
    ASSERT_EQ(write(*m, "ACLC", "04"), sim::kSmcResultSuccess);
    EXPECT_EQ(m->cableLed(), 4);
    EXPECT_EQ(load("desktop-no-battery")->cableLed(), std::nullopt);
}

} // namespace
