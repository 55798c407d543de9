/*
 * Turns starting at login on and off by writing or deleting one desktop entry file, and reads the
 * state back from that file. Nothing is cached: status() reads the entry again on each call, so a
 * change made by the desktop or the user shows at once. registerItem() makes the folder, builds
 * the text through desktopEntry() and execValue(), and replaces the file. Failures of either
 * change leave through autostartError(), which gives them one domain and a code that is never 0.
 */
#include "platform/linux/XdgAutostartLoginItem.h"

#include "platform/AtomicFile.h"
#include "platform/SafeFile.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QList>

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace platform {

namespace {

// An autostart entry is a few lines; anything larger is not ours to parse.
constexpr qint64 kMaxEntryBytes = 64 * 1024;

QString configHome()
{
    // Unset and empty are treated alike: both fall through to the default below the home folder.
    const QByteArray xdg = qgetenv("XDG_CONFIG_HOME");
    // The base-directory rules say a relative XDG_CONFIG_HOME is to be ignored.
    if (!xdg.isEmpty() && QDir::isAbsolutePath(QString::fromLocal8Bit(xdg))) return QString::fromLocal8Bit(xdg);
    return QDir::homePath() + QStringLiteral("/.config");
}

// The Exec value: the program as one quoted argument (characters that are special inside quotes take a backslash),
// then the string escapes of every value (a backslash doubled, control characters written out) and the field-code
// escape of a percent sign.
QString execValue(const QString& program)
{
    // Two passes, and their order matters: the second must also double the backslashes the first
    // one added. So a$b becomes a\$b and then a\\$b, and a single backslash in the path ends up as
    // four.
    QString quoted = QStringLiteral("\"");
    for (const QChar c : program) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted += QLatin1Char('"');

    QString value;
    // A line break in the path is written out as two characters here, so it cannot end the Exec
    // line and start another key.
    for (const QChar c : quoted) {
        if (c == QLatin1Char('\\'))
            value += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            value += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            value += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r'))
            value += QStringLiteral("\\r");
        else if (c == QLatin1Char('%'))
            value += QStringLiteral("%%");
        else
            value += c;
    }
    return value;
}

LoginItemError autostartError(int systemError, const QString& what)
{
    // 0 means the failing call gave no errno; it becomes kUnknownFailure (-1), so that an error
    // never carries a code that reads as success.
    const std::int64_t code = systemError != 0 ? systemError : XdgAutostartLoginItem::kUnknownFailure;
    return {code, QString::fromLatin1(XdgAutostartLoginItem::kErrorDomain), what};
}

} // namespace

QString XdgAutostartLoginItem::autostartFolder(const Paths& paths)
{
    const QString base = paths.root().isEmpty() ? configHome() : QDir(paths.root()).filePath(QStringLiteral(".config"));
    return QDir(base).filePath(QStringLiteral("autostart"));
}

QByteArray XdgAutostartLoginItem::desktopEntry(const QString& executablePath)
{
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=Ambrel\n"
                                        "Comment=Battery status in the menu bar\n"
                                        "Exec=%1\n"
                                        "Terminal=false\n"
                                        "X-GNOME-Autostart-enabled=true\n")
                             .arg(execValue(executablePath));
    return text.toUtf8();
}

// A small line parser: the first Hidden key inside the main group decides, and without one the
// entry counts as shown. Spaces around key and value are ignored, so "Hidden = true" hides the
// entry, while "Hidden=True" does not, as the comparison is case-sensitive.
bool XdgAutostartLoginItem::isHidden(const QByteArray& entry)
{
    bool inMainGroup = false;
    for (const QByteArray& raw : entry.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('[')) {
            // Any other group header switches this off again, so a Hidden key in an action's group
            // has no effect.
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        if (!inMainGroup || line.startsWith('#')) continue;
        const qsizetype equals = line.indexOf('=');
        if (equals < 0) continue;
        if (line.left(equals).trimmed() == "Hidden") return line.mid(equals + 1).trimmed() == "true";
    }
    return false;
}

XdgAutostartLoginItem::XdgAutostartLoginItem(QString autostartFolder, QString executablePath)
    : folder_(std::move(autostartFolder)), executablePath_(std::move(executablePath))
{
}

QString XdgAutostartLoginItem::entryPath() const
{
    return QDir(folder_).filePath(QString::fromLatin1(kEntryFileName));
}

LoginItemStatus XdgAutostartLoginItem::status()
{
    SafeFile::Options options;
    options.maxBytes = kMaxEntryBytes;
    const auto entry = SafeFile::readAll(entryPath(), options);
    // Missing, or unreadable to the desktop as much as to us: nothing starts at login.
    if (!entry) return LoginItemStatus::notRegistered;
    return isHidden(entry.value()) ? LoginItemStatus::notRegistered : LoginItemStatus::enabled;
}

Result<void, LoginItemError> XdgAutostartLoginItem::registerItem()
{
    using R = Result<void, LoginItemError>;
    // mkpath also succeeds when the folder already exists; on failure it reports no errno, hence
    // the 0.
    if (!QDir().mkpath(folder_)) return R::failure(autostartError(0, QStringLiteral("Could not create ") + folder_));
    AtomicFile::Options options;
    options.mode = 0644;
    const auto written = AtomicFile::write(entryPath(), desktopEntry(executablePath_), options);
    if (!written) return R::failure(autostartError(written.error().systemError, written.error().describe()));
    return R::success();
}

Result<void, LoginItemError> XdgAutostartLoginItem::unregisterItem()
{
    using R = Result<void, LoginItemError>;
    const QByteArray path = QFile::encodeName(entryPath());
    // An entry that is already gone is the wanted outcome, so calling this twice succeeds both
    // times.
    if (::unlink(path.constData()) == 0 || errno == ENOENT) return R::success();
    // Kept before the message is built, since the calls that build it may change errno.
    const int error = errno;
    return R::failure(
        autostartError(error, entryPath() + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error))));
}

} // namespace platform
