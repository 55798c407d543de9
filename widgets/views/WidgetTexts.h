#pragma once

#include "foundation/StringsTable.h"

#include <QtCore/QLocale>
#include <QtCore/QString>

#include <memory>
#include <optional>

namespace widgetmodel {
struct WidgetSnapshot;
} // namespace widgetmodel

namespace widgetviews {

// The widgets' texts in one widget's language. A widget host draws widgets of several languages at once, so each
// render carries its own translator instead of asking the process-wide language: the snapshot's `languageCode`
// when it names one, else the host's locale. The tables are the application's ten Localizable.strings, built
// into every program that links the widget views. A key the table lacks, or a language without a table, answers
// in English (the key itself).
//
// Immutable once made; any thread may use it.
class WidgetTranslator {
public:
    // English.
    WidgetTranslator();
    // The translator of `code` ("de", "zh-Hans", "pt-BR", …), matched to the ten languages as the in-app
    // language matches the system's; English for anything else. Each language's table is parsed once per process.
    static WidgetTranslator forLanguage(const QString& code);
    // The snapshot's language when it has a non-empty one, else `host`'s.
    static WidgetTranslator forSnapshot(const widgetmodel::WidgetSnapshot* snapshot, const QLocale& host);

    // The language code of the table in use ("en" without one).
    const QString& code() const { return code_; }
    QLocale locale() const { return QLocale(code_); }

    // The text for `englishKey`; the comment is the translator's note that goes with it in the tables.
    QString localized(const QString& englishKey, const char* comment) const;

    // The age from `from` to `to` in the system's relative style, in this language: "5 sec", "25 min",
    // "1 hr, 5 min", "2 days". A negative age reads as none ("0 sec").
    QString relativeAge(double seconds) const;

private:
    static WidgetTranslator parse(const QString& code);

    QString code_;
    std::shared_ptr<const foundation::StringsTable> table_;
};

} // namespace widgetviews
