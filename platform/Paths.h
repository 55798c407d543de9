#pragma once

#include <QtCore/QString>

#include <optional>

namespace platform {

class Entitlements;

// Where the application keeps its files. With AMBREL_HOME set every folder lives
// under that one root in a Mac-like tree, so tests and ./run never touch the
// user's real files:
//   $AMBREL_HOME/Library/Application Support
//   $AMBREL_HOME/Library/Caches
//   $AMBREL_HOME/Library/Preferences                 (user defaults, one JSON file per domain)
//   $AMBREL_HOME/Library/Group Containers/<group>
//   $AMBREL_HOME/tmp
//   $AMBREL_HOME/run                                 (sockets and cross-process notifications)
// Without it the XDG base directories are used instead.
// Folders are named, not created; callers create what they write into.
class Paths {
public:
    static constexpr const char* kHomeVariable = "AMBREL_HOME";
    static constexpr const char* kAppGroup = "K8ZRW2NQ5T.io.tarnwick.ambrel";

    // Reads AMBREL_HOME (and the XDG variables) from the process environment.
    static Paths fromEnvironment();
    // The Mac-like tree under root.
    static Paths underRoot(const QString& root);
    // The home ./run gives the programs of a build folder: <build>/run-home, when `executable` is
    // <build>/bin/<name> of a CMake build folder (one holding CMakeCache.txt); none for any other program.
    static std::optional<QString> buildTreeHome(const QString& executable);
    // Sets AMBREL_HOME to the running program's buildTreeHome when it is unset or empty, so a program typed from a
    // build folder reaches the system ./run started there, writes nothing outside it, and hands the same home to
    // what it starts. Call first thing in main, before anything reads the environment.
    static void adoptBuildTreeHome();
    // Under AMBREL_HOME with no XDG_RUNTIME_DIR, points it at <AMBREL_HOME>/run/xdg (made, mode 0700), so the
    // libraries that keep runtime files there (Qt, the sound server's client) do not fall back to the user's home or
    // a shared folder of /tmp. Call in main, before the application object exists.
    static void keepRuntimeFilesUnderHome();

    QString applicationSupport() const { return applicationSupport_; }
    QString caches() const { return caches_; }
    QString preferences() const { return preferences_; }
    QString temporary() const { return temporary_; }
    QString runtime() const { return runtime_; }
    // Where an app group's container lies, whoever asks (the group's own defaults live in it).
    QString groupContainer(const QString& group = QString::fromLatin1(kAppGroup)) const;
    // The container as the system's lookup answers it: none when the process lacks the group's entitlement,
    // as on the Mac. Not created.
    std::optional<QString> groupContainer(const Entitlements& entitlements,
                                          const QString& group = QString::fromLatin1(kAppGroup)) const;
    // The file of an app group's defaults suite, kept inside the group's container as the Mac keeps it:
    // <container>/Library/Preferences/<group>.json.
    QString groupDefaults(const QString& group = QString::fromLatin1(kAppGroup)) const;
    // The Unix socket of a Mach service (the XPC stand-in): <runtime>/<serviceName>.sock, except for a
    // privileged service outside AMBREL_HOME, which lives in the root-owned /run/ambrel.
    QString machServiceSocket(const QString& serviceName, bool privileged) const;
    // The root when AMBREL_HOME is in use, else empty.
    QString root() const { return root_; }

private:
    QString root_;
    QString applicationSupport_;
    QString caches_;
    QString preferences_;
    QString temporary_;
    QString runtime_;
    QString groupContainers_;
};

} // namespace platform
