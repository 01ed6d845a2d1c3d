// Expansion of the packed colour lookup table.
//
// The packed form is a sequence of runs. Each run begins with a byte whose low four bits are
// the value; its high four bits are the length (1 to 15), or, when they are zero, the next
// byte is the length (1 to 255, 0 meaning 256).
#include <cstring>
#include "imagelib/imagelib.h"

ULONG UnpackLookup(const BYTE* pbPacked, ULONG cbPacked, PBYTE pbTable, ULONG cbTable) {
    ULONG cbDone = 0, iIn = 0;
    while (cbDone < cbTable && iIn < cbPacked) {
        BYTE b = pbPacked[iIn++];
        ULONG cRun = b >> 4;
        if (cRun == 0) {
            if (iIn == cbPacked) break;  // the length byte is missing
            cRun = pbPacked[iIn++];
            if (cRun == 0) cRun = 256;
        }
        if (cRun > cbTable - cbDone) break;  // a run that would overfill the table is not written
        memset(pbTable + cbDone, b & 0x0F, cRun);
        cbDone += cRun;
    }
    return cbDone;
}
