/*
 * Chains a filtering message handler in front of the one Qt had, whose pointer is kept for
 * forwarding.
 */
#include "platform/qt/UnsupportedWindowNotes.h"

#include <QtCore/QtGlobal>

namespace platform {

namespace {

QtMessageHandler previous = nullptr;

void filter(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // QPlatformWindow's and QPlatformIntegration's defaults word them all so.
    if (type == QtWarningMsg && message.startsWith(QLatin1String("This plugin does not support"))) return;
    if (previous) previous(type, context, message);
}

} // namespace

void silenceUnsupportedWindowNotes()
{
    // A second installation would get filter itself back as the previous handler, and forwarding
    // would then recurse without end.
    if (previous) return;
    previous = qInstallMessageHandler(filter);
}

} // namespace platform
