#pragma once

#include "platform/Result.h"

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QString>

// Header only: the media plug-in checks its files with these as the app does, and links no platform code.
namespace platform {

// What the first bytes of a file say it is: "wav", "aiff", "mp3", "m4a", or empty when none of those.
inline QString audioContainerOf(const QByteArray& head)
{
    if (head.size() >= 12 && head.startsWith("RIFF") && head.mid(8, 4) == "WAVE") return QStringLiteral("wav");
    if (head.size() >= 12 && head.startsWith("FORM") && (head.mid(8, 4) == "AIFF" || head.mid(8, 4) == "AIFC"))
        return QStringLiteral("aiff");
    if (head.size() >= 8 && head.mid(4, 4) == "ftyp") return QStringLiteral("m4a");
    if (head.startsWith("ID3")) return QStringLiteral("mp3");
    // An MPEG audio frame header: 11 sync bits, then a layer that is not "reserved".
    if (head.size() >= 2) {
        const auto b0 = static_cast<unsigned char>(head[0]);
        const auto b1 = static_cast<unsigned char>(head[1]);
        if (b0 == 0xFF && (b1 & 0xE0) == 0xE0 && (b1 & 0x06) != 0) return QStringLiteral("mp3");
    }
    return {};
}

// The file at filePath exists, can be read and is in one of the containers above; the error is a description for
// the user's log. A decoder finds what is wrong inside a file only while it plays.
inline Result<void, QString> checkAudioFile(const QString& filePath)
{
    using R = Result<void, QString>;
    const QFileInfo info(filePath);
    if (!info.isFile())
        return R::failure(QStringLiteral("The file \"") + info.fileName() + QStringLiteral("\" does not exist"));
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) return R::failure(file.errorString());
    if (audioContainerOf(file.read(16)).isEmpty()) {
        return R::failure(QStringLiteral("The file \"") + info.fileName() +
                          QStringLiteral("\" is not in a supported audio format"));
    }
    return R::success();
}

} // namespace platform
