/*
 * Turns the helper's text report on the probed keys into two sets, usable and gated, and derives
 * from them a summary for display and the charging mode. parseCapabilityReport fills the sets; the
 * summary, its suffix and the mode detection only read them, so they can be called in any order.
 * The mode looks at usable keys alone, so there a gated key counts like an absent one.
 */
#include "charging/CapabilityReport.h"

#include <optional>

namespace charging {

namespace {

bool hasKey(const CapabilityReport& report, const char* key)
{
    return report.usable.contains(QLatin1String(key));
}

} // namespace

const QStringList& capabilityProbeKeys()
{
    static const QStringList keys{
        QStringLiteral("CHTE"), QStringLiteral("CH0B"), QStringLiteral("CH0C"), QStringLiteral("CHIE"),
        QStringLiteral("CH0J"), QStringLiteral("CH0I"), QStringLiteral("BCLM"), QStringLiteral("bfF0"),
        QStringLiteral("bfD0"), QStringLiteral("bfE0"), QStringLiteral("ACLC"),
    };
    return keys;
}

CapabilityReport parseCapabilityReport(const QString& report)
{
    CapabilityReport result;
    for (const QString& line : report.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
        // A lone word, or a second word other than "ok", leaves the key out of both sets, which
        // the summary later shows as ✗.
        if (words.size() < 2 || words[1] != QLatin1String("ok")) continue;

        std::optional<qlonglong> size;
        // Only the first size= word counts, even when its number does not parse: "CH0B ok size=x
        // size=4" leaves size empty, so the key ends up gated.
        for (qsizetype i = 2; i < words.size(); ++i) {
            if (!words[i].startsWith(QLatin1String("size="))) continue;
            bool ok = false;
            const qlonglong value = words[i].mid(5).toLongLong(&ok, 10);
            if (ok) size = value;
            break;
        }
        // A key listed with no size (or size 0) is a placeholder that macOS gates.
        if (size && *size > 0)
            result.usable.insert(words[0]);
        else
            result.gated.insert(words[0]);
    }
    return result;
}

QString probeSummaryEntries(const QStringList& keys, const CapabilityReport& report)
{
    QStringList entries;
    entries.reserve(keys.size());
    for (const QString& key : keys) {
        // Usable is tested first: a key listed twice, once with a size and once without, is in
        // both sets and shows ✓.
        const QChar mark = report.usable.contains(key)  ? QChar(0x2713)  // ✓
                           : report.gated.contains(key) ? QChar(0x2300)  // ⌀
                                                        : QChar(0x2717); // ✗
        entries << key + u':' + mark;
    }
    return entries.join(u' ');
}

QString gatedKeySuffix(const CapabilityReport& report)
{
    if (report.gated.isEmpty()) return {};
    return QStringLiteral(" (\u2300 = zero-size placeholder: key listed but gated by macOS)");
}

ChargingCapabilityMode detectCapabilityMode(const CapabilityReport& report)
{
    // CH0B without CH0C is not enough: if BCLM is usable too, such a report falls through to
    // firmwareLimit.
    if (hasKey(report, "CHTE") || (hasKey(report, "CH0B") && hasKey(report, "CH0C")))
        return ChargingCapabilityMode::inhibitKeys;
    if (hasKey(report, "bfF0") && hasKey(report, "bfD0") && hasKey(report, "bfE0"))
        return ChargingCapabilityMode::firmwareManaged;
    if (hasKey(report, "BCLM")) return ChargingCapabilityMode::firmwareLimit;
    return ChargingCapabilityMode::unsupported;
}

} // namespace charging
