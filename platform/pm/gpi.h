// Internal: device contexts, presentation spaces, bitmaps, regions and palettes of the
// graphics layer. Drawing goes through a QPainter: the paint event's painter for a window,
// a painter on the selected QImage for a memory presentation space.
#pragma once
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <memory>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "platform/pm/pmcore.h"

namespace pm {

struct PrinterDevice;   // platform/pm/printer.h

struct DeviceContext {
    LONG type = OD_MEMORY;   // OD_MEMORY, OD_INFO, OD_QUEUED, or 0 for a window's context
    HWND hwnd = 0;
    PrinterDevice* printer = nullptr;   // queued device contexts only
};

struct PresSpace;

struct Bitmap {
    QImage image;           // Indexed8 for bitmaps of up to 8 bits, else RGB32
    USHORT cBitCount = 24;
    PresSpace* selectedIn = nullptr;
};

struct Palette {
    std::vector<QRgb> colors;
};

struct Region {
    QRegion rgn;            // rectangles in the window system's coordinates (y upwards)
};

struct PresSpace {
    DeviceContext* dc = nullptr;
    HWND hwnd = 0;
    QPainter* painter = nullptr;   // bound during painting
    LONG fixedHeight = -1;         // temporary spaces over a painter
    Bitmap* bitmap = nullptr;
    bool cached = false;           // made by WinGetPS or WinBeginPaint, freed by them
    bool outsidePaint = false;     // WinGetPS outside WM_PAINT: draws on the window's layer
    LONG lineColor = CLR_DEFAULT, charColor = CLR_DEFAULT, markerColor = CLR_DEFAULT, areaColor = CLR_DEFAULT;
    LONG backColor = CLR_DEFAULT;
    LONG mix = FM_OVERPAINT, backMix = BM_LEAVEALONE;
    LONG pattern = PATSYM_SOLID;
    LONG marker = MARKSYM_CROSS;
    POINTL pos{0, 0};
    std::vector<QRgb> table;
    bool rgbMode = false;
    Palette* palette = nullptr;
    ULONG options = 0;
    SIZEL pageSize{0, 0};
    RECTL viewport{0, 0, 0, 0};
    bool hasViewport = false;
};

// Registries of handles; every handle is checked before use.
template <typename T>
struct HandleSet {
    std::mutex lock;
    std::unordered_set<T*> live;
    LHANDLE Add(T* p) {
        std::lock_guard<std::mutex> g(lock);
        live.insert(p);
        return reinterpret_cast<LHANDLE>(p);
    }
    T* Find(LHANDLE h) {
        std::lock_guard<std::mutex> g(lock);
        auto* p = reinterpret_cast<T*>(h);
        return live.count(p) ? p : nullptr;
    }
    bool Remove(T* p) {
        std::lock_guard<std::mutex> g(lock);
        return live.erase(p) != 0;
    }
};

HandleSet<PresSpace>& PresSpaces();
HandleSet<Bitmap>& Bitmaps();
HandleSet<Region>& Regions();
HandleSet<Palette>& Palettes();
HandleSet<DeviceContext>& DeviceContexts();

PresSpace* PsOf(HPS hps);   // sets PMERR_INVALID_HPS when invalid

// A painter for drawing in a presentation space, with the device height for turning the
// window system's y into Qt's.
struct TargetDone {
    virtual ~TargetDone() = default;
};
struct Target {
    std::unique_ptr<TargetDone> done;   // after the painter ends (members go in reverse order)
    QPainter* p = nullptr;
    std::unique_ptr<QPainter> own;
    LONG height = 0;
    explicit operator bool() const { return p != nullptr; }
};
Target BeginDraw(PresSpace* ps);
// A window's presentation space outside WM_PAINT draws on a layer over the window (WinGetPS);
// false when the window has no picture on this thread.
bool BeginOverlayDraw(PresSpace* ps, Target* t);
LONG DeviceHeight(PresSpace* ps);

// World (page) coordinates to device pels and back, through the page viewport.
POINTL ToDevice(PresSpace* ps, POINTL p);
POINTL FromDevice(PresSpace* ps, POINTL p);
QRect QtRect(LONG height, const RECTL& r);            // exclusive upper right
QPointF QtPoint(LONG height, POINTL p);               // pixel centre

QColor ColorOf(PresSpace* ps, LONG lColor, bool background);
QBrush AreaBrush(PresSpace* ps);
void PrepareImageForDrawing(Bitmap* b);
QImage ImageFromBits(const BITMAPINFO2* pbmi, const BYTE* pbBits, LONG cx, LONG cy, bool keepIndexed, bool* ok);

}  // namespace pm
