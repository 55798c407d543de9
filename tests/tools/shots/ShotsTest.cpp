#include "tools/shots/ChargerShots.h"
#include "tools/shots/ChargingPageShots.h"
#include "tools/shots/PowerFlowShots.h"
#include "tools/shots/SymbolSheetShots.h"

#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

namespace {

TEST(ChargerShots, WritesTheChainAndHistoryImages)
{
    const auto written = renderChargerShots(QStringLiteral(AMBREL_TEST_OUTPUT_DIR));
    ASSERT_TRUE(written) << written.error().toStdString();
    EXPECT_EQ(written.value().size(), 4);
    for (const QString& path : written.value())
        EXPECT_GT(QFileInfo(path).size(), 1000) << path.toStdString();
}

TEST(PowerFlowShots, WritesEveryCardInBothAppearances)
{
    const QString dir = QStringLiteral(AMBREL_TEST_OUTPUT_DIR);
    const auto written = renderPowerFlowShots(dir);
    ASSERT_TRUE(written) << written.error().toStdString();
    QStringList names;
    for (const QString& path : written.value()) {
        EXPECT_GT(QFileInfo(path).size(), 0) << path.toStdString();
        names << QFileInfo(path).fileName();
    }
    EXPECT_EQ(
        names,
        (QStringList{QStringLiteral("power-flow-charging-light.png"), QStringLiteral("power-flow-charging-dark.png"),
                     QStringLiteral("power-flow-battery-light.png"), QStringLiteral("power-flow-battery-dark.png"),
                     QStringLiteral("power-flow-placeholder-light.png"),
                     QStringLiteral("power-flow-placeholder-dark.png")}));
}

TEST(ChargingPageShots, WritesEveryStateInBothAppearances)
{
    const auto written = renderChargingPageShots(QStringLiteral(AMBREL_TEST_OUTPUT_DIR));
    ASSERT_TRUE(written) << written.error().toStdString();
    QStringList names;
    for (const QString& path : written.value()) {
        EXPECT_GT(QFileInfo(path).size(), 0) << path.toStdString();
        names << QFileInfo(path).fileName();
    }
    QStringList expected;
    for (const char* state : {"off", "active", "banner", "native"})
        for (const char* scheme : {"light", "dark"})
            expected << QStringLiteral("settings-charging-%1-%2.png").arg(QLatin1String(state), QLatin1String(scheme));
    EXPECT_EQ(names, expected);
}

TEST(SymbolSheetShots, WritesOneSheetOfEverySymbol)
{
    const auto written = renderSymbolSheet(QStringLiteral(AMBREL_TEST_OUTPUT_DIR));
    ASSERT_TRUE(written) << written.error().toStdString();
    ASSERT_EQ(written.value().size(), 1);
    EXPECT_EQ(QFileInfo(written.value().front()).fileName(), QStringLiteral("symbols.png"));
    EXPECT_GT(QFileInfo(written.value().front()).size(), 10000);
}

} // namespace
