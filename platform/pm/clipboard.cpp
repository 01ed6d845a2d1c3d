// The clipboard calls on the system clipboard through Qt. A thread opens the clipboard,
// empties it and sets its formats, and on close the new contents are handed to Qt's clipboard
// on the interface thread, where it lives. Reads take the contents in process while this
// program owns the clipboard, and from another owner through the layer's own X connection,
// with a time-out. Which formats are offered is kept up to date from Qt's change signal, so
// that asking (menu enabling) never waits for another program.
#include <QBuffer>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/cp/cp.h"
#include "platform/pm/clipboard.h"
#include "platform/pm/gpi.h"

namespace pm {

namespace {
constexpr int kReadTimeoutMs = 3000;     // a paste from a program that does not answer
constexpr int kTargetsTimeoutMs = 2000;  // the list of offered formats, asked in the background
constexpr int kFirstListWaitMs = 300;    // the first question may wait for the first answer
constexpr auto kOpenWait = std::chrono::seconds(10);

// What one thread has done with the clipboard between open and close.
struct Session {
    bool open = false;
    std::thread::id owner;
    bool changed = false;
    std::vector<std::pair<std::string, QByteArray>> formats;   // to publish on close
    std::vector<PVOID> objectsRead;                           // handed out, freed on close
    std::vector<HBITMAP> bitmapsRead;
    std::map<ULONG, ULONG> lengthRead;                        // exact bytes behind each object
};

// The formats the clipboard offers, as far as the layer knows.
struct Offered {
    std::vector<std::string> types;
    bool known = false;
    bool ownedHere = false;      // our own contents: read in process, never through X
    uint64_t generation = 0;     // a background answer counts only for the latest change
};

// Never destroyed: a background question may still answer while the process ends.
struct State {
    std::mutex lock;
    std::condition_variable freed;
    std::condition_variable answered;
    Session session;
    Offered offered;
    bool watching = false;
};
State& S() {
    static State* state = new State;
    return *state;
}

bool ValidAnchor(HAB hab) {
    Anchor* a = CurrentAnchor();
    if (a != nullptr && AnchorHandle(a) == hab) return true;
    SetError(PMERR_INVALID_HAB);
    return false;
}

bool OpenedByThisThread() {
    std::lock_guard<std::mutex> g(S().lock);
    if (S().session.open && S().session.owner == std::this_thread::get_id()) return true;
    SetError(PMERR_CLIPBOARD_NOT_OPEN);
    return false;
}

std::string ToLower(std::string s) {
    for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return s;
}

bool Contains(const std::vector<std::string>& types, const std::string& type) {
    for (const std::string& t : types)
        if (t == type) return true;
    return false;
}

// ---- The offered formats --------------------------------------------------------------------

void SetOffered(std::vector<std::string> types, bool ownedHere) {
    std::lock_guard<std::mutex> g(S().lock);
    S().offered.types = std::move(types);
    S().offered.known = true;
    S().offered.ownedHere = ownedHere;
    S().offered.generation++;
    S().answered.notify_all();
}

std::vector<std::string> FormatsOf(const QMimeData* data) {
    std::vector<std::string> types;
    if (data)
        for (const QString& f : data->formats()) types.push_back(f.toStdString());
    return types;
}

// On the interface thread, after the clipboard changed hands or contents.
void RefreshOffered() {
    QClipboard* cb = QGuiApplication::clipboard();
    if (!ForeignSelectionReadable() || cb->ownsClipboard()) {
        SetOffered(FormatsOf(cb->mimeData()), true);
        return;
    }
    uint64_t generation;
    {
        std::lock_guard<std::mutex> g(S().lock);
        S().offered.known = false;
        S().offered.ownedHere = false;
        generation = ++S().offered.generation;
    }
    std::thread([generation] {
        std::vector<std::string> types;
        ReadForeignTargets(&types, kTargetsTimeoutMs);
        std::lock_guard<std::mutex> g(S().lock);
        if (S().offered.generation != generation) return;
        S().offered.types = std::move(types);
        S().offered.known = true;
        S().answered.notify_all();
    }).detach();
}

void WatchClipboard() {
    if (!OnInterfaceThread() || qGuiApp == nullptr) return;
    {
        std::lock_guard<std::mutex> g(S().lock);
        if (S().watching) return;
        S().watching = true;
    }
    QObject::connect(QGuiApplication::clipboard(), &QClipboard::changed, [](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard) RefreshOffered();
    });
    RefreshOffered();
}

std::vector<std::string> OfferedTypes(bool waitForFirstAnswer) {
    std::unique_lock<std::mutex> g(S().lock);
    if (waitForFirstAnswer && !S().offered.known)
        S().answered.wait_for(g, std::chrono::milliseconds(kFirstListWaitMs), [] { return S().offered.known; });
    return S().offered.known ? S().offered.types : std::vector<std::string>();
}

bool OwnedHere() {
    std::lock_guard<std::mutex> g(S().lock);
    return S().offered.ownedHere;
}

bool Offers(const std::vector<std::string>& types, ULONG fmt) {
    if (fmt == CF_BITMAP) {
        for (const std::string& t : PictureMimeTypes())
            if (Contains(types, t)) return true;
        return false;
    }
    std::string mime = MimeTypeOfFormat(fmt);
    return !mime.empty() && Contains(types, mime);
}

// ---- Reading ------------------------------------------------------------------------------

bool ReadOwnContents(const std::string& type, std::string* bytes) {
    bool found = false;
    RunOnInterfaceThread([&] {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        QString mime = QString::fromStdString(type);
        if (data == nullptr || !data->hasFormat(mime)) return;
        QByteArray b = data->data(mime);
        bytes->assign(b.constData(), static_cast<size_t>(b.size()));
        found = true;
    });
    return found;
}

// Another program's contents: the window keeps painting while the owner is asked.
SelectionRead ReadForeignContents(const std::string& type, std::string* bytes) {
    SelectionRead result = SelectionRead::Failed;
    RunBeside([&] { result = ReadForeignSelection(type, bytes, kReadTimeoutMs); });
    return result;
}

// The bytes of one type; a failure sets the error that says why.
SelectionRead ReadContents(const std::string& type, std::string* bytes) {
    SelectionRead r;
    if (OwnedHere() || !ForeignSelectionReadable()) {
        r = ReadOwnContents(type, bytes) ? SelectionRead::Ok : SelectionRead::Absent;
    } else {
        // Some owners hand their one kind of data to whatever is asked for: ask only for what
        // the owner says it offers.
        std::vector<std::string> offered = OfferedTypes(true);
        r = !offered.empty() && !Contains(offered, type) ? SelectionRead::Absent : ReadForeignContents(type, bytes);
    }
    switch (r) {
    case SelectionRead::Ok: break;
    case SelectionRead::TimedOut: SetError(PMERR_CLIPBOARD_TIMEOUT); break;
    case SelectionRead::Absent: SetError(PMERR_CLIPBOARD_EMPTY); break;
    case SelectionRead::Failed: SetError(PMERR_CLIPBOARD_UNREADABLE); break;
    }
    return r;
}

// A picture from another program as the layer's bitmaps hold them: palette pictures keep
// their palette, anything else becomes true colour, with transparency laid on white.
QImage AsBitmapImage(QImage image) {
    if (image.format() == QImage::Format_Indexed8) return image;
    if (image.format() == QImage::Format_Mono || image.format() == QImage::Format_MonoLSB)
        return image.convertToFormat(QImage::Format_Indexed8);
    if (image.hasAlphaChannel()) {
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter p(&flat);
        p.drawImage(0, 0, image);
        return flat;
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

HBITMAP ReadPicture() {
    std::vector<std::string> types = OwnedHere() ? std::vector<std::string>() : OfferedTypes(true);
    for (const std::string& type : PictureMimeTypes()) {
        if (!OwnedHere() && !types.empty() && !Contains(types, type)) continue;
        std::string bytes;
        SelectionRead r = ReadContents(type, &bytes);
        if (r == SelectionRead::TimedOut) return 0;   // a second type would wait as long again
        if (r != SelectionRead::Ok) continue;
        QImage image = QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()));
        if (image.isNull()) continue;
        image = AsBitmapImage(std::move(image));
        auto* b = new Bitmap;
        b->cBitCount = image.format() == QImage::Format_Indexed8 ? 8 : 24;
        b->image = std::move(image);
        HBITMAP hbm = Bitmaps().Add(b);
        std::lock_guard<std::mutex> g(S().lock);
        S().session.bitmapsRead.push_back(hbm);
        return hbm;
    }
    SetError(PMERR_CLIPBOARD_EMPTY);
    return 0;
}

LHANDLE ReadObject(ULONG fmt) {
    std::string mime = MimeTypeOfFormat(fmt);
    std::string bytes;
    if (mime.empty()) {
        SetError(PMERR_INVALID_PARAMETERS);
        return 0;
    }
    if (ReadContents(mime, &bytes) != SelectionRead::Ok) return 0;
    PVOID pv = nullptr;
    ULONG cb = static_cast<ULONG>(bytes.size());
    if (bytes.size() > 0xFFFFFFF0u || DosAllocMem(&pv, cb ? cb : 1, PAG_COMMIT | PAG_READ | PAG_WRITE) != 0) {
        SetError(PMERR_INSUFFICIENT_MEMORY);
        return 0;
    }
    std::memcpy(pv, bytes.data(), bytes.size());
    std::lock_guard<std::mutex> g(S().lock);
    S().session.objectsRead.push_back(pv);
    S().session.lengthRead[fmt] = cb;
    return reinterpret_cast<LHANDLE>(pv);
}

// ---- Writing ------------------------------------------------------------------------------

QByteArray Encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// The picture goes to the clipboard as PNG and BMP; the bitmap then belongs to the clipboard,
// which is done with it once it is encoded.
bool SetPicture(HBITMAP hbm) {
    Bitmap* b = Bitmaps().Find(hbm);
    if (b == nullptr || b->image.isNull()) {
        SetError(PMERR_INVALID_HBITMAP);
        return false;
    }
    QByteArray png = Encoded(b->image, "PNG"), bmp = Encoded(b->image, "BMP");
    if (png.isEmpty()) {
        SetError(PMERR_INSUFFICIENT_MEMORY);
        return false;
    }
    GpiDeleteBitmap(hbm);
    std::lock_guard<std::mutex> g(S().lock);
    S().session.formats.emplace_back("image/png", std::move(png));
    if (!bmp.isEmpty()) S().session.formats.emplace_back("image/bmp", std::move(bmp));
    return true;
}

// The bytes of a memory object go to the clipboard; the object then belongs to the clipboard.
bool SetObject(PVOID pv, ULONG fmt) {
    std::string mime = MimeTypeOfFormat(fmt);
    ULONG cb = 0, fl = 0;
    if (mime.empty() || pv == nullptr || DosQueryMem(pv, &cb, &fl) != 0 || !(fl & PAG_COMMIT) ||
        !(fl & (PAG_READ | PAG_WRITE))) {
        SetError(PMERR_INVALID_PARAMETERS);
        return false;
    }
    QByteArray bytes(static_cast<const char*>(pv), static_cast<qsizetype>(cb));
    DosFreeMem(pv);
    std::lock_guard<std::mutex> g(S().lock);
    S().session.formats.emplace_back(mime, std::move(bytes));
    return true;
}

void Publish(std::vector<std::pair<std::string, QByteArray>> formats) {
    RunOnInterfaceThread([&] {
        auto* data = new QMimeData;
        for (auto& f : formats) data->setData(QString::fromStdString(f.first), f.second);
        QGuiApplication::clipboard()->setMimeData(data);
        SetOffered(FormatsOf(data), true);
    });
}

void FreeWhatWasRead(Session* s) {
    for (PVOID pv : s->objectsRead) DosFreeMem(pv);
    for (HBITMAP hbm : s->bitmapsRead) GpiDeleteBitmap(hbm);
    s->objectsRead.clear();
    s->bitmapsRead.clear();
    s->lengthRead.clear();
}
}  // namespace

