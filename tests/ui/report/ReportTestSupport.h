/*
 * Gives a test its own localization manager, kept apart from the user's settings by a temporary
 * home, and installs it process-wide so that code looking up strings finds it.
 */
#pragma once

#include "foundation/LocalizationManager.h"
#include "foundation/LogManager.h"
#include "foundation/ProcessWide.h"
#include "platform/UserDefaults.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestLogEnvironment.h"

#include <QtCore/QStringList>

// The shipped string tables in a language the test can change, installed for one test.
class ReportTables {
public:
    explicit ReportTables(foundation::AppLanguage language = foundation::AppLanguage::en)
        : defaults_(QStringLiteral("io.tarnwick.ambrel"), home_.file(QStringLiteral("strings-defaults.json"))),
          log_(testing_support::testLogEnvironment(home_.paths().applicationSupport())),
          localization_(defaults_, log_, [] { return QStringList{QStringLiteral("en")}; }),
          installed_(foundation::ProcessWide<foundation::LocalizationManager>::install(localization_))
    {
        // Set explicitly, so the language follows the argument and not the list of preferred
        // languages passed above.
        localization_.setLanguage(language);
    }

    foundation::LocalizationManager& localization() { return localization_; }

private:
    // Declaration order is construction order: each member uses earlier ones. In reverse, the
    // installation ends before the manager it points to is destroyed.
    testing_support::TempHome home_;
    platform::UserDefaults defaults_;
    foundation::LogManager log_;
    foundation::LocalizationManager localization_;
    foundation::ProcessWide<foundation::LocalizationManager>::Installation installed_;
};
