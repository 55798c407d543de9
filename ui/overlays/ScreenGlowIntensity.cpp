#include "ui/overlays/ScreenGlowIntensity.h"