std::string MimeTypeOfFormat(ULONG fmt) {
    if (fmt == CF_BITMAP) return "image/png";
    char name[256] = "";
    if (fmt < 0xC000 || WinQueryAtomName(WinQuerySystemAtomTable(), fmt, name, sizeof name) == 0) return {};
    std::string mime = "application/x-" + ToLower(name);
    for (char& c : mime)
        if (c == '_') c = '-';
    return mime;
}

const std::vector<std::string>& PictureMimeTypes() {
    static const std::vector<std::string> types = {
        "image/png", "image/bmp", "image/x-bmp", "image/x-ms-bmp", "image/tiff", "image/gif",
        "image/x-portable-pixmap", "image/ppm", "image/jpeg", "application/x-qt-image"};
    return types;
}

void StartClipboardWatch() { WatchClipboard(); }

}  // namespace pm

using namespace pm;

extern "C" {

BOOL WinOpenClipbrd(HAB hab) {
    if (!ValidAnchor(hab)) return FALSE;
    WatchClipboard();
    std::unique_lock<std::mutex> g(S().lock);
    Session& s = S().session;
    if (s.open && s.owner == std::this_thread::get_id()) return TRUE;
    if (!S().freed.wait_for(g, kOpenWait, [&] { return !s.open; })) {
        SetError(PMERR_CLIPBOARD_BUSY);
        return FALSE;
    }
    s.open = true;
    s.owner = std::this_thread::get_id();
    s.changed = false;
    s.formats.clear();
    return TRUE;
}

BOOL WinEmptyClipbrd(HAB hab) {
    if (!ValidAnchor(hab) || !OpenedByThisThread()) return FALSE;
    std::lock_guard<std::mutex> g(S().lock);
    S().session.formats.clear();
    S().session.changed = true;
    return TRUE;
}

BOOL WinSetClipbrdData(HAB hab, LHANDLE ulData, ULONG fmt, ULONG rgfFmtInfo) {
    if (!ValidAnchor(hab) || !OpenedByThisThread()) return FALSE;
    bool ok = false;
    if (fmt == CF_BITMAP && (rgfFmtInfo & CFI_HANDLE))
        ok = SetPicture(static_cast<HBITMAP>(ulData));
    else if (fmt != CF_BITMAP && (rgfFmtInfo & CFI_POINTER))
        ok = SetObject(reinterpret_cast<PVOID>(ulData), fmt);
    else
        SetError(PMERR_INVALID_PARAMETERS);
    if (ok) {
        std::lock_guard<std::mutex> g(S().lock);
        S().session.changed = true;
    }
    return ok ? TRUE : FALSE;
}

LHANDLE WinQueryClipbrdData(HAB hab, ULONG fmt) {
    if (!ValidAnchor(hab) || !OpenedByThisThread()) return 0;
    return fmt == CF_BITMAP ? ReadPicture() : ReadObject(fmt);
}

BOOL PmQueryClipbrdDataLength(HAB hab, ULONG fmt, PULONG pcb) {
    if (!ValidAnchor(hab) || !OpenedByThisThread() || pcb == nullptr) return FALSE;
    std::lock_guard<std::mutex> g(S().lock);
    auto it = S().session.lengthRead.find(fmt);
    if (it == S().session.lengthRead.end()) {
        SetError(PMERR_CLIPBOARD_EMPTY);
        return FALSE;
    }
    *pcb = it->second;
    return TRUE;
}

BOOL WinQueryClipbrdFmtInfo(HAB hab, ULONG fmt, PULONG prgfFmtInfo) {
    if (!ValidAnchor(hab)) return FALSE;
    WatchClipboard();
    if (!Offers(OfferedTypes(true), fmt)) {
        SetError(PMERR_CLIPBOARD_EMPTY);
        return FALSE;
    }
    if (prgfFmtInfo) *prgfFmtInfo = fmt == CF_BITMAP ? CFI_HANDLE : CFI_POINTER;
    return TRUE;
}

BOOL WinCloseClipbrd(HAB hab) {
    if (!ValidAnchor(hab) || !OpenedByThisThread()) return FALSE;
    std::vector<std::pair<std::string, QByteArray>> formats;
    bool changed;
    {
        std::lock_guard<std::mutex> g(S().lock);
        Session& s = S().session;
        FreeWhatWasRead(&s);
        changed = s.changed;
        formats = std::move(s.formats);
        s.formats.clear();
        s.open = false;
        S().freed.notify_all();
    }
    // Published after the clipboard is given up: the interface thread may be waiting to
    // open it while a worker closes.
    if (changed) Publish(std::move(formats));
    return TRUE;
}

}  // extern "C"
