#pragma once

#include "platform/SystemSounds.h"

#include <QtCore/QStringList>

// System sounds in tests: records each sound by name ("Glass", …) and the beep as "beep", playing nothing.
class FakeSystemSounds final : public platform::SystemSounds {
public:
    QStringList played;

    // Interface: platform::SystemSounds
    void play(const QString& name) override
    {
        if (isKnownName(name)) played << name;
    }
    void beep() override { played << QStringLiteral("beep"); }
};
