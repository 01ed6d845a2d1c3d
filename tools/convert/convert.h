// One input file through lumivane-convert: read, apply the operations, write or describe.
#pragma once
#include <string>
#include <vector>
#include "tools/convert/options.h"

// Converts strInput ("-" for standard input) to strOutput ("-" for standard output) in idOutput,
// or OUTPUT_UNSET to take the format from the output's extension. Failures are appended to
// *pstrLog as lines for standard error, each with the file name. Returns true on success.
// Several conversions may run at once on different threads.
bool ConvertFile(const std::string& strInput, const std::string& strOutput, ULONG idOutput,
                 const std::vector<Operation>& ops, std::string* pstrLog);
// Prints the tab-separated description of the input (or its error text) to standard output.
bool DescribeFile(const std::string& strInput, const std::vector<Operation>& ops);
