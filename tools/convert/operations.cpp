// Placeholder until the picture operations land: no option is an operation.
#include "tools/convert/operations.h"

int ParseOperationOption(int, char**, int*, std::vector<Operation>&, std::string&) { return 0; }
LONG ApplyOperations(const std::vector<Operation>&, PBITMAPDATAHEADER*, std::string&) { return 0; }
const char* OperationsHelp() { return ""; }
