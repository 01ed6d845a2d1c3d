// One input file through lumivane-convert: read, apply the operations, write or describe.
#pragma once
#include <string>
#include <vector>
#include "tools/convert/options.h"

// Converts pszInput to pszOutput ("-" for standard output) in idOutput, or OUTPUT_UNSET to take
// the format from the output's extension. Failures are reported on standard error with the
// file name. Returns true on success.
bool ConvertFile(const std::string& strInput, const std::string& strOutput, ULONG idOutput,
                 const std::vector<Operation>& ops);
// Prints the tab-separated description of the input (or its error text) to standard output.
bool DescribeFile(const std::string& strInput, const std::vector<Operation>& ops);
