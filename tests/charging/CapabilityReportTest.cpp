/*
 * Turns hand-written probe reports into CapabilityReport values with parseCapabilityReport and
 * checks what the charging code concludes from them. Each key ends up usable, gated or in neither
 * set. detectCapabilityMode picks the charging mode from that result, while probeSummaryEntries
 * and gatedKeySuffix turn it into text. No state passes between the cases, as each one parses its
 * own report.
 */
#include "charging/CapabilityReport.h"

#include <gtest/gtest.h>

using namespace charging;

namespace {

// Lines as the helper writes them: two spaces after the key, then "ok size=<n> type=<t>  bytes=<hex>".
QString okLine(const char* key, int size = 1)
{
    // arg() binds to the literal before the + does, so the size never lands in the key. The bytes
    // stay 00 for any size; the cases that ask for size 4 still expect a usable key.
    return QString::fromLatin1(key) + QStringLiteral("  ok size=%1 type=ui8   bytes=00").arg(size);
}

TEST(CapabilityReport, ProbeKeysAreTheElevenChargeKeysInSummaryOrder)
{
    // Joining checks content, count and order in one comparison. The order matters because the
    // summary below is built by walking this list.
    EXPECT_EQ(capabilityProbeKeys().join(u','),
              QStringLiteral("CHTE,CH0B,CH0C,CHIE,CH0J,CH0I,BCLM,bfF0,bfD0,bfE0,ACLC"));
}

TEST(CapabilityReport, GatedBandKeyFallsBackToTheFirmwareLimitWithItsSummary)
{
    // CHIE, CH0J and CH0I are left out on purpose: a key without a line must come out as ✗, just
    // like one reported missing.
    const QString report =
        QStringList{
            QStringLiteral("CHTE  missing"),
            okLine("CH0B"),
            QStringLiteral("CH0C  missing"),
            okLine("BCLM"),
            okLine("bfF0"),
            okLine("bfD0"),
            QStringLiteral("bfE0  ok size=0 type=ui8   bytes=(read-failed)"),
            okLine("ACLC"),
        }
            .join(u'\n');

    const CapabilityReport parsed = parseCapabilityReport(report);

    // CH0B lacks its partner CH0C, so the pair cannot inhibit. bfE0 has size 0, so the band is
    // incomplete too, and the usable BCLM decides.
    EXPECT_EQ(detectCapabilityMode(parsed), ChargingCapabilityMode::firmwareLimit);
    EXPECT_EQ(probeSummaryEntries(capabilityProbeKeys(), parsed),
              QStringLiteral("CHTE:✗ CH0B:✓ CH0C:✗ CHIE:✗ CH0J:✗ CH0I:✗ BCLM:✓ bfF0:✓ bfD0:✓ bfE0:⌀ ACLC:✓"));
    EXPECT_EQ(gatedKeySuffix(parsed), QStringLiteral(" (⌀ = zero-size placeholder: key listed but gated by macOS)"));
}

TEST(CapabilityReport, SizeDecidesBetweenUsableAndGated)
{
    const struct {
        const char* line;
        bool usable;
        // Never true together with usable. An "ok" line whose size is zero, absent, cut off, not a
        // number or negative counts as gated; without a lower-case "ok" the key is in neither set.
        bool gated;
    } cases[] = {
        {"CHTE  ok size=4 type=ui32  bytes=00000000", true, false},
        {"CHTE  ok size=0 type=ui32  bytes=(read-failed)", false, true},
        {"CHTE  ok type=ui32", false, true},
        {"CHTE  ok size=", false, true},
        {"CHTE  ok size=four", false, true},
        {"CHTE  ok size=-4", false, true},
        {"CHTE  ok type=ui32 size=4", true, false}, // the size word need not come first
        {"CHTE  missing", false, false},
        {"CHTE  invalid-key", false, false},
        {"CHTE", false, false},
        {"CHTE OK size=4", false, false},
    };
    for (const auto& c : cases) {
        const CapabilityReport parsed = parseCapabilityReport(QString::fromLatin1(c.line));
        EXPECT_EQ(parsed.usable.contains(QStringLiteral("CHTE")), c.usable) << c.line;
        EXPECT_EQ(parsed.gated.contains(QStringLiteral("CHTE")), c.gated) << c.line;
    }
}

TEST(CapabilityReport, ModeFollowsTheStrongestUsableControl)
{
    const struct {
        const char* name;
        // Keys not named here are absent from the report. The BCLM row also lists bfF0 and bfD0 to
        // show that two of the three band keys do not make a band.
        QStringList usable;
        ChargingCapabilityMode expected;
    } cases[] = {
        {"CHTE wins over everything",
         {"CHTE", "CH0B", "BCLM", "bfF0", "bfD0", "bfE0"},
         ChargingCapabilityMode::inhibitKeys},
        {"the CH0B/CH0C pair inhibits", {"CH0B", "CH0C"}, ChargingCapabilityMode::inhibitKeys},
        {"the band beats BCLM", {"CH0B", "BCLM", "bfF0", "bfD0", "bfE0"}, ChargingCapabilityMode::firmwareManaged},
        {"BCLM alone", {"BCLM", "bfF0", "bfD0"}, ChargingCapabilityMode::firmwareLimit},
        {"keys that take no part", {"CHIE", "CH0J", "CH0I", "ACLC"}, ChargingCapabilityMode::unsupported},
        {"nothing usable", {}, ChargingCapabilityMode::unsupported},
    };
    for (const auto& c : cases) {
        QStringList lines;
        for (const QString& key : c.usable)
            lines << okLine(key.toLatin1().constData(), 4);
        EXPECT_EQ(detectCapabilityMode(parseCapabilityReport(lines.join(u'\n'))), c.expected) << c.name;
    }
}

TEST(CapabilityReport, NoiseAndHelperErrorsParseToNothing)
{
    // A null string, two parenthesised messages and blank lines: each must give an empty report
    // and so the unsupported mode, not a key made out of stray words.
    const QString inputs[] = {
        QString(),
        QStringLiteral("(SMC open failed — cannot probe)"),
        QStringLiteral("(too many keys: 40, at most 32 per probe)"),
        QStringLiteral("\n\n   \n"),
    };
    for (const QString& report : inputs) {
        const CapabilityReport parsed = parseCapabilityReport(report);
        EXPECT_TRUE(parsed.usable.isEmpty()) << report.toStdString();
        EXPECT_TRUE(parsed.gated.isEmpty()) << report.toStdString();
        EXPECT_EQ(gatedKeySuffix(parsed), QString());
        EXPECT_EQ(detectCapabilityMode(parsed), ChargingCapabilityMode::unsupported);
    }
}

} // namespace
