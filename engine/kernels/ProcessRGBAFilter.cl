/* The blend that ends a detail or halation blur. */
#include "BlendKernel.h"
