#include "ui/dropdown/DropdownMenuRows.h"
