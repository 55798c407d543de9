#pragma once

#include "platform/Result.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace shots {

// Writes "symbols.png" into `dir` (created when missing): every symbol name the map holds, sorted, each drawn at
// 24 pt in black with its name beneath, in a grid on white, to check by eye that each glyph reads as the system
// symbol of its name. The map covers every name the sources use (SymbolMapTest checks it), so the sheet shows all
// of them. Returns the file written, or the reason it could not be. Needs a QGuiApplication.
platform::Result<QStringList, QString> renderSymbolSheet(const QString& dir);

} // namespace shots
