#pragma once

#include "app/SoftwareUpdateManager.h"

// The driver without an update framework: it never downloads or runs anything.
class NullSoftwareUpdateManager final : public SoftwareUpdateManager {
public:
    // SoftwareUpdateManager:
    void start() override {}
};
