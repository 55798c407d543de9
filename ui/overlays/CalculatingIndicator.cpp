#include "ui/overlays/CalculatingIndicator.h"
