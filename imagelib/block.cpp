// Allocation of bitmap data blocks and the shared constant tables.
#include <cstring>
#include "imagelib/imagelib.h"
#include "platform/cp/cp.h"

// Makes the memory object behind a picture: a committed header page, a gap, and the pixel area
// from BITMAPDATA_HEADER_SIZE on. Both allocators check the dimensions, get the object, fill the
// header page and only then let SetSize enter the new sizes. They write the out-parameter on
// success alone, and the caller frees the block with DosFreeMem.
#define BLOCK_ATTRIBUTES (PAG_READ | PAG_WRITE | PAG_EXECUTE | PAG_COMMIT | OBJ_TILE)

// Colours are stored blue, green, red, so {128, 0, 0, 0} is dark blue. Pixels of a reduced picture
// hold positions in this table, so its order matters.
const RGB2 argbStandard16[16] = {
    {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},
    {0, 0, 128, 0},     {128, 0, 128, 0},   {0, 128, 128, 0},   {128, 128, 128, 0},
    {204, 204, 204, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},     {255, 255, 0, 0},
    {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0},
};

#define GREY(level) {(BYTE)(level), (BYTE)(level), (BYTE)(level), 0}
// Steps of 17 spread 16 shades over 0 to 255, so the top four bits of a level pick its entry: 200
// >> 4 = 12 gives 204.
const RGB2 argbGrey16[16] = {
    GREY(0),   GREY(17),  GREY(34),  GREY(51),  GREY(68),  GREY(85),  GREY(102), GREY(119),
    GREY(136), GREY(153), GREY(170), GREY(187), GREY(204), GREY(221), GREY(238), GREY(255),
};
#undef GREY

const RGB2 argbBlackWhite[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};

const BITMAPINFOHEADER2 bmp2Default = {
    sizeof(BITMAPINFOHEADER2), 0, 0, 1, 8, BCA_UNCOMP, 0, 0, 0, 0, 0, 0, 0, BRA_BOTTOMUP, 0, 0, 0, BCE_RGB, 0,
};

// cbSize of a cx x cy block in 64 bits, so that no size can wrap.
static uint64_t BlockSize64(ULONG cx, ULONG cy) {
    uint64_t cbStride = ((uint64_t)cx + 3) & ~(uint64_t)3;
    return BITMAPDATA_HEADER_SIZE + cbStride * cy;
}

// The pixel limit keeps cbSize well within 32 bits (at most 65536 + 4 * 2^28 bytes).
static_assert(BITMAPDATA_HEADER_SIZE + 4 * BITMAP_MAX_PIXELS <= 0xFFFFFFFFull);

// Multiplies in 64 bits, because 65536 x 65536 would wrap to 0 in 32 bits and pass the limit.
bool BlockSizeFits(ULONG cx, ULONG cy) {
    return cx != 0 && cy != 0 && (uint64_t)cx * cy <= BITMAP_MAX_PIXELS;
}

// One memory object with the header gap (4096 .. 65535) decommitted.
static LONG AllocateObject(ULONG cbSize, PBITMAPDATAHEADER* ppbmd) {
    PVOID pv = nullptr;
    APIRET rc = DosAllocMem(&pv, cbSize, BLOCK_ATTRIBUTES);
    if (rc != NO_ERROR) return (LONG)rc;
    rc = DosSetMem((PBYTE)pv + BITMAPDATA_HEADER_PAGE, BITMAPDATA_HEADER_SIZE - BITMAPDATA_HEADER_PAGE,
                   PAG_DECOMMIT);
    if (rc != NO_ERROR) {
        DosFreeMem(pv);
        return (LONG)rc;
    }
    *ppbmd = (PBITMAPDATAHEADER)pv;
    return 0;
}

// The 32-bit product for cbImage relies on dimensions that have passed BlockSizeFits.
static void SetSize(PBITMAPDATAHEADER pbmd, ULONG cx, ULONG cy) {
    pbmd->bmp2.cx = cx;
    pbmd->bmp2.cy = cy;
    pbmd->bmp2.cbImage = Stride(cx) * cy;
    pbmd->cbSize = BITMAPDATA_HEADER_SIZE + pbmd->bmp2.cbImage;
}

LONG AllocateBlock(ULONG cx, ULONG cy, PBITMAPDATAHEADER* ppbmd) {
    if (!BlockSizeFits(cx, cy)) return ERROR_NOT_ENOUGH_MEMORY;
    PBITMAPDATAHEADER pbmd;
    LONG rc = AllocateObject((ULONG)BlockSize64(cx, cy), &pbmd);
    if (rc != 0) return rc;
    // Clears one page only: the rest of the header is decommitted, and touching it would fault.
    memset(pbmd, 0, BITMAPDATA_HEADER_PAGE);
    pbmd->bmp2 = bmp2Default;
    SetSize(pbmd, cx, cy);
    *ppbmd = pbmd;
    return 0;
}

LONG AllocateBlockLike(const BITMAPDATAHEADER* pbmdFrom, ULONG cx, ULONG cy, PBITMAPDATAHEADER* ppbmd) {
    if (!BlockSizeFits(cx, cy)) return ERROR_NOT_ENOUGH_MEMORY;
    PBITMAPDATAHEADER pbmd;
    LONG rc = AllocateObject((ULONG)BlockSize64(cx, cy), &pbmd);
    if (rc != 0) return rc;
    memcpy(pbmd, pbmdFrom, BITMAPDATA_HEADER_PAGE);
    // Has to follow the copy, which brought along the dimensions and sizes of the source.
    SetSize(pbmd, cx, cy);
    *ppbmd = pbmd;
    return 0;
}
