// Colour conversions are inline; this unit keeps the header compiled on its own.
#include "WinColor.h"
