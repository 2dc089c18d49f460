// The platform layer: text types, the vocabulary types shared with the
// drawing layer, locale case rules, base classes, variant, the process-wide
// and the system's random generators, byte streams, text files, string list,
// path resolution, stored entry names and the working folder, replacing whole
// files, file attributes and searches, the native-dialog interface, module
// start-up, processor count and thread priority.
#pragma once

#include "kyn/platform/bytescan.h"
#include "kyn/platform/classes.h"
#include "kyn/platform/dialogs.h"
#include "kyn/platform/exceptions.h"
#include "kyn/platform/filesystem.h"
#include "kyn/platform/locale.h"
#include "kyn/platform/numconv.h"
#include "kyn/platform/path.h"
#include "kyn/platform/random.h"
#include "kyn/platform/replacefile.h"
#include "kyn/platform/startup.h"
#include "kyn/platform/storedname.h"
#include "kyn/platform/streams.h"
#include "kyn/platform/string.h"
#include "kyn/platform/stringlist.h"
#include "kyn/platform/sysrandom.h"
#include "kyn/platform/system.h"
#include "kyn/platform/textfile.h"
#include "kyn/platform/types.h"
#include "kyn/platform/variant.h"
