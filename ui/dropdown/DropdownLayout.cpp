#include "ui/dropdown/DropdownLayout.h"
