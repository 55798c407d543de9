#include "ui/dropdown/MenuBarSection.h"
