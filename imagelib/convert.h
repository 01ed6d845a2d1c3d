// Internal routines of the colour conversion, shared with their tests and benchmarks.
#pragma once
#include "imagelib/imagelib.h"
#include "platform/cp/cpdefs.h"

// Two rows of error terms for the serpentine error diffusion: cx + 2 positions each (times
// three channels for colour), position p + 1 holding the error of pixel p.
struct DITHERROWS {
    LONG* plCurrent;
    LONG* plNext;
};

// Allocates zeroed error rows for cx pixels of cChannels channels each; returns 0 or
// ERROR_NOT_ENOUGH_MEMORY (nothing allocated).
LONG AllocateDitherRows(ULONG cx, ULONG cChannels, DITHERROWS* prows);
void FreeDitherRows(DITHERROWS* prows);

// Sharpens grey levels in place: every pixel with four neighbours moves away from their mean.
// pbWork holds 2 * cx bytes of scratch space.
void SharpenPixels(PBYTE pbArea, ULONG cx, ULONG cy, PBYTE pbWork);

// Error diffusion over grey levels to black (0) and white (1), and to the 16 grey shades.
// The cancel flag (may be null) is read before each row.
void DitherMono(PBYTE pbArea, ULONG cx, ULONG cy, DITHERROWS* prows, volatile ULONG* pfCancel);
void DitherGrey16(PBYTE pbArea, ULONG cx, ULONG cy, DITHERROWS* prows, volatile ULONG* pfCancel);
// Error diffusion in colour to the standard colours through the lookup table; the source
// colour of each pixel is prgbPalette[its index]. prows has three channels.
void DitherColor16(PBYTE pbArea, ULONG cx, ULONG cy, const RGB2* prgbPalette,
                   const RGB2* prgbTarget, const BYTE* pbLookup, DITHERROWS* prows,
                   volatile ULONG* pfCancel);
