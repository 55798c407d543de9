/*
 * Reads the registration record and compares connecting peers with it. load fetches the bytes
 * through SafeFile and hands them to parseRegistration, which either yields a complete
 * Registration or the reason for refusing it, so a PeerPolicy from load never holds a half-read
 * record. mayBe and accepts then only compare a peer with that record and change nothing. Failures
 * are returned as text, not thrown.
 */
#include "helper/PeerPolicy.h"

#include <QtCore/QDir>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <limits>
#include <type_traits>

#include <unistd.h>

namespace helper {

using platform::Result;

Result<PeerPolicy, QString> PeerPolicy::load(const QString& path)
{
    // The effective user id is the one the process acts with, so the record must belong to the
    // user whose rights the helper is using.
    return load(path, platform::RootFilePolicy{::geteuid()});
}

Result<PeerPolicy, QString> PeerPolicy::load(const QString& path, const platform::RootFilePolicy& policy)
{
    platform::SafeFile::Options options;
    options.maxBytes = kMaxRecordBytes;
    options.root = policy;
    auto bytes = platform::SafeFile::readAll(path, options);
    if (!bytes)
        return Result<PeerPolicy, QString>::failure(QStringLiteral("registration record ") + bytes.error().describe());
    auto registration = parseRegistration(bytes.value());
    if (!registration)
        return Result<PeerPolicy, QString>::failure(QStringLiteral("registration record ") + path +
                                                    QStringLiteral(": ") + registration.error());
    return Result<PeerPolicy, QString>::success(PeerPolicy(std::move(registration).value()));
}

namespace {

// "image": four decimal strings, each a whole number that fits its field.
Result<platform::XpcImageKey, QString> imageKeyOf(const QJsonValue& value)
{
    using R = Result<platform::XpcImageKey, QString>;
    const QJsonObject image = value.toObject();
    // Each number is read from a string because a JSON number becomes a double, which is exact
    // only up to 2^53. The bound comes from the type of out: a signed 32-bit field takes
    // 2147483647 and refuses 2147483648. A missing field reads as an empty string, which fails the
    // conversion, as do "-1" and "12.5".
    const auto field = [&image](const char* name, auto& out) {
        const QString text = image.value(QLatin1String(name)).toString();
        bool ok = false;
        const qulonglong number = text.toULongLong(&ok);
        using T = std::remove_reference_t<decltype(out)>;
        if (!ok || number > static_cast<qulonglong>(std::numeric_limits<T>::max())) return false;
        out = static_cast<T>(number);
        return true;
    };
    platform::XpcImageKey key;
    if (!value.isObject() || !field("device", key.device) || !field("inode", key.inode) || !field("size", key.size) ||
        !field("modifiedNs", key.modifiedNs))
        return R::failure(QStringLiteral("\"image\" is not a device, inode, size and modification time"));
    return R::success(key);
}

} // namespace

Result<PeerPolicy::Registration, QString> PeerPolicy::parseRegistration(const QByteArray& json)
{
    using R = Result<Registration, QString>;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return R::failure(QStringLiteral("not a JSON object"));
    const QJsonObject object = document.object();

    const QJsonValue uid = object.value(QLatin1String("uid"));
    // A missing or non-numeric uid becomes -1 and fails. 4294967295 is excluded because it is
    // (uid_t)-1, which system calls use for "no user". The round trip through an integer refuses
    // fractions: 501.5 comes back as 501. It stands after the range tests, which keep that cast
    // within qint64.
    const double uidNumber = uid.toDouble(-1);
    if (!uid.isDouble() || uidNumber < 0 || uidNumber > 4294967294.0 ||
        uidNumber != static_cast<double>(static_cast<qint64>(uidNumber)))
        return R::failure(QStringLiteral("\"uid\" is not a user id"));

    const QString executable = object.value(QLatin1String("executable")).toString();
    if (executable.isEmpty() || !QDir::isAbsolutePath(executable))
        return R::failure(QStringLiteral("\"executable\" is not an absolute path"));

    const QString hex = object.value(QLatin1String("sha256")).toString();
    // fromHex skips characters that are not hex digits, so its result alone proves little.
    // Encoding the digest again and comparing it with the text catches such characters; capital
    // digits are accepted because the text is lowered first.
    const QByteArray digest = QByteArray::fromHex(hex.toLatin1());
    if (hex.size() != 64 || digest.size() != 32 || digest.toHex() != hex.toLower().toLatin1())
        return R::failure(QStringLiteral("\"sha256\" is not 64 hexadecimal digits"));

    Registration registration{static_cast<uid_t>(uidNumber), executable, digest, std::nullopt};
    const QJsonValue image = object.value(QLatin1String("image"));
    // A record without "image" is valid and leaves the field empty. One that is present, even as
    // null, must be complete, or the whole record is refused.
    if (!image.isUndefined()) {
        auto key = imageKeyOf(image);
        if (!key) return R::failure(key.error());
        registration.image = key.value();
    }
    return R::success(std::move(registration));
}

namespace {

QString describe(const platform::XpcPeer& peer)
{
    return QStringLiteral("pid %1 (%2, uid %3)").arg(peer.pid).arg(peer.executablePath).arg(peer.uid);
}

} // namespace

// Both comparisons are exact. The path is compared as text, so another spelling of the same file's
// path is refused.
Result<void, QString> PeerPolicy::mayBe(const platform::XpcPeer& peer) const
{
    using R = Result<void, QString>;
    const QString who = describe(peer);
    if (peer.uid != registration_.uid)
        return R::failure(who + QStringLiteral(" refused: uid is not the registered uid %1").arg(registration_.uid));
    if (peer.executablePath != registration_.executablePath)
        return R::failure(who + QStringLiteral(" refused: executable is not the registered ") +
                          registration_.executablePath);
    return R::success();
}

Result<void, QString> PeerPolicy::accepts(const platform::XpcPeer& peer) const
{
    using R = Result<void, QString>;
    if (auto possible = mayBe(peer); !possible) return possible;
    // parseRegistration yields exactly 32 bytes, so with a loaded record a peer whose digest is
    // empty is refused here.
    if (peer.executableSha256 != registration_.sha256)
        return R::failure(describe(peer) +
                          QStringLiteral(" refused: executable's SHA-256 differs from the registered digest"));
    return R::success();
}

} // namespace helper
