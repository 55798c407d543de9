#pragma once

#include <QtCore/QStringView>

#include <optional>
#include <span>

namespace widgetmodel {

// The enumerations of the widget model travel as the text of their case names. Each one declares
// `QString rawValue(E)` beside it and specialises allCases<E>.

// Every case of an enumeration in declaration order.
template <class E> std::span<const E> allCases();

// The case whose raw value is exactly raw (case-sensitive); none for any other text.
template <class E> std::optional<E> fromRawValue(QStringView raw)
{
    for (const E candidate : allCases<E>())
        if (raw == rawValue(candidate)) return candidate;
    return std::nullopt;
}

} // namespace widgetmodel
