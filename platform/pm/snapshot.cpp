// Pictures of windows as their widgets draw them, for tests and for screenshots of dialogs;
// the device pixel ratio windows are drawn at.
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <cmath>

#include "platform/pm/gpi.h"

using namespace pm;

extern "C" {

HBITMAP PmRenderWindow(HWND hwnd) {
    Window* w = FindWindow(hwnd);
    if (w == nullptr || !w->widget) {
        SetError(PMERR_INVALID_HWND);
        return 0;
    }
    QImage img = w->widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (img.isNull()) return 0;
    img.setDevicePixelRatio(1);
    auto* b = new Bitmap;
    b->image = img;
    b->cBitCount = 24;
    return Bitmaps().Add(b);
}

BOOL PmSaveWindowImage(HWND hwnd, PCSZ pszPngPath) {
    Window* w = FindWindow(hwnd);
    if (w == nullptr || !w->widget || pszPngPath == nullptr) {
        SetError(PMERR_INVALID_HWND);
        return FALSE;
    }
    return w->widget->grab().save(QString::fromLocal8Bit(pszPngPath), "PNG") ? TRUE : FALSE;
}

}  // extern "C"

extern "C" LONG PmQueryDevicePixelRatio(HWND hwnd) {
    Window* w = FindWindow(hwnd);
    qreal dpr = 1.0;
    if (w && w->widget) dpr = w->widget->devicePixelRatioF();
    else if (QGuiApplication::primaryScreen()) dpr = QGuiApplication::primaryScreen()->devicePixelRatio();
    return static_cast<LONG>(std::lround(dpr * 100));
}
