/*
 * Makes an English LocalizationManager the process-wide one for as long as the object lives, with
 * its defaults and log kept in a temporary home.
 */
#pragma once

#include "foundation/LocalizationManager.h"
#include "foundation/LogManager.h"
#include "foundation/ProcessWide.h"
#include "platform/UserDefaults.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestLogEnvironment.h"

#include <QtCore/QStringList>

#include <memory>

// The English string tables, installed for one test, so identifier keys read as the catalogue words them.
class EnglishTables {
public:
    EnglishTables()
        : defaults_(QStringLiteral("io.tarnwick.ambrel"), home_.file(QStringLiteral("strings-defaults.json"))),
          log_(testing_support::testLogEnvironment(home_.paths().applicationSupport())),
          localization_(defaults_, log_, [] { return QStringList{QStringLiteral("en")}; }),
          installed_(foundation::ProcessWide<foundation::LocalizationManager>::install(localization_))
    {
    }

private:
    // The order matters: each member uses ones declared above it. Destruction runs the other way,
    // so the installation ends before the manager it installed is gone.
    testing_support::TempHome home_;
    platform::UserDefaults defaults_;
    foundation::LogManager log_;
    foundation::LocalizationManager localization_;
    foundation::ProcessWide<foundation::LocalizationManager>::Installation installed_;
};
