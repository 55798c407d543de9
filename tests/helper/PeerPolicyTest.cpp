/*
 * Checks how the helper decides which client may talk to it. The record text is parsed into a
 * registration, a peer is compared with that registration by user, path and digest, and finally
 * the record is loaded from a real temporary folder whose permissions are varied. Most refusals
 * start from a valid record or peer and spoil one thing, so that a failure points at a single
 * rule.
 */
#include "helper/PeerPolicy.h"

#include "support/UntrustedFolders.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <sys/stat.h>

using namespace helper;

namespace {

// 64 hex digits, so 32 bytes, the length of a SHA-256 digest.
const QByteArray kDigest = QByteArray::fromHex("00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff");

// The pieces go in as raw JSON, so a caller can pass a number, null or quoted text for the same
// field. Text must bring its own quotes, as kExe and kSha do.
QByteArray record(const QString& uid, const QString& executable, const QString& sha)
{
    return QStringLiteral("{\"uid\": %1, \"executable\": %2, \"sha256\": %3}").arg(uid, executable, sha).toUtf8();
}

const QString kExe = QStringLiteral("\"/opt/ambrel/bin/ambrel\"");
// Built from kDigest, which must stay above it: constants in one file are initialised in the order
// they are written.
const QString kSha = QStringLiteral("\"") + QString::fromLatin1(kDigest.toHex()) + QStringLiteral("\"");

TEST(PeerPolicy, ParsesOnlyAWellFormedRecord)
{
    // The digest is given in upper case and must still decode to the same bytes, so the case of
    // the hex digits does not matter.
    const auto parsed = PeerPolicy::parseRegistration(record(QStringLiteral("501"), kExe, kSha.toUpper()));
    ASSERT_TRUE(parsed.ok()) << parsed.error().toStdString();
    EXPECT_EQ(parsed.value().uid, 501u);
    EXPECT_EQ(parsed.value().executablePath, QStringLiteral("/opt/ambrel/bin/ambrel"));
    EXPECT_EQ(parsed.value().sha256, kDigest);

    struct Case {
        const char* name;
        QByteArray json;
    };
    // The two digest cases fail for different reasons: "0011" is valid hex but only two bytes,
    // while the 64 letters z have the right length but are not hex.
    for (const Case& c :
         {Case{"not JSON", "uid=501"}, Case{"an array", "[501]"},
          Case{"uid missing", record(QStringLiteral("null"), kExe, kSha)},
          Case{"uid negative", record(QStringLiteral("-1"), kExe, kSha)},
          Case{"uid fractional", record(QStringLiteral("501.5"), kExe, kSha)},
          Case{"uid as text", record(QStringLiteral("\"501\""), kExe, kSha)},
          Case{"relative path", record(QStringLiteral("501"), QStringLiteral("\"bin/ambrel\""), kSha)},
          Case{"short digest", record(QStringLiteral("501"), kExe, QStringLiteral("\"0011\""))},
          Case{"digest not hex", record(QStringLiteral("501"), kExe, QStringLiteral("\"") + QString(64, u'z') + u'"')}})
        EXPECT_FALSE(PeerPolicy::parseRegistration(c.json).ok()) << c.name;
}

// The record names the image its digest was read from, so the helper can trust it without a read; a
// record without one is still a registration, one with a malformed one is none.
TEST(PeerPolicy, ReadsTheImageTheDigestCameFrom)
{
    const auto withImage = [](const QString& image) {
        return QStringLiteral("{\"uid\": 501, \"executable\": %1, \"sha256\": %2, \"image\": %3}")
            .arg(kExe, kSha, image)
            .toUtf8();
    };
    // The numbers travel as text because a JSON number read as a double is exact only up to 2^53.
    // The inode here is 2^64 - 1, the largest unsigned 64-bit value, and must come back unchanged.
    const auto parsed = PeerPolicy::parseRegistration(withImage(QStringLiteral(
        R"({"device": "2049", "inode": "18446744073709551615", "size": "36700160", "modifiedNs": "1798450000123456789"})")));
    ASSERT_TRUE(parsed.ok()) << parsed.error().toStdString();
    ASSERT_TRUE(parsed.value().image.has_value());
    EXPECT_EQ(parsed.value().image->device, dev_t(2049));
    EXPECT_EQ(parsed.value().image->inode, ino_t(18446744073709551615ULL));
    EXPECT_EQ(parsed.value().image->size, off_t(36700160));
    EXPECT_EQ(parsed.value().image->modifiedNs, std::int64_t(1798450000123456789LL));
    EXPECT_FALSE(PeerPolicy::parseRegistration(record(QStringLiteral("501"), kExe, kSha)).value().image.has_value());

    // In turn: text instead of an object, a missing modifiedNs, a device given as a number, a
    // negative inode, and a time above the signed 64-bit limit of 9223372036854775807. Each one
    // makes the whole record invalid; the image is not just dropped.
    for (const char* bad : {R"("2049:1:2:3")", R"({"device": "2049", "inode": "1", "size": "2"})",
                            R"({"device": 2049, "inode": "1", "size": "2", "modifiedNs": "3"})",
                            R"({"device": "2049", "inode": "-1", "size": "2", "modifiedNs": "3"})",
                            R"({"device": "2049", "inode": "1", "size": "2", "modifiedNs": "99999999999999999999"})"})
        EXPECT_FALSE(PeerPolicy::parseRegistration(withImage(QString::fromLatin1(bad))).ok()) << bad;
}

TEST(PeerPolicy, AcceptsOnlyTheRegisteredUserPathAndDigest)
{
    const PeerPolicy policy(PeerPolicy::Registration{501, QStringLiteral("/opt/ambrel/bin/ambrel"), kDigest, {}});
    const platform::XpcPeer ambrel{501, 4242, QStringLiteral("/opt/ambrel/bin/ambrel"), kDigest, {}};
    EXPECT_TRUE(policy.accepts(ambrel).ok());

    struct Case {
        const char* name;
        // Applied to a copy of the accepted peer, so each case differs from it in one field. Root
        // gets no exception. " (deleted)" is what Linux appends to the /proc executable link once
        // the file is gone, and 0x7f replaces a first digest byte of 0x00.
        std::function<void(platform::XpcPeer&)> change;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"another user", [](auto& p) { p.uid = 502; }, "uid"},
        {"root", [](auto& p) { p.uid = 0; }, "uid"},
        {"a copy elsewhere", [](auto& p) { p.executablePath = QStringLiteral("/tmp/ambrel"); }, "executable"},
        {"replaced on disk", [](auto& p) { p.executablePath += QStringLiteral(" (deleted)"); }, "executable"},
        {"another build", [](auto& p) { p.executableSha256[0] = '\x7f'; }, "SHA-256"},
        {"no digest", [](auto& p) { p.executableSha256.clear(); }, "SHA-256"},
    };
    for (const Case& c : cases) {
        platform::XpcPeer stranger = ambrel;
        c.change(stranger);
        const auto verdict = policy.accepts(stranger);
        ASSERT_FALSE(verdict.ok()) << c.name;
        EXPECT_TRUE(verdict.error().contains(QString::fromLatin1(c.reason)))
            << c.name << ": " << verdict.error().toStdString();
        // The refusal also names the process, so a log reader can tell who was turned away.
        EXPECT_TRUE(verdict.error().contains(QStringLiteral("pid 4242"))) << c.name;
        // Everything but the digest is decided before the image is read.
        stranger.executableSha256.clear();
        // mayBe judges a peer whose digest is not known yet. It passes just the two cases where
        // the digest was the sole mismatch; a wrong user or path is still refused.
        EXPECT_EQ(policy.mayBe(stranger).ok(), QByteArray(c.reason) == "SHA-256") << c.name;
    }
}

