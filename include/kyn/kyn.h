// Everything of kynbasepack: the umbrella header of every module, in layer
// order. The GTK save dialog (kyn/gtk/savedialog.h) belongs to the library
// kynbasepack_gtk beside it and is included on its own.
#pragma once

#include "kyn/platform.h"
#include "kyn/graphics.h"
#include "kyn/univconst.h"
#include "kyn/kynbase.h"
#include "kyn/kyncolors.h"
#include "kyn/stringl.h"
#include "kyn/streams.h"
#include "kyn/chart.h"
#include "kyn/htmlsupport.h"
#include "kyn/dstruct.h"
#include "kyn/cpuid.h"
#include "kyn/filesys.h"
