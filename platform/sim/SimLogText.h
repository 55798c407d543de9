#pragma once

#include <QtCore/QString>

namespace platform {

// Text from outside (a client's event names, a folder path) made safe inside one log line of
// the simulator or its clients, which cannot link the application's own escaper: control
// characters, the Unicode line and paragraph separators and the bidirectional controls become
// escapes ("\n", "\u{202E}"), a backslash becomes "\\", and more than maxLength characters are
// cut with "…", so no value can start a line of its own or disguise the text around it.
QString escapedSimLogText(const QString& text, qsizetype maxLength = 200);

} // namespace platform
