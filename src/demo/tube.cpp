#include "tube.h"
