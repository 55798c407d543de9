#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

// A modal alert panel; buttons in order, the first the default.
struct ModalAlert {
    enum class Style { informational, warning };

    QString title;
    QString message;
    QStringList buttons;
    Style style = Style::informational;

    bool operator==(const ModalAlert&) const = default;
};
