// The texts lumivane-convert shows for failures: the program's own texts for the picture
// codes, and the error code with its text for everything else.
#pragma once
#include <string>
#include "platform/types.h"

// "Unrecognized bitmap format." and so on, or "Error reading image. (error 2: file not found)".
std::string ReadFailureText(LONG lCode);
// "Error saving file. (error 112: disk full)".
std::string SaveFailureText(LONG lCode);
// "Error reading image. (error 110: file not found)": the code the open gave, and why.
std::string MissingFileText(LONG lCode);
