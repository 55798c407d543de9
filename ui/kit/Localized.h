#pragma once

// Views look up their texts through the application's one localized lookup.
#include "foundation/Localized.h"
