// The drawing platform: images with PNG files, canvases (raster, Cairo,
// recording), bitmaps, fonts and the printer.
#pragma once

#include "kyn/graphics/bitmap.h"
#include "kyn/graphics/cairocanvas.h"
#include "kyn/graphics/canvas.h"
#include "kyn/graphics/fonts.h"
#include "kyn/graphics/image.h"
#include "kyn/graphics/printer.h"
#include "kyn/graphics/recordingcanvas.h"
