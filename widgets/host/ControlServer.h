#pragma once

#include "widgets/host/WidgetHost.h"

#include <QtCore/QObject>
#include <QtNetwork/QLocalServer>

// The host's control socket: one JSON line per command, one JSON line back, from processes of the same user only.
// A line longer than kMaxControlLineBytes or one that does not parse gets an error reply; the connection stays.
namespace widgethost {

class ControlServer final : public QObject {
    Q_OBJECT
public:
    ControlServer(WidgetHost& host, QString socketPath, std::function<void(const QString&)> log);
    // False, with the reason logged, when the socket cannot be served (another host serves it).
    bool listen();

private:
    void accept();

    WidgetHost& host_;
    QString path_;
    std::function<void(const QString&)> log_;
    QLocalServer server_;
};

} // namespace widgethost
