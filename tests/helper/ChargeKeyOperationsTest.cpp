/*
 * Runs the helper's charge operations against a fake SMC client and compares both the outcome they
 * return and the exact, ordered list of key writes they made. Most tests are tables: a row sets up
 * the keys a Mac offers, may make one of them fail, runs one operation and states the expected
 * result. Each row gets a bench of its own, so no key, recorded write or log line carries over to
 * the next. The comparisons of writes matter as much as the texts, since an operation could report
 * the right refusal after it had already changed a key. Wherever a test checks closed(), no
 * connection to the SMC may be left open, on failure paths too.
 */
#include "HelperTestBench.h"

#include <QtCore/QStringList>

using namespace helper;

namespace {

using Operation = std::function<StatusOutcome(ChargeKeyOperations&)>;
// One text covers a key in the wrong case, a key off the allowlist and a value that does not fit a
// byte, so a row expecting it does not show which check refused.
const QString kLedText =
    QStringLiteral("LED write refused or failed (key not allowlisted, or unsupported on this Mac)");
// The caller gets this same text whichever inhibit key failed, and also when the SMC cannot be
// opened; only the log names the keys.
const QString kInhibitText = QStringLiteral("SMC write failed — check Console.app for errors from AppleSMC");

// A Mac offering every written key, so a refusal can only come from the value.
void addEveryWritableKey(SmcBench& bench)
{
    // The starting limit and band (100, and 100/95 while inactive) differ from what the band row
    // asks for, so its 80/75 needs the whole write sequence and cannot end early as already held.
    bench.key(QStringLiteral("BCLM"), bytes({100}));
    // The ui32 bounds are stored low byte first, so 100 is 100, 0, 0, 0.
    bench.key(QStringLiteral("bfD0"), bytes({100, 0, 0, 0}), QStringLiteral("ui32"));
    bench.key(QStringLiteral("bfE0"), bytes({95, 0, 0, 0}), QStringLiteral("ui32"));
    bench.key(QStringLiteral("bfF0"), bytes({0}));
    // The light as the app left it; its original 3 was read by a probe in an earlier run of the helper.
    bench.key(QStringLiteral("ACLC"), bytes({4}));
}

// An empty writes list means the value was refused before anything reached a key. The outcome's
// text is absent for a successful light write, while the limit and band writes name the keys they
// used.
struct WriteCase {
    const char* name;
    Operation operation;
    StatusOutcome expected;
    std::vector<W> writes;
};

// The limit rows sit on both sides of each inclusive end: 49 and 101 are refused, 50 and 100 are
// written. The light rows catch a check made after narrowing to a byte: 0x102 would become 2,
// 0x100 would become 0 and -1 would become 0xFF, all of which other rows accept.
TEST(ChargeKeyOperations, EveryWriteChecksItsValueBeforeAnySmcWrite)
{
    // A band needs its lower bound strictly below the upper, so 80/80 and 80/90 are refused, and
    // 45/40 is refused although its order is right. A lower bound of 0 does not switch the band
    // off by itself: 80/0 is refused, while the band test below turns it off with 100/0.
    const std::vector<WriteCase> cases = {
        {"limit 49",
         [](auto& o) { return o.writeFirmwareLimit(49); },
         {false, QStringLiteral("limit 49 out of range 50...100 — refused")},
         {}},
        {"limit 50",
         [](auto& o) { return o.writeFirmwareLimit(50); },
         {true, QStringLiteral("BCLM")},
         {{"BCLM", bytes({50})}}},
        {"limit 100",
         [](auto& o) { return o.writeFirmwareLimit(100); },
         {true, QStringLiteral("BCLM")},
         {{"BCLM", bytes({100})}}},
        {"limit 101",
         [](auto& o) { return o.writeFirmwareLimit(101); },
         {false, QStringLiteral("limit 101 out of range 50...100 — refused")},
         {}},
        {"band 80/80",
         [](auto& o) { return o.writeFirmwareManagedBand(80, 80); },
         {false, QStringLiteral("limits upper=80 lower=80 out of range — refused")},
         {}},
        {"band 45/40",
         [](auto& o) { return o.writeFirmwareManagedBand(45, 40); },
         {false, QStringLiteral("limits upper=45 lower=40 out of range — refused")},
         {}},
        {"band 80/0",
         [](auto& o) { return o.writeFirmwareManagedBand(80, 0); },
         {false, QStringLiteral("limits upper=80 lower=0 out of range — refused")},
         {}},
        {"band 80/90",
         [](auto& o) { return o.writeFirmwareManagedBand(80, 90); },
         {false, QStringLiteral("limits upper=80 lower=90 out of range — refused")},
         {}},
        {"band 80/75",
         [](auto& o) { return o.writeFirmwareManagedBand(80, 75); },
         {true, QStringLiteral("bfD0/bfE0/bfF0 = 80/75/active")},
         {{"bfF0", bytes({0})}, {"bfD0", bytes({80, 0, 0, 0})}, {"bfE0", bytes({75, 0, 0, 0})}, {"bfF0", bytes({2})}}},
        {"light key in lower case",
         [](auto& o) { return o.writeLEDKeyValue(QStringLiteral("aclc"), 2); },
         {false, kLedText},
         {}},
        {"light key not allowlisted",
         [](auto& o) { return o.writeLEDKeyValue(QStringLiteral("BCLM"), 2); },
         {false, kLedText},
         {}},
        {"light value 2",
         [](auto& o) { return o.writeLEDKeyValue(QStringLiteral("ACLC"), 2); },
         {true, std::nullopt},
         {{"ACLC", bytes({2})}}},
        {"light back to its original value, in a helper started since",
         [](auto& o) { return o.writeLEDKeyValue(QStringLiteral("ACLC"), 3); },
         {true, std::nullopt},
         {{"ACLC", bytes({3})}}},
        {"light value 0",
         [](auto& o) { return o.writeLEDKeyValue(QStringLiteral("ACLC"), 0); },
         {true, std::nullopt},
         {{"ACLC", bytes({0})}}},
        {"light value 0xFF",
         [](auto& o) { return o.writeLEDKeyValue(QStringLiteral("ACLC"), 0xFF); },
         {true, std::nullopt},
         {{"ACLC", bytes({0xFF})}}},
        {"light value 0x100",
         [](auto& o) { return o.writeLEDKeyValue(QStringLiteral("ACLC"), 0x100); },
         {false, kLedText},
         {}},
        {"light value 0x102",
         [](auto& o) { return o.writeLEDKeyValue(QStringLiteral("ACLC"), 0x102); },
         {false, kLedText},
         {}},
        {"light value -1",
         [](auto& o) { return o.writeLEDKeyValue(QStringLiteral("ACLC"), -1); },
         {false, kLedText},
         {}},
    };
    for (const WriteCase& c : cases) {
        SmcBench bench;
        addEveryWritableKey(bench);
        EXPECT_EQ(c.operation(bench.operations), c.expected) << c.name;
        EXPECT_EQ(bench.writes(), c.writes) << c.name;
        // This has to hold for rows that never open the SMC as well as for those that open it and
        // write.
        EXPECT_TRUE(bench.closed()) << c.name;
    }
}

// An empty write list would also fit an operation that opened the SMC and then backed out.
// Counting the opens shows that these values are refused before any connection is made.
TEST(ChargeKeyOperations, RangeAndKeyRefusalsDoNotOpenTheSmc)
{
    for (const Operation& refused : std::vector<Operation>{
             [](auto& o) { return o.writeFirmwareLimit(49); }, [](auto& o) { return o.writeFirmwareLimit(101); },
             [](auto& o) { return o.writeLEDKeyValue(QStringLiteral("aclc"), 1); },
             [](auto& o) { return o.writeLEDKeyValue(QStringLiteral("ACLC"), 0x100); }}) {
        SmcBench bench;
        addEveryWritableKey(bench);
        EXPECT_FALSE(refused(bench.operations).success);
        EXPECT_EQ(bench.client.openCalls(), 0);
    }
}

// One bench serves all four writes, so each call meets the byte the previous one left. The key
// starts at 4 and the last write puts 4 back, which must be accepted like any other value.
TEST(ChargeKeyOperations, EachLightWriteStandsAloneWhateverTheKeyHeldBefore)
{
    SmcBench bench;
    addEveryWritableKey(bench);
    // Whichever byte the key held before, no earlier write narrows what the next may put back.
    for (const int value : {2, 1, 5, 4})
        EXPECT_TRUE(bench.operations.writeLEDKeyValue(QStringLiteral("ACLC"), value).success) << value;
    EXPECT_EQ(bench.writes(),
              (std::vector<W>{{"ACLC", bytes({2})}, {"ACLC", bytes({1})}, {"ACLC", bytes({5})}, {"ACLC", bytes({4})}}));
}

// The state and the two held values are what the keys contain before the call. The fault, if there
// is one, runs after they are added, so it can replace or remove a key.
struct BandCase {
    const char* name;
    int state;
    QByteArray upperHeld;
    QByteArray lowerHeld;
    std::function<void(SmcBench&)> fault;
    std::int64_t upper;
    std::int64_t lower;
    StatusOutcome expected;
    std::vector<W> writes;
};

// The full sequence is bfF0 to 0, the upper bound, the lower bound, then bfF0 to 2, so the band is
// never active with only one new bound in place. Once the first step has succeeded, a later
// failure adds a final write of 0 to bfF0. If that first step itself fails, nothing more is
// written.
TEST(ChargeKeyOperations, BandWritesInOrderAndEveryFailureAfterThePreWriteEndsDeactivated)
{
    // The returned function keeps only the pointer to the key's name, which works because the
    // callers pass string literals.
    const auto failWrites = [](const char* key) {
        return [key](SmcBench& b) {
            // Copies the bytes the key already holds, so only the result of a write changes. The
            // key must have been added before, or there is no value to take.
            FakeSmcUserClient::Key k =
                keyOf(QStringLiteral("ui32"), b.client.keyBytes(QString::fromLatin1(key)).value());
            k.writeResult = 1;
            b.key(QString::fromLatin1(key), k);
        };
    };
    // Covers two different failures: a nonzero result makes the write fail openly, while sticks
    // set to false with a result of 0 lets the write report success although the key keeps its old
    // value. Only reading the key back finds the second.
    const auto stateKey = [](int value, bool sticks, std::uint8_t writeResult) {
        return [=](SmcBench& b) {
            FakeSmcUserClient::Key k = keyOf(QStringLiteral("ui8 "), bytes({value}));
            k.sticks = sticks;
            k.writeResult = writeResult;
            b.key(QStringLiteral("bfF0"), k);
        };
    };
    const QByteArray u80 = bytes({80, 0, 0, 0});
    const QByteArray l75 = bytes({75, 0, 0, 0});
    // With a lower bound of 0, an upper of 100 or 120 means off, and only bfF0 is written, or
    // nothing if it is already 0. A band that is active with the same bounds is left alone, but an
    // inactive one with the same bounds still goes through the whole sequence. A refused write
    // still appears in the list, because the attempt is recorded; after a refused upper bound the
    // lower one is not tried.
    const std::vector<BandCase> cases = {
        {"off while inactive", 0, u80, l75, {}, 100, 0, {true, QStringLiteral("bfF0 already inactive")}, {}},
        {"off while active",
         2,
         u80,
         l75,
         {},
         100,
         0,
         {true, QStringLiteral("bfF0 deactivated")},
         {{"bfF0", bytes({0})}}},
        {"off refused",
         2,
         u80,
         l75,
         stateKey(2, true, 1),
         120,
         0,
         {false, QStringLiteral("bfF0 deactivation write failed")},
         {{"bfF0", bytes({0})}}},
        {"already held", 2, u80, l75, {}, 80, 75, {true, QStringLiteral("bfD0/bfE0/bfF0 already 80/75")}, {}},
        {"active with other bounds",
         2,
         bytes({90, 0, 0, 0}),
         l75,
         {},
         80,
         75,
         {true, QStringLiteral("bfD0/bfE0/bfF0 = 80/75/active")},
         {{"bfF0", bytes({0})}, {"bfD0", u80}, {"bfE0", l75}, {"bfF0", bytes({2})}}},
        {"pre-write deactivation refused",
         2,
         bytes({90, 0, 0, 0}),
         l75,
         stateKey(2, true, 1),
         80,
         75,
         {false, QStringLiteral("bfF0 pre-write deactivation failed")},
         {{"bfF0", bytes({0})}}},
        {"lower bound refused",
         0,
         u80,
         l75,
         failWrites("bfE0"),
         80,
         75,
         {false, QStringLiteral("bfD0/bfE0/bfF0 write sequence failed — deactivated for safety")},
         {{"bfF0", bytes({0})}, {"bfD0", u80}, {"bfE0", l75}, {"bfF0", bytes({0})}}},
        {"upper bound refused",
         0,
         u80,
         l75,
         failWrites("bfD0"),
         80,
         75,
         {false, QStringLiteral("bfD0/bfE0/bfF0 write sequence failed — deactivated for safety")},
         {{"bfF0", bytes({0})}, {"bfD0", u80}, {"bfF0", bytes({0})}}},
        {"activation does not stick",
         0,
         u80,
         l75,
         stateKey(0, false, 0),
         80,
         75,
         {false, QStringLiteral("bfF0 activation did not stick — deactivated for safety")},
         {{"bfF0", bytes({0})}, {"bfD0", u80}, {"bfE0", l75}, {"bfF0", bytes({2})}, {"bfF0", bytes({0})}}},
        {"state unreadable",
         0,
         u80,
         l75,
         [](SmcBench& b) {
             FakeSmcUserClient::Key k = keyOf(QStringLiteral("ui8 "), bytes({0}));
             // The key is present but cannot be read, which has its own text, apart from a missing
             // key. With the state unknown, no write may follow.
             k.readResult = 0x85;
             b.key(QStringLiteral("bfF0"), k);
         },
         80,
         75,
         {false, QStringLiteral("bfF0 read failed")},
         {}},
        {"upper key of the wrong size",
         0,
         bytes({80}),
         l75,
         {},
         80,
         75,
         {false, QStringLiteral("firmware-managed limit keys (bfD0/bfE0/bfF0) not present on this firmware")},
         {}},
        {"state key missing",
         0,
         u80,
         l75,
         [](SmcBench& b) { b.client.removeKey(QStringLiteral("bfF0")); },
         80,
         75,
         {false, QStringLiteral("firmware-managed limit keys (bfD0/bfE0/bfF0) not present on this firmware")},
         {}},
    };
    for (const BandCase& c : cases) {
        SmcBench bench;
        bench.key(QStringLiteral("bfD0"), c.upperHeld, QStringLiteral("ui32"));
        bench.key(QStringLiteral("bfE0"), c.lowerHeld, QStringLiteral("ui32"));
        bench.key(QStringLiteral("bfF0"), bytes({c.state}));
        // Calling an empty std::function throws, so rows without a fault are skipped here.
        if (c.fault) c.fault(bench);
        EXPECT_EQ(bench.operations.writeFirmwareManagedBand(c.upper, c.lower), c.expected) << c.name;
        EXPECT_EQ(bench.writes(), c.writes) << c.name;
        EXPECT_TRUE(bench.closed()) << c.name;
    }
}

// The limit of 80 is within range, so the first call gets as far as looking for the key on a bench
// that has none. The refusal to open stays set for the two calls after it, and must be reported as
// such rather than as a missing key.
TEST(ChargeKeyOperations, FirmwareWritesReportMissingKeysAndAFailedOpen)
{
    SmcBench bench;
    EXPECT_EQ(bench.operations.writeFirmwareLimit(80),
              (StatusOutcome{false, QStringLiteral("BCLM key not present on this Mac (not an Intel Mac?)")}));
    bench.client.setOpenRefused(true);
    EXPECT_EQ(bench.operations.writeFirmwareLimit(80), (StatusOutcome{false, QStringLiteral("SMC open failed")}));
    EXPECT_EQ(bench.operations.writeFirmwareManagedBand(80, 75),
              (StatusOutcome{false, QStringLiteral("SMC open failed")}));
    EXPECT_TRUE(bench.closed());
}

// Here the mac function supplies all the keys, since which of them exist decides the path taken.
// The log is compared whole, so an unexpected extra line fails the row too.
struct InhibitCase {
    const char* name;
    std::function<void(SmcBench&)> mac;
    bool allowed;
    StatusOutcome expected;
    std::vector<W> writes;
    QStringList log;
};

// CHTE takes a four-byte 1 to stop charging and 0 to allow it; without it, CH0B and CH0C each take
// 2 or 0. Both keys of the pair are tried even when the first fails: with CH0B missing, CH0C is
// still written and the result is still a failure. With no keys at all the log names the pair, not
// CHTE, and a refused open logs nothing.
TEST(ChargeKeyOperations, ChargeInhibitUsesChteOrThePairAndLogsTheKeysThatFailed)
{
    const auto chte = [](SmcBench& b) { b.key(QStringLiteral("CHTE"), bytes({0, 0, 0, 0}), QStringLiteral("ui32")); };
    const auto pair = [](SmcBench& b) {
        b.key(QStringLiteral("CH0B"), bytes({0}));
        b.key(QStringLiteral("CH0C"), bytes({0}));
    };
    const StatusOutcome failed{false, kInhibitText};
    const std::vector<InhibitCase> cases = {
        {"CHTE stop", chte, false, {true, std::nullopt}, {{"CHTE", bytes({1, 0, 0, 0})}}, {}},
        {"CHTE allow", chte, true, {true, std::nullopt}, {{"CHTE", bytes({0, 0, 0, 0})}}, {}},
        {"CHTE refused",
         [](SmcBench& b) {
             FakeSmcUserClient::Key k = keyOf(QStringLiteral("ui32"), bytes({0, 0, 0, 0}));
             k.writeResult = 1;
             b.key(QStringLiteral("CHTE"), k);
         },
         false,
         failed,
         {{"CHTE", bytes({1, 0, 0, 0})}},
         {QStringLiteral("AmbrelHelper: charge inhibit write failed for CHTE")}},
        {"pair stop", pair, false, {true, std::nullopt}, {{"CH0B", bytes({2})}, {"CH0C", bytes({2})}}, {}},
        {"pair allow", pair, true, {true, std::nullopt}, {{"CH0B", bytes({0})}, {"CH0C", bytes({0})}}, {}},
        {"CH0B missing",
         [](SmcBench& b) { b.key(QStringLiteral("CH0C"), bytes({0})); },
         false,
         failed,
         {{"CH0C", bytes({2})}},
         {QStringLiteral("AmbrelHelper: charge inhibit write failed for CH0B")}},
        {"CH0C refused",
         [&](SmcBench& b) {
             // Adds both keys first, then replaces CH0C with one that refuses writes, so CH0B
             // succeeds and the log must name CH0C alone. As this row allows charging, the log
             // line says "allow" instead of "inhibit".
             pair(b);
             FakeSmcUserClient::Key k = keyOf(QStringLiteral("ui8 "), bytes({0}));
             k.writeResult = 1;
             b.key(QStringLiteral("CH0C"), k);
         },
         true,
         failed,
         {{"CH0B", bytes({0})}, {"CH0C", bytes({0})}},
         {QStringLiteral("AmbrelHelper: charge allow write failed for CH0C")}},
        {"no keys at all",
         [](SmcBench&) {},
         false,
         failed,
         {},
         {QStringLiteral("AmbrelHelper: charge inhibit write failed for CH0B, CH0C")}},
        {"open refused", [](SmcBench& b) { b.client.setOpenRefused(true); }, false, failed, {}, {}},
    };
    for (const InhibitCase& c : cases) {
        SmcBench bench;
        c.mac(bench);
        EXPECT_EQ(bench.operations.writeChargeInhibit(c.allowed), c.expected) << c.name;
        EXPECT_EQ(bench.writes(), c.writes) << c.name;
        EXPECT_EQ(bench.log, c.log) << c.name;
        EXPECT_TRUE(bench.closed()) << c.name;
    }
}

// In this reading the outcome's flag is the answer, true when charging is allowed, so false alone
// is not an error; a failed read is told apart by its text.
TEST(ChargeKeyOperations, ChargeInhibitReadsChteAsFourBytesElseCh0b)
{
    SmcBench bench;
    // The nonzero byte is the second one, so a reader that looked only at the first would wrongly
    // report charging as allowed.
    bench.key(QStringLiteral("CHTE"), bytes({0, 1, 0, 0}), QStringLiteral("ui32"));
    EXPECT_EQ(bench.operations.readChargeInhibit(), (StatusOutcome{false, std::nullopt}));
    // CHTE has to go before CH0B can show that it is the fallback.
    bench.client.removeKey(QStringLiteral("CHTE"));
    bench.key(QStringLiteral("CH0B"), bytes({0}));
    EXPECT_EQ(bench.operations.readChargeInhibit(), (StatusOutcome{true, std::nullopt}));
    bench.client.removeKey(QStringLiteral("CH0B"));
    EXPECT_EQ(bench.operations.readChargeInhibit(), (StatusOutcome{false, QStringLiteral("SMC read failed")}));
    EXPECT_TRUE(bench.closed());
}

// The keys are those the Mac offers, and refusedKey is null when all of them accept writes.
struct DischargeCase {
    const char* name;
    QStringList keys;
    const char* refusedKey;
    bool on;
    StatusOutcome expected;
    std::vector<W> writes;
};

// The order of preference is CHIE, CH0J, CH0I. The value for on depends on the key, 0x08 for CHIE
// and 0x01 for the other two, while off is 0 for each. A refused write ends the attempt: the next
// key is not tried, even if it is present.
TEST(ChargeKeyOperations, DischargeWritesOnlyTheFirstPresentKey)
{
    const QString none = QStringLiteral("No discharge-control SMC key found on this Mac (tried CHIE, CH0J, CH0I)");
    const std::vector<DischargeCase> cases = {
        {"CHIE on", {"CHIE", "CH0J"}, nullptr, true, {true, QStringLiteral("CHIE")}, {{"CHIE", bytes({0x08})}}},
        {"CHIE off", {"CHIE"}, nullptr, false, {true, QStringLiteral("CHIE")}, {{"CHIE", bytes({0})}}},
        {"CH0J on", {"CH0J", "CH0I"}, nullptr, true, {true, QStringLiteral("CH0J")}, {{"CH0J", bytes({0x01})}}},
        {"CH0J off", {"CH0J", "CH0I"}, nullptr, false, {true, QStringLiteral("CH0J")}, {{"CH0J", bytes({0})}}},
        {"CH0I alone", {"CH0I"}, nullptr, true, {true, QStringLiteral("CH0I")}, {{"CH0I", bytes({0x01})}}},
        {"no key", {}, nullptr, true, {false, none}, {}},
        {"CHIE refused, CH0J not tried",
         {"CHIE", "CH0J"},
         "CHIE",
         true,
         {false, QStringLiteral("SMC write to CHIE failed — hardware may not support discharge control")},
         {{"CHIE", bytes({0x08})}}},
    };
    for (const DischargeCase& c : cases) {
        SmcBench bench;
        for (const QString& key : c.keys) {
            FakeSmcUserClient::Key k = keyOf(QStringLiteral("ui8 "), bytes({0}));
            if (c.refusedKey && key == QLatin1String(c.refusedKey)) k.writeResult = 1;
            bench.key(key, k);
        }
        EXPECT_EQ(bench.operations.writeDischargeKeys(c.on), c.expected) << c.name;
        EXPECT_EQ(bench.writes(), c.writes) << c.name;
        EXPECT_TRUE(bench.closed()) << c.name;
    }
    // A refused open gives the same text as a Mac with none of the keys, so a caller cannot tell
    // the two apart.
    SmcBench refusedOpen;
    refusedOpen.client.setOpenRefused(true);
    EXPECT_EQ(refusedOpen.operations.writeDischargeKeys(true), (StatusOutcome{false, none}));
}

// The list is split at commas, each name is trimmed and blank entries are dropped, so " CHTE,
// ,XYZ,ACLC" gives three lines. XYZ is reported as invalid because a key name has four characters,
// unlike BCLM below, which is well formed but missing. One bad entry does not stop those after it.
TEST(ChargeKeyOperations, ProbeReportsEachTrimmedKeyInOrder)
{
    SmcBench bench;
    bench.key(QStringLiteral("CHTE"), bytes({1, 0, 0, 0xAB}), QStringLiteral("ui32"));
    bench.key(QStringLiteral("ACLC"), bytes({3}));
    // The last argument sets the size the key declares, apart from the bytes it holds. Sizes of 0
    // here and 40 on the next line lie on either side of what a 32-byte read can return, and both
    // must still be listed with their size and type.
    bench.key(QStringLiteral("ZERO"), keyOf(QStringLiteral("flag"), bytes({1}), 0u));
    bench.key(QStringLiteral("HUGE"), keyOf(QStringLiteral("ch8*"), QByteArray(32, 'x'), 40u));
    FakeSmcUserClient::Key unreadable = keyOf(QStringLiteral("ui8 "), bytes({1}));
    unreadable.readResult = 0x85;
    bench.key(QStringLiteral("NORD"), unreadable);

    EXPECT_EQ(bench.operations.probeKeys(QStringLiteral(" CHTE, ,XYZ,ACLC")),
              QStringLiteral(
                  "CHTE  ok size=4 type=ui32  bytes=010000AB\nXYZ  invalid-key\nACLC  ok size=1 type=ui8  bytes=03"));
    // The leading tab is trimmed like a space, and a key named twice is reported twice, not
    // merged.
    EXPECT_EQ(bench.operations.probeKeys(QStringLiteral("\tBCLM,,ZERO,HUGE,NORD,ACLC,ACLC")),
              QStringLiteral("BCLM  missing\n"
                             "ZERO  ok size=0 type=flag  bytes=(read-failed)\n"
                             "HUGE  ok size=40 type=ch8*  bytes=(read-failed)\n"
                             "NORD  ok size=1 type=ui8  bytes=(read-failed)\n"
                             "ACLC  ok size=1 type=ui8  bytes=03\n"
                             "ACLC  ok size=1 type=ui8  bytes=03"));
    // With only blank entries the report is an empty string, not an error text.
    EXPECT_EQ(bench.operations.probeKeys(QStringLiteral(" , ")), QString());
    for (const auto& call : bench.client.calls())
        EXPECT_LE(call.dataSize, 32u) << "a read larger than the block reached the driver";
    // A probe only reads, whatever keys it is given.
    EXPECT_TRUE(bench.writes().empty());
    EXPECT_TRUE(bench.closed());
}

// The cap is inclusive: 64 names are all reported and the 65th makes the whole probe fail, with no
// partial report. The expected text spells out 65 and 64, so it has to change together with
// kMaxProbeKeys.
TEST(ChargeKeyOperations, ProbeCapsTheKeyCountAndReportsAFailedOpen)
{
    SmcBench bench;
    QStringList keys;
    // Padding to three digits gives K000 to K063, all four characters long, so none is turned away
    // as an invalid name.
    for (int i = 0; i < ChargeKeyOperations::kMaxProbeKeys; ++i)
        keys << QStringLiteral("K%1").arg(i, 3, 10, QLatin1Char('0'));
    // No line break follows the last line, so 64 lines hold 63 breaks. None of the keys exists on
    // this bench, but a missing key still takes a line.
    EXPECT_EQ(bench.operations.probeKeys(keys.join(u',')).count(u'\n'), ChargeKeyOperations::kMaxProbeKeys - 1);
    const int opensBefore = bench.client.openCalls();
    keys << QStringLiteral("K064");
    EXPECT_EQ(bench.operations.probeKeys(keys.join(u',')), QStringLiteral("(too many keys: 65, at most 64 per probe)"));
    // The count is checked before the SMC is opened, so the refused probe adds no open.
    EXPECT_EQ(bench.client.openCalls(), opensBefore);

    bench.client.setOpenRefused(true);
    // The probe returns plain text with no success flag, so a failed open can only be told from
    // the text itself.
    EXPECT_EQ(bench.operations.probeKeys(QStringLiteral("CHTE")), QStringLiteral("(SMC open failed — cannot probe)"));
    EXPECT_TRUE(bench.closed());
}

} // namespace
