/*
 * Turns the command line into a ConvertOptions and maps output formats to and from names and file
 * extensions. ParseCommandLine walks argv once: plain words become inputs, dash words go to
 * ParseOption, and what that does not know goes on to ParseOperationOption. They share one index
 * by pointer, and whoever takes a separate value advances it, so the loop resumes after that
 * value. One format table serves the lookups by name, by extension and by id. On a bad argument
 * parsing stops with the reason in strError, and the options read so far stay set.
 */
#include "tools/convert/options.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

struct FORMATNAME {
    const char* pszName;
    ULONG idOutput;
    const char* pszExtension;
};

// The three BMP rows share one extension, so "bmp" cannot be mapped back through this table;
// FormatByExtension settles it from the input's variant instead.
const FORMATNAME aFormatNames[] = {
    {"os2bmp1", FMT_OS2BMP1, "bmp"}, {"os2bmp2", FMT_OS2BMP2, "bmp"}, {"winbmp", FMT_WINBMP, "bmp"},
    {"gif", FMT_GIF, "gif"},         {"pcx", FMT_PCX, "pcx"},         {"tiff", FMT_TIFF, "tif"},
    {"ppm", OUTPUT_PPM, "ppm"},
};

bool IsBmpVariant(ULONG id) { return id == FMT_OS2BMP1 || id == FMT_OS2BMP2 || id == FMT_WINBMP; }

// The value of an option given as "--name=value" or as "--name value"; false if it is missing.
bool TakeValue(int argc, char** argv, int* pi, const char* pszInline, std::string& strValue) {
    // An inline value counts as given even when empty: "--output=" yields an empty string and
    // true, so callers that need text must test for it.
    if (pszInline) {
        strValue = pszInline;
        return true;
    }
    if (*pi + 1 >= argc) return false;
    // The next word is taken whatever it looks like, which lets "-o -" mean standard output. *pi
    // stays on the value, and the loop in ParseCommandLine then steps past it.
    strValue = argv[++*pi];
    return true;
}

// Splits "--name=value" into the name and the inline value.
const char* InlineValue(const char* pszArg, std::string& strName) {
    const char* pszEquals = std::strchr(pszArg, '=');
    // The split needs a leading "--" and uses the first '=', so "--output=a=b" gives "--output"
    // and "a=b", while "-o=x" stays one whole name.
    if (std::strncmp(pszArg, "--", 2) != 0 || !pszEquals) {
        strName = pszArg;
        return nullptr;
    }
    strName.assign(pszArg, pszEquals - pszArg);
    return pszEquals + 1;
}

const unsigned cJobsMax = 1024;

// "-j N", "-jN", "--jobs N" or "--jobs=N": the number of files converted at once.
bool ParseJobs(int argc, char** argv, int* pi, const std::string& strName, const char* pszInline,
               ConvertOptions& opts, std::string& strError) {
    std::string strValue;
    // "-j8" is joined and yields "8". A bare "-j" is too short, and "--jobs" fails the prefix
    // test, so both go through TakeValue.
    const bool fJoined = strName.size() > 2 && strName.compare(0, 2, "-j") == 0;
    if (fJoined) strValue = strName.substr(2);
    char* pszEnd = nullptr;
    const bool fGiven = fJoined || TakeValue(argc, argv, pi, pszInline, strValue);
    const unsigned long ul = fGiven ? std::strtoul(strValue.c_str(), &pszEnd, 10) : 0;
    // fGiven must be tested first, since pszEnd is still null when no value was found. The first
    // character must be a digit because strtoul would accept blanks and a sign. "4x" fails on the
    // leftover 'x', and an overflowing number comes back as the largest unsigned long, above
    // cJobsMax. Zero is refused because cJobs uses it for one job per processor.
    if (!fGiven || strValue.empty() || strValue[0] < '0' || strValue[0] > '9' || *pszEnd != '\0' || ul == 0 ||
        ul > cJobsMax) {
        strError = "option --jobs needs a number of files to convert at once, from 1 to " + std::to_string(cJobsMax);
        return false;
    }
    opts.cJobs = unsigned(ul);
    return true;
}

// Handles one argument starting with '-'; false with strError on a bad one.
bool ParseOption(int argc, char** argv, int* pi, ConvertOptions& opts, std::string& strError) {
    std::string strName, strValue;
    const char* pszInline = InlineValue(argv[*pi], strName);
    if (strName == "-h" || strName == "--help") { opts.fHelp = true; return true; }
    if (strName == "-V" || strName == "--version") { opts.fVersion = true; return true; }
    if (strName == "-i" || strName == "--info") { opts.fInfo = true; return true; }
    // Any word that begins with "-j" ends here, so "-jx" is reported as a bad number, not as an
    // unknown option.
    if (strName.compare(0, 2, "-j") == 0 || strName == "--jobs")
        return ParseJobs(argc, argv, pi, strName, pszInline, opts, strError);
    if (strName == "-o" || strName == "--output") {
        if (!TakeValue(argc, argv, pi, pszInline, opts.strOutput) || opts.strOutput.empty()) {
            strError = "option " + strName + " needs a file or directory name";
            return false;
        }
        return true;
    }
    if (strName == "-f" || strName == "--format") {
        if (!TakeValue(argc, argv, pi, pszInline, strValue)) {
            strError = "option " + strName + " needs a format name";
            return false;
        }
        opts.idOutput = FormatByName(strValue);
        // Compare with OUTPUT_UNSET, not with zero: OUTPUT_PPM is 0 and a valid result.
        if (opts.idOutput == OUTPUT_UNSET) {
            strError = "unknown format '" + strValue + "' (os2bmp1, os2bmp2, winbmp, gif, pcx, tiff or ppm)";
            return false;
        }
        return true;
    }
    // On -1 the operation parser has already put its reason in strError, so the text for an
    // unknown option is written for 0 alone.
    const int iResult = ParseOperationOption(argc, argv, pi, opts.operations, strError);
    if (iResult == 0) strError = "unknown option '" + std::string(argv[*pi]) + "'";
    return iResult == 1;
}

}  // namespace

