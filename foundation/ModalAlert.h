#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace foundation {

// A modal alert panel; buttons in order, the first the default.
struct ModalAlert {
    enum class Style { informational, warning };

    QString title;
    QString message;
    QStringList buttons;
    Style style = Style::informational;
    // With a placeholder, the panel carries a secure text field (typed characters masked, 200 × 24 points) that has
    // the keyboard focus from the start.
    std::optional<QString> secureFieldPlaceholder = std::nullopt;

    bool operator==(const ModalAlert&) const = default;
};

// How a modal alert ended: the index of the button pressed (-1 for none) and the text of its secure field (empty
// without one).
struct ModalAlertAnswer {
    int button = -1;
    QString fieldText;

    bool operator==(const ModalAlertAnswer&) const = default;
};

} // namespace foundation
