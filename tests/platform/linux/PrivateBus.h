#pragma once

#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTemporaryFile>
#include <QtDBus/QDBusConnection>

// A message bus of the test's own (dbus-daemon on a temporary socket, with no service folders, so nothing is ever
// started by activation), so a test never reaches the user's session or the system's services. isRunning() is
// false where dbus-daemon is missing; tests skip then.
class PrivateBus {
public:
    PrivateBus()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty() || !socketFolder_.isValid() || !config_.open()) return;
        // The socket goes into a folder of the bus's own: the daemon is killed, so it never removes its socket, and
        // the folder takes it along.
        config_.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                      "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">"
                      "<busconfig><type>session</type><listen>unix:dir=" +
                      socketFolder_.path().toHtmlEscaped().toUtf8() +
                      "</listen><auth>EXTERNAL</auth>"
                      "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                      "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy>"
                      "</busconfig>");
        config_.flush();
        process_.start(daemon, {QStringLiteral("--config-file=") + config_.fileName(), QStringLiteral("--nofork"),
                                QStringLiteral("--print-address")});
        if (!process_.waitForStarted()) return;
        // The address may arrive in pieces, and a partial one is no address.
        while (!process_.canReadLine())
            if (!process_.waitForReadyRead(5000)) return;
        address_ = QString::fromUtf8(process_.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        process_.kill();
        process_.waitForFinished();
        for (const QString& name : names_)
            QDBusConnection::disconnectFromBus(name);
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool isRunning() const { return !address_.isEmpty(); }
    // A connection of its own to the bus under the given name, dropped with the bus.
    QDBusConnection connect(const QString& name)
    {
        names_ << name;
        return QDBusConnection::connectToBus(address_, name);
    }

private:
    QTemporaryDir socketFolder_;
    QTemporaryFile config_;
    QProcess process_;
    QString address_;
    QStringList names_;
};
