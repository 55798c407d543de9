#pragma once

// Battery texts go through the application's one localized lookup.
#include "foundation/Localized.h"
