#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace battery {

// The built-in alert sounds among the program's resources: the folder
// "Resources/Sounds" beside the executable, which the build fills.
class SoundResources {
public:
    // The folder of this program (empty before a QCoreApplication exists).
    static SoundResources bundled();
    explicit SoundResources(QString directory) : directory_(std::move(directory)) {}

    const QString& directory() const { return directory_; }

    // The path of the resource name + "." + extension, when that file exists.
    // The one lookup of a single sound: a name that is not a plain file name
    // finds nothing.
    std::optional<QString> urlForResource(const QString& name, const QString& extension) const;
    // Paths of every resource with one of the extensions, from one listing of the folder: those of the first
    // extension first, then those of the next, each group sorted by file name.
    QStringList urlsForResources(const QStringList& extensions) const;

private:
    QString directory_;
};

} // namespace battery
