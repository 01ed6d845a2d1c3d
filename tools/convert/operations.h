// Picture operations of lumivane-convert, applied in command-line order.
#pragma once
#include <string>
#include <vector>
#include "imagelib/morlane2.h"

enum OperationKind {
    OP_MIRROR,      // left-right
    OP_INVERT,      // upside down
    OP_ROTATE,      // a quarter turn clockwise
    OP_NEGATIVE,
    OP_RESIZE,      // to ulA x ulB pixels
    OP_RESIZE_PERCENT,  // to ulA percent of each side
    OP_CROP,        // alRect: left, bottom, right (exclusive), top (exclusive)
    OP_CONVERT,     // conversion mode ulA
};

struct Operation {
    OperationKind kind = OP_MIRROR;
    ULONG ulA = 0, ulB = 0;
    LONG alRect[4] = {0, 0, 0, 0};
};

// Looks at argv[*pi]. Returns 1 when it is an operation option: the operation is appended and
// *pi is left on the option's last word. Returns 0 when it is not an operation option, and -1
// when it is one with a bad argument (the reason in strError).
int ParseOperationOption(int argc, char** argv, int* pi, std::vector<Operation>& ops, std::string& strError);

// Applies the operations in order; *ppbmd is replaced by each result (the previous block
// freed). Returns 0, or a library code with the reason in strError; *ppbmd is then the last
// good picture, still owned by the caller.
LONG ApplyOperations(const std::vector<Operation>& ops, PBITMAPDATAHEADER* ppbmd, std::string& strError);

// The lines of --help that describe the operation options.
const char* OperationsHelp();
