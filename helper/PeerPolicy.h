#pragma once

#include "platform/Result.h"
#include "platform/SafeFile.h"
#include "platform/XpcPeer.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>

#include <sys/types.h>

namespace helper {

// The one client the helper serves: the Ambrel executable recorded at registration.
// The record is a small JSON object {"uid": <int>, "executable": <absolute path>,
// "sha256": <64 hex digits>, "image"?: {"device", "inode", "size", "modifiedNs"}} in a file only
// root or the helper's own user can write. "image" names the file the digest was read from (decimal
// strings), so the helper can trust the digest for that image without reading it again.
// A peer is accepted only when the kernel's account of it (uid, executable path and
// that file's digest) matches the record in all three; nothing a client sends enters
// the decision.
class PeerPolicy {
public:
    struct Registration {
        uid_t uid = 0;
        QString executablePath;
        QByteArray sha256; // 32 raw bytes
        std::optional<platform::XpcImageKey> image;
    };

    // Far above any real record; a larger file is not a registration.
    static constexpr qint64 kMaxRecordBytes = 16 * 1024;

    explicit PeerPolicy(Registration registration) : registration_(std::move(registration)) {}

    // Reads the record through SafeFile with the root policy for the helper's own user
    // (root when installed): the folder is a real directory owned by it and writable by
    // no one else, and the file is a regular file, not a link.
    static platform::Result<PeerPolicy, QString> load(const QString& path);
    static platform::Result<PeerPolicy, QString> load(const QString& path, const platform::RootFilePolicy& policy);
    // The record's JSON; the reason when it is not one.
    static platform::Result<Registration, QString> parseRegistration(const QByteArray& json);

    // Success when the peer is the registered executable run by the registered user;
    // else the reason, worded for the helper's log.
    platform::Result<void, QString> accepts(const platform::XpcPeer& peer) const;
    // The part of accepts() that needs no digest (uid and executable path), so a stranger is turned
    // away before its image is read.
    platform::Result<void, QString> mayBe(const platform::XpcPeer& peer) const;

    const Registration& registration() const { return registration_; }

private:
    Registration registration_;
};

} // namespace helper
