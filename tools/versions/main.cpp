// Prints the version lines of the runtime and of both libraries, one after the other, as the
// program writes them into its diagnostic log.
#include <cstdio>
#include "imagelib/morlane2.h"
#include "runtime/runtime.h"
#include "utility/morlane1.h"

int main() {
    char szLines[3 * 128];
    int cch = RtVersion(szLines);
    cch += (int)GETVERSIONMORLANE1(szLines + cch);
    cch += GETVERSIONMORLANE2(szLines + cch);
    fwrite(szLines, 1, (size_t)cch, stdout);
    return 0;
}
