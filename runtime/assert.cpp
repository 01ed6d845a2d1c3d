// Assertion report: the failed expression with its source file and line, then the program ends.
// Lines end in CR LF like the rest of the diagnostic log that standard error may be sent to.
#include "runtime/runtime.h"

#include <cstdio>
#include <cstdlib>

extern "C" [[noreturn]] void RtAssertFail(const char* pszExpr, const char* pszFile, int iLine) {
    std::fprintf(stderr, "Assertion failed: %s, file %s, line %d\r\n", pszExpr, pszFile, iLine);
    std::fflush(stderr);
    std::abort();
}
