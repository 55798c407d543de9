#include "ui/overlays/AccessibilitySettingsLink.h"
