#include "ui/overlays/OverlayWindow.h"
