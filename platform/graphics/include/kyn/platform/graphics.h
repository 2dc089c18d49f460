// The drawing platform: canvases (raster, Cairo, recording), bitmaps, fonts
// and the printer.
#pragma once

#include "kyn/platform/graphics/bitmap.h"
#include "kyn/platform/graphics/cairocanvas.h"
#include "kyn/platform/graphics/canvas.h"
#include "kyn/platform/graphics/fonts.h"
#include "kyn/platform/graphics/printer.h"
#include "kyn/platform/graphics/recordingcanvas.h"
