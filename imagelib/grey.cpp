// Grey level mapping: one grey level per palette entry from weighted components, a
// brightness shift and the grey curve.
#include "imagelib/imagelib.h"

// Darkens the dark third to black, raises the middle tones steeply, saturates the light end.
const BYTE abGreyCurve[256] = {
      0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,  // 0-15
      0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,  // 16-31
      0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   1,   3,   5,   7,   9,  11,  // 32-47
     13,  15,  18,  20,  23,  25,  27,  29,  31,  33,  35,  37,  39,  41,  43,  45,  // 48-63
     49,  51,  53,  56,  58,  60,  62,  64,  67,  69,  72,  74,  77,  79,  81,  84,  // 64-79
     86,  88,  90,  92,  94,  96,  98, 100, 101, 103, 105, 107, 109, 111, 113, 115,  // 80-95
    116, 118, 120, 122, 124, 126, 128, 130, 131, 133, 135, 137, 138, 140, 142, 144,  // 96-111
    146, 147, 149, 150, 152, 153, 155, 156, 157, 159, 161, 163, 164, 165, 166, 167,  // 112-127
    168, 169, 170, 171, 172, 173, 174, 175, 176, 177, 178, 179, 180, 181, 182, 183,  // 128-143
    184, 185, 186, 187, 188, 189, 190, 191, 192, 193, 194, 195, 196, 197, 198, 199,  // 144-159
    200, 201, 202, 203, 204, 205, 206, 207, 208, 209, 210, 211, 212, 213, 214, 215,  // 160-175
    216, 217, 218, 219, 220, 221, 222, 223, 224, 225, 226, 227, 228, 229, 230, 231,  // 176-191
    232, 233, 234, 235, 236, 237, 238, 239, 240, 241, 242, 243, 244, 245, 246, 247,  // 192-207
    248, 249, 250, 251, 252, 253, 254, 255, 255, 255, 255, 255, 255, 255, 255, 255,  // 208-223
    255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,  // 224-239
    255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,  // 240-255
};

void MapGreyLevels(const RGB2* prgb, ULONG cEntries, PBYTE pbLevels, LONG lRedWeight, LONG lGreenWeight,
                   LONG lBlueWeight, LONG lBrightness) {
    // Widened so that caller-given weights cannot overflow; each division truncates toward zero.
    int64_t llShift = (int64_t)lBrightness * 254 / 100 - 127;
    for (ULONG i = 0; i < cEntries; ++i) {
        int64_t llSum = (int64_t)prgb[i].bRed * lRedWeight + (int64_t)prgb[i].bGreen * lGreenWeight +
                        (int64_t)prgb[i].bBlue * lBlueWeight;
        int64_t v = llSum / 100 + llShift;
        pbLevels[i] = abGreyCurve[v < 0 ? 0 : v > 255 ? 255 : v];
    }
}
