#include "common/blocks.h"
