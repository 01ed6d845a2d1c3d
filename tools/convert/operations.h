// Picture operations of lumivane-convert, applied in command-line order.
#pragma once
#include <string>
#include <vector>
#include "imagelib/morlane2.h"

struct Operation {
    int iKind = 0;          // which operation (operations.cpp's own numbering)
    ULONG ulA = 0, ulB = 0; // sizes, percentages or modes
    LONG alRect[4] = {0, 0, 0, 0};
};

// Looks at argv[*pi]. Returns 1 when it is an operation option: the operation is appended and
// *pi is left on the option's last word. Returns 0 when it is not an operation option, and -1
// when it is one with a bad argument (the reason in strError).
int ParseOperationOption(int argc, char** argv, int* pi, std::vector<Operation>& ops, std::string& strError);

// Applies the operations in order; *ppbmd is replaced by each result (the previous block
// freed). Returns 0, or a library code with the reason in strError.
LONG ApplyOperations(const std::vector<Operation>& ops, PBITMAPDATAHEADER* ppbmd, std::string& strError);

// The lines of --help that describe the operation options.
const char* OperationsHelp();