ULONG FormatByName(const std::string& strName) {
    for (const FORMATNAME& f : aFormatNames)
        if (strcasecmp(strName.c_str(), f.pszName) == 0) return f.idOutput;
    return OUTPUT_UNSET;
}

ULONG FormatByExtension(const std::string& strPath, ULONG idInput) {
    // Searching for both characters at once keeps a dot in a directory name from counting:
    // "out.d/picture" stops at the slash and has no extension, "out.d/a.gif" stops at the last
    // dot.
    const size_t iDot = strPath.find_last_of("./");
    if (iDot == std::string::npos || strPath[iDot] != '.') return OUTPUT_UNSET;
    const char* pszExt = strPath.c_str() + iDot + 1;
    if (strcasecmp(pszExt, "bmp") == 0) return IsBmpVariant(idInput) ? idInput : FMT_WINBMP;
    if (strcasecmp(pszExt, "tif") == 0 || strcasecmp(pszExt, "tiff") == 0) return FMT_TIFF;
    if (strcasecmp(pszExt, "pnm") == 0) return OUTPUT_PPM;
    // The remaining format names double as extensions. BMP names are skipped so that "a.winbmp"
    // gives OUTPUT_UNSET.
    for (const FORMATNAME& f : aFormatNames)
        if (!IsBmpVariant(f.idOutput) && strcasecmp(pszExt, f.pszName) == 0) return f.idOutput;
    return OUTPUT_UNSET;
}

const char* ExtensionOf(ULONG idOutput) {
    for (const FORMATNAME& f : aFormatNames)
        if (f.idOutput == idOutput) return f.pszExtension;
    // Reached for an id without a table row, such as OUTPUT_UNSET.
    return "out";
}

bool ParseCommandLine(int argc, char** argv, ConvertOptions& opts, std::string& strError) {
    bool fOptionsEnded = false;
    for (int i = 1; i < argc; i++) {
        const char* pszArg = argv[i];
        // The first "--" is dropped and ends option parsing; a second one is stored as an input.
        if (!fOptionsEnded && std::strcmp(pszArg, "--") == 0) {
            // A lone "-" fails the second test below and becomes an input, which stands for
            // standard input.
            fOptionsEnded = true;
        } else if (!fOptionsEnded && pszArg[0] == '-' && pszArg[1] != '\0') {
            if (!ParseOption(argc, argv, &i, opts, strError)) return false;
        } else {
            opts.inputs.push_back(pszArg);
        }
    }
    return true;
}

void PrintUsage(std::FILE* pf) {
    std::fputs(
        "Usage: lumivane-convert [options] INPUT... -o OUTPUT\n"
        "       (an INPUT of - is read from standard input)\n"
        "       lumivane-convert --info INPUT...\n"
        "Reads OS/2 and Windows bitmaps, bitmap arrays, GIF, PCX, TIFF, EPS previews, GEM IMG and\n"
        "MacPaint pictures and writes them as BMP, GIF, PCX, TIFF or binary PPM.\n"
        "\n"
        "Options:\n"
        "  -o, --output FILE|DIR|-  where to write: a file, an existing directory (one file per\n"
        "                           input, progress on standard error), or - for standard output\n"
        "                           (PPM unless --format names another format)\n"
        "  -f, --format NAME        os2bmp1, os2bmp2, winbmp, gif, pcx, tiff or ppm; without it the\n"
        "                           output file's extension decides (.bmp keeps a BMP input's\n"
        "                           variant, else Windows 3.x)\n"
        "  -j, --jobs N             convert N files into a directory at once (by default one per\n"
        "                           processor); progress and errors still come in input order\n"
        "  -i, --info               print one tab-separated line per input: file, format id,\n"
        "                           format, width, height, colours, palette class\n"
        "  -h, --help               show this help\n"
        "  -V, --version            show the version lines of the tool and its library\n",
        pf);
    const char* pszOperations = OperationsHelp();
    if (pszOperations && *pszOperations) {
        std::fputs("\nOperations, applied in the order given:\n", pf);
        std::fputs(pszOperations, pf);
    }
    std::fputs("\nExit status: 0 when every file was converted, 1 when any failed, 2 on a usage error.\n", pf);
}
