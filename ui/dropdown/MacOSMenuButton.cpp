#include "ui/dropdown/MacOSMenuButton.h"
