// The size at which the preview control shows a picture.
#pragma once
#include "platform/types.h"

struct PREVIEWSIZE {
    LONG cx, cy;
};

// A picture that fits the window keeps its size; a larger one gets the largest size of its
// aspect ratio that fits.
PREVIEWSIZE PreviewSize(LONG cxWindow, LONG cyWindow, LONG cxPicture, LONG cyPicture);
