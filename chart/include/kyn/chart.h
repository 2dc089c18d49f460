// Chart graphics primitives: marks, frames, crosshair, date/time label
// settings and the text label with its XML form.
#pragma once

#include "kyn/chart/crosshair.h"
#include "kyn/chart/marks.h"
#include "kyn/chart/textlabel.h"
