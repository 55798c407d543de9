#pragma once

#include "platform/MainThreadWaits.h"

#include <gtest/gtest.h>

// A waiting call made on the main thread while a scheduler delivers work there fails the running test, naming the
// call; the test goes on, so every such call of one test is reported.
inline void installWaitingCallCheck()
{
    platform::mainthreadwaits::setHandler([](const QString& what) {
        ADD_FAILURE() << "waiting call on the main thread while its loop runs: " << what.toStdString();
    });
}
