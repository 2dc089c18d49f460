// Base module: shared types, enumerations and their XML names, the error
// family, progress globals, language tables, the numeric text scanners and
// the floating-point scanning machine they share with the stream scanners.
#pragma once

#include "kyn/kynbase/errors.h"
#include "kyn/kynbase/fpscan.h"
#include "kyn/kynbase/langtables.h"
#include "kyn/kynbase/numscan.h"
#include "kyn/kynbase/progress.h"
#include "kyn/kynbase/types.h"
#include "kyn/kynbase/xmlnames.h"
#include "kyn/platform.h"
#include "kyn/univconst.h"
