// The command line of lumivane-convert.
#pragma once
#include <string>
#include <vector>
#include "tools/convert/operations.h"

// Output formats: the library's writable format ids, and the tool's own PPM.
#define OUTPUT_UNSET 0xFFFFFFFFu
#define OUTPUT_PPM 0u

struct ConvertOptions {
    std::vector<std::string> inputs;
    std::string strOutput;              // file, directory, "-" for standard output, or empty
    ULONG idOutput = OUTPUT_UNSET;      // from --format; OUTPUT_UNSET: from the output's extension
    bool fInfo = false;
    bool fHelp = false;
    bool fVersion = false;
    unsigned cJobs = 0;                 // from --jobs; 0: one per processor
    std::vector<Operation> operations;
};

// Fills the options from argv. Returns true, or false with the reason in strError.
bool ParseCommandLine(int argc, char** argv, ConvertOptions& opts, std::string& strError);

// The format named by --format (os2bmp1, os2bmp2, winbmp, gif, pcx, tiff, ppm), or OUTPUT_UNSET.
ULONG FormatByName(const std::string& strName);
// The format for an output file's extension, or OUTPUT_UNSET. A ".bmp" output keeps the BMP
// variant of the input (idInput) and is a Windows 3.x bitmap otherwise.
ULONG FormatByExtension(const std::string& strPath, ULONG idInput);
// The extension a file of the format gets in an output directory ("bmp", "gif", ...).
const char* ExtensionOf(ULONG idOutput);

void PrintUsage(std::FILE* pf);
