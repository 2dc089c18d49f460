// Compiled with the include path of the base module only: the header of a
// later module must not be found.
#include "kyn/dstruct.h"