TEST(PeerPolicy, LoadsTheRecordOnlyFromAFolderNoOneElseCanWrite)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("registration"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    const QString path = folder + QStringLiteral("/helper.json");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(record(QStringLiteral("501"), kExe, kSha));
    // Closing flushes the record to disk; load opens the file by path and would otherwise find it
    // incomplete.
    file.close();

    const auto loaded = PeerPolicy::load(path);
    ASSERT_TRUE(loaded.ok()) << loaded.error().toStdString();
    EXPECT_EQ(loaded.value().registration().uid, 501u);

    const QString link = folder + QStringLiteral("/link.json");
    // The link points at the record that has just loaded, so the refusal is about the link and not
    // the content.
    ASSERT_TRUE(QFile::link(path, link));
    EXPECT_FALSE(PeerPolicy::load(link).ok());
    EXPECT_FALSE(PeerPolicy::load(folder + QStringLiteral("/absent.json")).ok());

    // The record itself stays valid and in place, so only the folder can cause the refusal. The
    // expected owner comes from the case, which allows a wrong owner to be tried without changing
    // who owns the folder.
    for (const auto& untrusted : testing_support::untrustedFolders()) {
        ::chmod(QFile::encodeName(folder).constData(), untrusted.mode);
        EXPECT_FALSE(PeerPolicy::load(path, platform::RootFilePolicy{untrusted.policyOwner}).ok()) << untrusted.name;
    }
}

} // namespace
