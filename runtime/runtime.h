// The shared runtime: tagged heap, assertions, formatting, a few string routines,
// sorting, square root, thread start and the runtime's version line.
#pragma once
#include <cstddef>
#include "platform/types.h"

extern "C" {

// Tagged heap: every allocation and release carries the caller's source file and line.
void* RtAlloc(size_t cb, const char* pszFile, int iLine);
void RtFree(void* pv, const char* pszFile, int iLine);
// Blocks of the tagged heap not yet released and their bytes: lets tests find leaks.
void RtHeapStats(size_t* pcBlocks, size_t* pcbBytes);

// Assertion report: writes the expression, file and line to standard error and ends the program.
[[noreturn]] void RtAssertFail(const char* pszExpr, const char* pszFile, int iLine);

// Formatted output into a buffer; returns the number of characters written without the zero.
int RtSprintf(char* pszBuffer, const char* pszFormat, ...) __attribute__((format(printf, 2, 3)));
int RtSnprintf(char* pszBuffer, size_t cbBuffer, const char* pszFormat, ...)
    __attribute__((format(printf, 3, 4)));

char* RtItoa(int iValue, char* pszBuffer, int iRadix);
char* RtStrpbrk(const char* psz, const char* pszSet);
char* RtStrupr(char* psz);
void RtSort(void* pBase, size_t cElements, size_t cbElement, int (*pfnCompare)(const void*, const void*));
double RtSqrt(double d);

// Starts a thread with the given stack size; returns its identifier, or (TID)-1 on failure.
TID RtBeginThread(void (*pfnThread)(void*), ULONG cbStack, void* pArg);

// One line describing the runtime, written like the modules' version lines.
int RtVersion(char* pszBuffer);

}  // extern "C"

#define RTALLOC(cb) RtAlloc((cb), __FILE__, __LINE__)
#define RTFREE(p) RtFree((p), __FILE__, __LINE__)
#define RTASSERT(expr) ((expr) ? (void)0 : RtAssertFail(#expr, __FILE__, __LINE__))
