// Decoding a GIF code stream in segments on several threads. After each clear code the
// dictionary starts afresh, so the codes between two clear codes decode on their own once it is
// known where in the data they start and where in the area their pixels go:
//   1. Most encoders clear when the dictionary is full, which puts the next clear code a known
//      number of bits after the last one; the serial search looks there first, and only reads a
//      segment's codes one by one where that guess fails.
//   2. The threads count the pixels of each segment (reading the codes, touching no pixel), which
//      also finds a segment that is not what the guess took it for: a clear code, the end code or
//      a failing code inside it.
//   3. A serial walk adds up where each segment's pixels go, up to the first segment that did
//      not come out as guessed or the end of the picture.
//   4. The threads decode those segments into their places; the rest of the stream is decoded
//      serially after them, so every end and failure is met as a serial decoder meets it.
#include <vector>
#include "imagelib/formats/gif_area.h"
#include "imagelib/parallel.h"

namespace {

// How a count of a segment's codes ended: after the codes it was asked for, or at a clear code,
// the end code, a failing code or the end of the data.
enum { END_COUNT, END_CLEAR, END_CODE, END_FAIL, END_DATA };

struct COUNT {
    ULONG cCodes;
    size_t cPixels;
    int iEnd;
};

struct SEGMENT {
    uint64_t iBit;   // its first code, just after a clear code
    ULONG cCodes;    // its codes up to the clear code that ends it
    bool fCounted;
    COUNT count;     // its pixels, once counted
    size_t ibOut;    // pixels before it
};

// Scans from the state after a clear code at in, counting the pixels of the strings of up to
// cMaxCodes codes; pusLength holds the roots' lengths (0 for a root without a colour).
COUNT CountCodes(const CODES& codes, USHORT* pusLength, SubBlockReader in, ULONG cMaxCodes) {
    const ULONG ulClear = codes.ulClear;
    ULONG cBits = codes.cbMinCode + 1, ulNext = ulClear + 2, ulLimit = 1u << cBits, cbPrev = 0;
    bool fPrev = false;
    size_t cPixels = 0;
    for (ULONG k = 0; k < cMaxCodes; ++k) {
        if (!in.Fill(cBits)) return {k, cPixels, END_DATA};
        const ULONG ulCode = in.Take(cBits);
        if (ulCode - ulClear < 2) return {k, cPixels, ulCode == ulClear ? END_CLEAR : END_CODE};
        ULONG cb;
        if (ulCode < ulNext) {
            cb = pusLength[ulCode];
            if (cb == 0) return {k, cPixels, END_FAIL};
        } else if (ulCode == ulNext && fPrev) {
            cb = cbPrev + 1;
        } else {
            return {k, cPixels, END_FAIL};
        }
        if (fPrev && ulNext < GIF_MAX_CODES) {
            pusLength[ulNext] = (USHORT)(cbPrev + 1);
            if (++ulNext == ulLimit && cBits < GIF_MAX_BITS) {
                ++cBits;
                ulLimit <<= 1;
            }
        }
        fPrev = true;
        cbPrev = cb;
        cPixels += cb;
    }
    return {cMaxCodes, cPixels, END_COUNT};
}

void SetRootLengths(const CODES& codes, USHORT* pusLength) {
    for (ULONG i = 0; i < codes.ulClear; ++i) pusLength[i] = i < codes.cColors ? 1 : 0;
}

// The bits that cCodes codes take after a clear code, and the width of the code after them.
struct SPAN {
    ULONG cCodes;
    uint64_t cBits;
    ULONG cBitsAfter;
};

SPAN SpanOf(const CODES& codes, ULONG cCodes) {
    ULONG cBits = codes.cbMinCode + 1, ulNext = codes.ulClear + 2, ulLimit = 1u << cBits;
    uint64_t cBitsSpan = 0;
    for (ULONG k = 0; k < cCodes; ++k) {
        cBitsSpan += cBits;
        if (k != 0 && ulNext < GIF_MAX_CODES && ++ulNext == ulLimit && cBits < GIF_MAX_BITS) {
            ++cBits;
            ulLimit <<= 1;
        }
    }
    return {cCodes, cBitsSpan, cBits};
}

// Codes an encoder that clears when the dictionary is full sends between two clear codes.
ULONG CodesToFull(const CODES& codes) { return GIF_MAX_CODES - codes.ulClear - 1; }

// Segments whose codes the search reads one by one, at most, before it gives up on guessing:
// this many, and one more for each so many segments guessed right.
const ULONG cCountedInSearch = 8;
const ULONG cGuessedPerCounted = 8;
// Shorter segments are not guessed after: they would cost more to list than they save.
const ULONG cMinGuessedCodes = 256;

// The segments that end in a clear code, found from the stream's start; *piBitRest receives where
// the rest of the stream begins. Segments counted here already have their count.
std::vector<SEGMENT> FindSegments(const CODES& codes, const CODEDATA& data, uint64_t* piBitRest) {
    std::vector<SEGMENT> segments;
    USHORT ausLength[GIF_MAX_CODES];
    SetRootLengths(codes, ausLength);
    SPAN span = SpanOf(codes, CodesToFull(codes));
    ULONG cCounted = 0;
    uint64_t iBit = 0;
    for (;;) {
        SubBlockReader guess(data, iBit + span.cBits);   // where the guess puts the clear code
        if (guess.Fill(span.cBitsAfter) && guess.Take(span.cBitsAfter) == codes.ulClear) {
            segments.push_back({iBit, span.cCodes, false, {}, 0});
            iBit += span.cBits + span.cBitsAfter;
            continue;
        }
        if (cCounted++ >= cCountedInSearch + segments.size() / cGuessedPerCounted) break;
        SubBlockReader in(data, iBit);
        const COUNT count = CountCodes(codes, ausLength, in, 2 * GIF_MAX_CODES);
        if (count.iEnd != END_CLEAR) break;
        // The encoder clears after this many codes: the next segments are guessed alike.
        const SPAN counted = SpanOf(codes, count.cCodes);
        if (count.cCodes != 0) segments.push_back({iBit, count.cCodes, true, {count.cCodes, count.cPixels, END_COUNT}, 0});
        if (count.cCodes >= cMinGuessedCodes) span = counted;
        iBit += counted.cBits + counted.cBitsAfter;
    }
    *piBitRest = iBit;
    return segments;
}

// The work of a pass over the segments: as dear as a pass over the pixels and the codes.
size_t WorkOf(const CODEDATA& data, size_t cbArea) { return cbArea + (size_t)(data.cBits / 8); }

// Counts the pixels of the segments not counted in the search, each up to its clear code.
void CountSegments(const CODES& codes, const CODEDATA& data, size_t cbArea, std::vector<SEGMENT>* psegments) {
    SEGMENT* pseg = psegments->data();
    ForEachRange((ULONG)psegments->size(), 1, WorkOf(data, cbArea), [&](ULONG iFirst, ULONG iLast) {
        USHORT ausLength[GIF_MAX_CODES];
        SetRootLengths(codes, ausLength);
        for (ULONG i = iFirst; i < iLast; ++i)
            if (!pseg[i].fCounted)
                pseg[i].count = CountCodes(codes, ausLength, SubBlockReader(data, pseg[i].iBit), pseg[i].cCodes);
    });
}

// Gives each segment its place, and returns how many of them decode in parallel: those before the
// first segment that did not end as guessed and up to the one that completes the picture. *pibEnd
// receives the pixels they hold (at least cbArea when they complete the picture).
size_t PlaceSegments(std::vector<SEGMENT>* psegments, size_t cbArea, size_t* pibEnd) {
    size_t ibOut = 0, cPlaced = 0;
    for (SEGMENT& seg : *psegments) {
        if (ibOut >= cbArea || seg.count.iEnd != END_COUNT) break;
        seg.ibOut = ibOut;
        ibOut += seg.count.cPixels;
        ++cPlaced;
    }
    *pibEnd = ibOut;
    return cPlaced;
}

void DecodePlaced(const CODES& codes, const CODEDATA& data, const std::vector<SEGMENT>& segments, size_t cPlaced,
                  size_t ibPlacedEnd, PBYTE pbArea, size_t cbArea) {
    const SEGMENT* pseg = segments.data();
    ForEachRange((ULONG)cPlaced, 1, WorkOf(data, cbArea), [&](ULONG iFirst, ULONG iLast) {
        AREADICTIONARY dict;
        SetAreaRoots(&dict, codes);
        SubBlockReader in(data, pseg[iFirst].iBit);
        STATE st = StateAfterClear(codes, pseg[iFirst].ibOut);
        const size_t ibLast = iLast < cPlaced ? pseg[iLast].ibOut : ibPlacedEnd;
        DecodeToEnd(&dict, codes, st, in, pbArea, std::min(ibLast, cbArea));
    });
}

}  // namespace

int DecodeSegments(const CODES& codes, const CODEDATA& data, PBYTE pbArea, size_t cbArea, size_t* pibEnd) {
    uint64_t iBitRest;
    std::vector<SEGMENT> segments = FindSegments(codes, data, &iBitRest);
    CountSegments(codes, data, cbArea, &segments);
    size_t ibOut;
    const size_t cPlaced = PlaceSegments(&segments, cbArea, &ibOut);
    DecodePlaced(codes, data, segments, cPlaced, ibOut, pbArea, cbArea);
    *pibEnd = ibOut;
    if (ibOut >= cbArea) return STEP_DONE;
    // The rest, from the first segment that did not end as guessed or after the last one found.
    const uint64_t iBit = cPlaced < segments.size() ? segments[cPlaced].iBit : iBitRest;
    return DecodeRest(codes, SubBlockReader(data, iBit), pbArea, cbArea, pibEnd);
}
