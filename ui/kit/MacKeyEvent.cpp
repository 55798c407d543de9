#include "ui/kit/MacKeyEvent.h"
