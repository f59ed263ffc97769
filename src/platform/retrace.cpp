#include "retrace.h"
