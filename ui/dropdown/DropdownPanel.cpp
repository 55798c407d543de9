#include "ui/dropdown/DropdownPanel.h"
