#pragma once

#include "widgets/bridge/WidgetSnapshotBuilder.h"

#include <QtCore/QObject>

namespace widgetbridge {

// The live state the bridge publishes, as one value, and the announcement that some of it moved. The application's
// own is LiveWidgetSources; tests drive a fake. Main thread only.
class WidgetSources : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The state now, read from the services.
    virtual WidgetLiveState read() const = 0;

Q_SIGNALS:
    // One of the watched values changed (or was assigned again).
    void changed();
};

} // namespace widgetbridge
