// Picture operations of lumivane-convert: parsing their options and applying them in order.
#include "tools/convert/operations.h"
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include "imagelib/morlane2.h"
#include "platform/cp/cp.h"

namespace {

// Pairs a --convert word with the mode that ApplyOne later hands to CONVERTBITMAP.
struct MODENAME {
    const char* pszName;
    ULONG ulMode;
};
const MODENAME aModeNames[] = {
    {"mono", CONV_MONO},           {"mono-dither", CONV_MONO_DITHER},
    {"grey16", CONV_GRAY16},       {"grey16-dither", CONV_GRAY16_DITHER},
    {"color16", CONV_COLOR16},     {"color16-dither", CONV_COLOR16_DITHER},
};

// Options that take no value.
struct PLAINOPTION {
    const char* pszName;
    OperationKind kind;
};
const PLAINOPTION aPlainOptions[] = {
    {"--mirror", OP_MIRROR}, {"--invert", OP_INVERT}, {"--rotate", OP_ROTATE}, {"--negative", OP_NEGATIVE}};

// Reads a whole decimal number below 2^31 from psz up to pszEnd (or to the end of the text).
bool ReadNumber(const char* psz, const char* pszEnd, LONG* pl) {
    // strtol would skip leading blanks and accept a sign; asking for a digit first refuses " 5",
    // "-5" and an empty field, so a result is never negative.
    if (psz == pszEnd || *psz < '0' || *psz > '9') return false;
    // strtol sets errno on overflow but does not clear it on success, so an older error would
    // otherwise look like a bad number.
    errno = 0;
    char* pchStop = nullptr;
    const long l = std::strtol(psz, &pchStop, 10);
    // The stop position must be exactly the expected end, which refuses "12a". A null pszEnd means
    // the terminating zero. The explicit limit is needed because long may be wider than the 31
    // bits allowed here.
    if (errno != 0 || l > 0x7FFFFFFF || pchStop != (pszEnd ? pszEnd : psz + std::strlen(psz))) return false;
    *pl = (LONG)l;
    return true;
}

// A trailing '%' decides the form before any 'x' is considered. "50%" gives ulA 50 and leaves ulB
// 0; "640x480" gives ulA 640 and ulB 480. "640x480%" counts as a percentage and is refused, since
// the number stops at the 'x'.
bool ParseResize(const std::string& strValue, Operation& op, std::string& strError) {
    const char* psz = strValue.c_str();
    LONG a = 0, b = 0;
    const size_t iX = strValue.find('x');
    if (!strValue.empty() && strValue.back() == '%') {
        op.kind = OP_RESIZE_PERCENT;
        if (!ReadNumber(psz, psz + strValue.size() - 1, &a) || a == 0) {
            strError = "--resize " + strValue + ": the percentage must be a whole number of at least 1";
            return false;
        }
    } else if (iX == std::string::npos || !ReadNumber(psz, psz + iX, &a) || !ReadNumber(psz + iX + 1, nullptr, &b)) {
        strError = "--resize " + strValue + ": give WIDTHxHEIGHT in pixels (as 640x480) or a percentage (as 50%)";
        return false;
    } else if (a == 0 || b == 0) {
        strError = "--resize " + strValue + ": width and height must be at least 1";
        return false;
    } else {
        op.kind = OP_RESIZE;
    }
    op.ulA = (ULONG)a;
    op.ulB = (ULONG)b;
    return true;
}

// Reads the four fields in the order left, bottom, right, top. "10,20,110,70" keeps 100 columns
// and 50 rows. Whether the rectangle lies inside the picture can't be known until the picture is
// loaded, so Crop checks that.
bool ParseCrop(const std::string& strValue, Operation& op, std::string& strError) {
    const char* psz = strValue.c_str();
    for (int i = 0; i < 4; ++i) {
        const char* pszComma = i < 3 ? std::strchr(psz, ',') : nullptr;
        // The last field is read to the end of the text, so a fifth number fails at its comma.
        if ((i < 3 && pszComma == nullptr) || !ReadNumber(psz, pszComma, &op.alRect[i])) {
            strError = "--crop " + strValue + ": give LEFT,BOTTOM,RIGHT,TOP as four whole numbers, in pixels from the "
                       "bottom left corner, right and top exclusive";
            return false;
        }
        if (pszComma != nullptr) psz = pszComma + 1;   // the last field has no comma after it
    }
    // Right and top are exclusive, so equal edges would mean an empty picture.
    if (op.alRect[2] <= op.alRect[0] || op.alRect[3] <= op.alRect[1]) {
        strError = "--crop " + strValue + ": RIGHT must be greater than LEFT and TOP greater than BOTTOM";
        return false;
    }
    op.kind = OP_CROP;
    return true;
}

bool ParseConvert(const std::string& strValue, Operation& op, std::string& strError) {
    for (const MODENAME& m : aModeNames)
        if (strValue == m.pszName) {
            op.kind = OP_CONVERT;
            op.ulA = m.ulMode;
            return true;
        }
    strError = "--convert " + strValue +
               ": unknown mode (mono, mono-dither, grey16, grey16-dither, color16 or color16-dither)";
    return false;
}

// The option's value: after '=' in the same word, or the next word.
bool TakeValue(int argc, char** argv, int* pi, const char* pszInline, std::string& strValue) {
    // An empty text after '=' still counts as a value; "--crop=" therefore fails in the option's
    // parser and not as a missing value.
    if (pszInline != nullptr) {
        strValue = pszInline;
        return true;
    }
    if (*pi + 1 >= argc) return false;
    // Moving *pi on to the value keeps the caller's walk through argv from reading it again as an
    // option.
    strValue = argv[++*pi];
    return true;
}

}  // namespace

