#pragma once

#include "platform/Result.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace iconhelp {

// Writes the help card in every variant for review by eye into `dir` (created when missing):
// "help-card-<variant>.png" for rescue (also the card the shell shows after a ⌘-drag), named-manager, notch and
// manager, "celebration.png", and the icon-style picker with its menu open in both
// appearances ("icon-picker-light.png", "icon-picker-dark.png"). Each card is drawn over a plain dark desktop,
// at 2×, on a stand-in Mac whose icon is hidden (Ice running for the named-manager card). Returns the files
// written, or the reason nothing could be. Needs a QApplication.
//
// `check`, when given, vets every widget tree before it is drawn (the picker's open menu too); the reason it gives
// fails that shot, named with it.
using ShotCheck = std::function<std::optional<QString>(const QWidget&)>;
platform::Result<QStringList, QString> renderHelpCardGallery(const QString& dir, const ShotCheck& check = {});

} // namespace iconhelp
