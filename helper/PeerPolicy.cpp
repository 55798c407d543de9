#include "helper/PeerPolicy.h"

#include <QtCore/QDir>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <unistd.h>

using platform::Result;

Result<PeerPolicy, QString> PeerPolicy::load(const QString& path)
{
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

Result<PeerPolicy::Registration, QString> PeerPolicy::parseRegistration(const QByteArray& json)
{
    using R = Result<Registration, QString>;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return R::failure(QStringLiteral("not a JSON object"));
    const QJsonObject object = document.object();

    const QJsonValue uid = object.value(QLatin1String("uid"));
    const double uidNumber = uid.toDouble(-1);
    if (!uid.isDouble() || uidNumber < 0 || uidNumber > 4294967294.0 ||
        uidNumber != static_cast<double>(static_cast<qint64>(uidNumber)))
        return R::failure(QStringLiteral("\"uid\" is not a user id"));

    const QString executable = object.value(QLatin1String("executable")).toString();
    if (executable.isEmpty() || !QDir::isAbsolutePath(executable))
        return R::failure(QStringLiteral("\"executable\" is not an absolute path"));

    const QString hex = object.value(QLatin1String("sha256")).toString();
    const QByteArray digest = QByteArray::fromHex(hex.toLatin1());
    if (hex.size() != 64 || digest.size() != 32 || digest.toHex() != hex.toLower().toLatin1())
        return R::failure(QStringLiteral("\"sha256\" is not 64 hexadecimal digits"));

    return R::success(Registration{static_cast<uid_t>(uidNumber), executable, digest});
}

namespace {

QString describe(const platform::XpcPeer& peer)
{
    return QStringLiteral("pid %1 (%2, uid %3)").arg(peer.pid).arg(peer.executablePath).arg(peer.uid);
}

} // namespace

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
    if (peer.executableSha256 != registration_.sha256)
        return R::failure(describe(peer) +
                          QStringLiteral(" refused: executable's SHA-256 differs from the registered digest"));
    return R::success();
}
