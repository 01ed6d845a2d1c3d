// Formatted output into a caller's buffer.
#include "runtime/runtime.h"

#include <cstdarg>
#include <cstdio>

extern "C" {

int RtSprintf(char* pszBuffer, const char* pszFormat, ...) {
    va_list args;
    va_start(args, pszFormat);
    int cch = std::vsprintf(pszBuffer, pszFormat, args);
    va_end(args);
    return cch;
}

// Writes at most cbBuffer - 1 characters and always ends the text when cbBuffer > 0;
// returns the characters actually written, so the result can be used to append behind it.
int RtSnprintf(char* pszBuffer, size_t cbBuffer, const char* pszFormat, ...) {
    va_list args;
    va_start(args, pszFormat);
    int cch = std::vsnprintf(pszBuffer, cbBuffer, pszFormat, args);
    va_end(args);
    if (cch < 0) {
        if (cbBuffer > 0) pszBuffer[0] = '\0';
        return 0;
    }
    if (cbBuffer == 0) return 0;
    return size_t(cch) < cbBuffer ? cch : int(cbBuffer - 1);
}

}  // extern "C"
