#pragma once

#include "platform/Result.h"

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <vector>

namespace devicespage {

// Our reader of the inline markdown the translated texts carry: links "[label](target)", emphasis "*a*" or "_a_",
// strong "**a**" or "__a__", and backslash escapes of ASCII punctuation. Whitespace and line breaks are kept as
// written; there are no blocks (a "#" or "-" at the start of a line is text). Pure; any thread.
namespace inlinemarkdown {

// One stretch of text with one set of attributes.
struct Run {
    QString text;
    bool emphasis = false;
    bool strong = false;
    // Empty for text outside a link.
    QUrl link;
    bool operator==(const Run&) const = default;
};

struct ParseError {
    // Where in the text the broken markup starts (UTF-16 index).
    qsizetype position = 0;
    QString reason;
    bool operator==(const ParseError&) const = default;
};

// The runs of `text`, adjacent runs with equal attributes merged. An opener without its closer stays literal text,
// as a lone "*" or "[" is; a link whose target is opened with "](" but never closed, is empty, holds a blank or does
// not read as a URL is an error.
platform::Result<std::vector<Run>, ParseError> parse(const QString& text);

// The text without link markup: every "[label](target)" replaced by its label, by the regular expression
// \[([^\]]+)\]\([^)]*\); everything else as it stands.
QString stripLinks(const QString& text);

// The runs to show: parse()'s, or on an error the one plain run of stripLinks().
std::vector<Run> read(const QString& text);

// The runs as rich text for a label: escaped, emphasis as <i>, strong as <b>, links as <a> underlined in
// `linkColor` (a CSS colour), line breaks as <br>.
QString toRichText(const std::vector<Run>& runs, const QString& linkColor);

// The runs' text alone.
QString plainText(const std::vector<Run>& runs);

} // namespace inlinemarkdown

} // namespace devicespage