// Returns 1 when an operation was appended, 0 when the word is not a picture operation, and -1
// with strError set when it is one but is malformed. On 0 neither *pi nor strError has been
// touched. Operations are appended in command-line order, which is the order ApplyOperations
// follows.
int ParseOperationOption(int argc, char** argv, int* pi, std::vector<Operation>& ops, std::string& strError) {
    const char* pszArg = argv[*pi];
    const char* pszEquals = std::strchr(pszArg, '=');
    const std::string strName = pszEquals ? std::string(pszArg, pszEquals) : std::string(pszArg);
    for (const PLAINOPTION& p : aPlainOptions)
        if (strName == p.pszName) {
            if (pszEquals != nullptr) {
                strError = strName + " takes no value";
                return -1;
            }
            Operation op;
            op.kind = p.kind;
            ops.push_back(op);
            return 1;
        }
    bool (*pfnParse)(const std::string&, Operation&, std::string&) =
        strName == "--resize" ? ParseResize : strName == "--crop" ? ParseCrop : strName == "--convert" ? ParseConvert : nullptr;
    if (pfnParse == nullptr) return 0;
    std::string strValue;
    if (!TakeValue(argc, argv, pi, pszEquals ? pszEquals + 1 : nullptr, strValue)) {
        strError = "option " + strName + " needs a value";
        return -1;
    }
    // The parsers may fill op partly before they fail, so it joins the list only after success.
    Operation op;
    if (!pfnParse(strValue, op, strError)) return -1;
    ops.push_back(op);
    return 1;
}

