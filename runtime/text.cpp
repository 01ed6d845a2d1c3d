// Integer to text, first-of-set and upper-casing.
#include "runtime/runtime.h"

#include <cstring>

extern "C" {

// Radix 10 gives a leading minus for negative values; other radixes show the value's bits
// as unsigned. A radix outside 2..36 gives an empty text.
char* RtItoa(int iValue, char* pszBuffer, int iRadix) {
    if (iRadix < 2 || iRadix > 36) {
        pszBuffer[0] = '\0';
        return pszBuffer;
    }
    static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    bool fNegative = iRadix == 10 && iValue < 0;
    unsigned int u = fNegative ? 0u - unsigned(iValue) : unsigned(iValue);
    char achReversed[40];
    int cch = 0;
    do {
        achReversed[cch++] = kDigits[u % unsigned(iRadix)];
        u /= unsigned(iRadix);
    } while (u != 0);
    char* p = pszBuffer;
    if (fNegative) *p++ = '-';
    while (cch > 0) *p++ = achReversed[--cch];
    *p = '\0';
    return pszBuffer;
}

char* RtStrpbrk(const char* psz, const char* pszSet) {
    return const_cast<char*>(std::strpbrk(psz, pszSet));
}

// Only the letters a to z are changed, whatever the locale.
char* RtStrupr(char* psz) {
    for (char* p = psz; *p; ++p)
        if (*p >= 'a' && *p <= 'z') *p = char(*p - 'a' + 'A');
    return psz;
}

}  // extern "C"
