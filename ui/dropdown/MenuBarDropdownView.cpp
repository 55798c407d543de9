#include "ui/dropdown/MenuBarDropdownView.h"
