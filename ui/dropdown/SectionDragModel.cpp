#include "ui/dropdown/SectionDragModel.h"
