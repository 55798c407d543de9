#include "ui/overlays/GlowWindow.h"
