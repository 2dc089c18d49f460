// Umbrella header of the filesys module.
#pragma once

#include "kyn/kynbase.h"
#include "kyn/filesys/fileops.h"
#include "kyn/filesys/sysqueries.h"
#include "kyn/filesys/pathutil.h"
#include "kyn/filesys/textfiles.h"
#include "kyn/filesys/savedialog.h"