namespace {

// Side length scaled by a percentage, rounded to the nearest pixel and at least 1.
ULONG ScaledSide(ULONG cSide, ULONG ulPercent) {
    // The product is taken in 64 bits, as a large side times a large percentage exceeds 32. Adding
    // 50 rounds: 333 at 50% is (16650 + 50) / 100 = 167, while 1 at 10% comes to 0 and is raised
    // to 1. The upper cap keeps the cast from wrapping round to a small side.
    const uint64_t ull = ((uint64_t)cSide * ulPercent + 50) / 100;
    return ull == 0 ? 1 : ull > 0xFFFFFFFFull ? 0xFFFFFFFFu : (ULONG)ull;
}

// The library refuses a picture above its size limit before it allocates anything; that refusal
// gets words of its own here, since "not enough memory" would send the user to close programs.
LONG Resize(PBITMAPDATAHEADER pbmd, ULONG cx, ULONG cy, PBITMAPDATAHEADER* ppbmdNew, std::string& strError) {
    const LONG rc = RESIZEBITMAP(pbmd, ppbmdNew, cx, cy);
    // Both conditions matter: a smaller picture that truly runs out of memory leaves strError
    // empty, and ApplyOperations then supplies the ordinary text. The product is widened first so
    // that it can't wrap below the limit.
    if (rc == ERROR_NOT_ENOUGH_MEMORY && uint64_t{cx} * cy > BITMAP_MAX_PIXELS)
        strError = "--resize to " + std::to_string(cx) + "x" + std::to_string(cy) + " pixels: the picture would be too large";
    return rc;
}

LONG Crop(PBITMAPDATAHEADER pbmd, const LONG* alRect, PBITMAPDATAHEADER* ppbmdNew, std::string& strError) {
    const ULONG cx = pbmd->bmp2.cx, cy = pbmd->bmp2.cy;
    // Only the upper edges need checking, because ParseCrop has made sure that left and bottom are
    // not negative and lie below them. Being exclusive, they may equal the size: 0,0,640,480 fits
    // a 640x480 picture.
    if ((ULONG)alRect[2] > cx || (ULONG)alRect[3] > cy) {
        strError = "--crop " + std::to_string(alRect[0]) + "," + std::to_string(alRect[1]) + "," +
                   std::to_string(alRect[2]) + "," + std::to_string(alRect[3]) +
                   ": the rectangle is not inside the picture of " + std::to_string(cx) + "x" + std::to_string(cy) +
                   " pixels";
        return ERROR_INVALID_PARAMETER;
    }
    RECTL rcl{alRect[0], alRect[1], alRect[2], alRect[3]};
    return CUTBITMAP(pbmd, ppbmdNew, &rcl);
}

// Applies one operation. On success *ppbmdNew is the new picture, or the same one when the
// operation changed it in place.
LONG ApplyOne(const Operation& op, PBITMAPDATAHEADER pbmd, PBITMAPDATAHEADER* ppbmdNew, std::string& strError) {
    switch (op.kind) {
        // The converter owns its block alone, so flips and conversions change it in place.
        case OP_MIRROR:
            MIRRORBITMAPINPLACE(pbmd);
            *ppbmdNew = pbmd;
            return NO_ERROR;
        case OP_INVERT:
            INVERTBITMAPINPLACE(pbmd);
            *ppbmdNew = pbmd;
            return NO_ERROR;
        case OP_ROTATE: return ROTATEBITMAP(pbmd, ppbmdNew);
        case OP_NEGATIVE: return NEGATIVEBITMAP(pbmd, ppbmdNew);
        case OP_RESIZE: return Resize(pbmd, op.ulA, op.ulB, ppbmdNew, strError);
        case OP_RESIZE_PERCENT:
            // The percentage applies to the picture as earlier operations left it: a 640x480 input
            // after --rotate and --resize 50% becomes 240x320.
            return Resize(pbmd, ScaledSide(pbmd->bmp2.cx, op.ulA), ScaledSide(pbmd->bmp2.cy, op.ulA), ppbmdNew,
                          strError);
        case OP_CROP: return Crop(pbmd, op.alRect, ppbmdNew, strError);
        case OP_CONVERT: {
            volatile ULONG fCancel = 0;   // nothing cancels a conversion here
            *ppbmdNew = pbmd;
            return CONVERTBITMAP(pbmd, op.ulA, &fCancel);
        }
    }
    return ERROR_INVALID_FUNCTION;
}

const char* OperationName(OperationKind kind) {
    switch (kind) {
        case OP_MIRROR: return "--mirror";
        case OP_INVERT: return "--invert";
        case OP_ROTATE: return "--rotate";
        case OP_NEGATIVE: return "--negative";
        case OP_RESIZE:
        case OP_RESIZE_PERCENT: return "--resize";
        case OP_CROP: return "--crop";
        case OP_CONVERT: return "--convert";
    }
    return "operation";
}

}  // namespace

// *ppbmd belongs to the caller throughout and points to a live picture on every return. After a
// failure it is the result of the last operation that succeeded, which the caller must still free,
// as LoadPicture does.
LONG ApplyOperations(const std::vector<Operation>& ops, PBITMAPDATAHEADER* ppbmd, std::string& strError) {
    for (const Operation& op : ops) {
        PBITMAPDATAHEADER pbmdNew = nullptr;
        std::string strWhy;
        const LONG rc = ApplyOne(op, *ppbmd, &pbmdNew, strWhy);
        if (rc != NO_ERROR) {
            // A text from the operation itself wins, as it names the sizes involved; otherwise the
            // option's name is put before the general reason.
            strError = !strWhy.empty() ? strWhy
                       : rc == ERROR_NOT_ENOUGH_MEMORY
                           ? std::string(OperationName(op.kind)) + ": not enough memory"
                           : std::string(OperationName(op.kind)) + " failed with code " + std::to_string(rc);
            return rc;
        }
        // An operation done in place hands back the same pointer, and freeing it would destroy the
        // current picture. Only a replaced block is released, and only after its successor exists.
        if (pbmdNew != *ppbmd) {
            DosFreeMem(*ppbmd);
            *ppbmd = pbmdNew;
        }
    }
    return NO_ERROR;
}

// The mode names here and in ParseConvert's error text repeat aModeNames by hand, so a new mode
// has to be added in all three places.
const char* OperationsHelp() {
    return "  --mirror              mirror left to right\n"
           "  --invert              turn upside down\n"
           "  --rotate              a quarter turn clockwise (repeat for more)\n"
           "  --negative            the negative of the picture\n"
           "  --resize WxH          enlarge or reduce to W x H pixels by repeating and dropping\n"
           "                        rows and columns\n"
           "  --resize N%           the same, to N percent of each side\n"
           "  --crop L,B,R,T        keep the rectangle from column L and row B (counted from the\n"
           "                        bottom left, from 0) up to column R and row T, exclusive\n"
           "  --convert MODE        mono, mono-dither, grey16, grey16-dither, color16 or\n"
           "                        color16-dither: black and white, 16 grey shades or the 16\n"
           "                        standard colours, by nearest colour or by error diffusion\n";
}
