#include <allegro.h>

#include "effects.h"
#include "packed.h"
