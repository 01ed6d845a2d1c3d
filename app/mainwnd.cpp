// The main window: the client of the frame and the hub of the program. Its procedure turns
// commands into document operations, dialogs and requests to the background threads, and
// their results into new pictures or messages.
#include "app/mainwnd.h"

#include <cstring>

#include "app/dialogs/dialogs.h"
#include "app/document.h"
#include "app/history.h"
#include "app/mainwnd_internal.h"
#include "app/mainwnd_menu.h"
#include "app/mainwnd_text.h"
#include "app/settings.h"
#include "app/status.h"
#include "app/view.h"
#include "platform/cp/cp.h"
#include "runtime/runtime.h"

namespace {
// WM_CREATE allocates the window's data and stores it in QWL_USER, where each later message finds
// it again. Messages go first through PrivateMessage, which takes the program's own ones,
// including the results that the background threads send back with their request in mp1. The rest
// are handled as system messages, with menu commands going through Command. After Destroy has
// cleared the pointer, whatever still arrives gets default handling.
constexpr char kClipboardFormat[] = "LUMIVANE_BITMAP";

// The controls are children of the frame, so they are siblings of this window and are looked up
// through its parent. The two popup menus are loaded here and destroyed in Destroy.
void GetFrameControls(HWND hwnd, PWINDATA pw) {
    pw->hab = WinQueryAnchorBlock(hwnd);
    pw->hwndFrame = WinQueryWindow(hwnd, QW_PARENT);
    pw->hwndSysMenu = WinWindowFromID(pw->hwndFrame, FID_SYSMENU);
    pw->hwndTitleBar = WinWindowFromID(pw->hwndFrame, FID_TITLEBAR);
    pw->hwndMinMax = WinWindowFromID(pw->hwndFrame, FID_MINMAX);
    pw->hwndMenu = WinWindowFromID(pw->hwndFrame, FID_MENU);
    pw->hwndVertScroll = WinWindowFromID(pw->hwndFrame, FID_VERTSCROLL);
    pw->hwndHorzScroll = WinWindowFromID(pw->hwndFrame, FID_HORZSCROLL);
    pw->ahwndPopup[0] = WinLoadMenu(hwnd, 0, ID_POPUP);
    pw->ahwndPopup[1] = WinLoadMenu(hwnd, 0, ID_POPUPUNDO);
}

void SetCreationValues(PWINDATA pw) {
    // Zero would mean that a base level exists; -1 says that no picture is open.
    pw->cEdits = -1;
    pw->lZoom = 100;
    pw->fLogo = TRUE;
    pw->fInfoArea = TRUE;
    // Each atom added needs one delete, which Destroy makes.
    pw->atomClipboard = WinAddAtom(WinQuerySystemAtomTable(), kClipboardFormat);
    // Expands "*" to a full name in the current folder; the root of C: stands in when that fails.
    if (DosQueryPathInfo("*", FIL_QUERYFULLNAME, pw->szFile, sizeof pw->szFile) != NO_ERROR)
        std::strcpy(pw->szFile, "C:\\*");
    pw->fp.pszTitle = "Lumivane";
    pw->fp.ulDrives = ~0x3u;
    pw->fp.cHistory = 1;
    std::strcpy(pw->fp.aszHistory[0], "*");
}

// Moves Full screen from the menu bar into the system menu, after Maximize.
void MoveFullScreenItem(PWINDATA pw) {
    MENUITEM mi;
    // The system menu's first item carries the pulldown that holds Maximize as its submenu.
    SHORT idSys = SHORT1FROMMR(WinSendMsg(pw->hwndSysMenu, MM_ITEMIDFROMPOSITION, MPFROMSHORT(0), nullptr));
    // On failure the item simply stays in the menu bar, and hwndSysPulldown remains 0.
    if (!WinSendMsg(pw->hwndSysMenu, MM_QUERYITEM, MPFROM2SHORT(idSys, FALSE), MPFROMP(&mi))) return;
    pw->hwndSysPulldown = mi.hwndSubMenu;
    MENUITEM miFull;
    CHAR szText[256];
    if (!WinSendMsg(pw->hwndMenu, MM_QUERYITEM, MPFROM2SHORT(IDM_FULLSCREEN, FALSE), MPFROMP(&miFull))) return;
    // The text is not part of MENUITEM, so it has to be read before the item is deleted.
    WinSendMsg(pw->hwndMenu, MM_QUERYITEMTEXT, MPFROM2SHORT(IDM_FULLSCREEN, 255), MPFROMP(szText));
    WinSendMsg(pw->hwndMenu, MM_DELETEITEM, MPFROM2SHORT(IDM_FULLSCREEN, FALSE), nullptr);
    SHORT iPos = SHORT1FROMMR(WinSendMsg(pw->hwndSysPulldown, MM_ITEMPOSITIONFROMID, MPFROM2SHORT(SC_MAXIMIZE, FALSE), nullptr));
    // If Maximize is at position 4, the item goes in at 5.
    miFull.iPosition = static_cast<SHORT>(iPos + 1);
    WinSendMsg(pw->hwndSysPulldown, MM_INSERTITEM, MPFROMP(&miFull), MPFROMP(szText));
}

MRESULT Create(HWND hwnd) {
    auto* pw = static_cast<PWINDATA>(RTALLOC(sizeof(WINDATA)));
    std::memset(pw, 0, sizeof *pw);
    // Stored before the steps below, so that messages reaching the window during creation find the
    // data.
    WinSetWindowPtr(hwnd, QWL_USER, pw);
    GetFrameControls(hwnd, pw);
    SetCreationValues(pw);
    // The registry must exist before the first picture arrives, since adding, locking and
    // releasing blocks are all messages to this window.
    pw->hwndMaster = WinCreateWindow(HWND_OBJECT, "MASTER", nullptr, 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr);
    ViewCreate(hwnd, pw);
    MoveFullScreenItem(pw);
    if (!StartThreads(&pw->tiWorker, &pw->tiPrint, hwnd)) return MRFROMLONG(TRUE);   // creation fails
    // Posted, so it is handled only once the message loop runs and start-up is not held up by
    // loading dialogs.
    WinPostMsg(hwnd, UM_LOADDIALOGS, nullptr, nullptr);
    return nullptr;
}

// Undoes Create. The data is freed last, because the steps before it still read their handles from
// it.
void Destroy(HWND hwnd) {
    PWINDATA pw = WinDataOf(hwnd);
    if (pw == nullptr) return;
    for (HWND hwndPopup : pw->ahwndPopup)
        if (hwndPopup) WinDestroyWindow(hwndPopup);
    DestroyAppDialogs(pw);
    if (pw->preqStart) FreeRequest(pw->preqStart);
    // The threads stop while the registry window and the view still exist, as requests refer to
    // registered blocks.
    if (pw->tiWorker.hmq || pw->tiPrint.hmq) StopThreads(&pw->tiWorker, &pw->tiPrint);
    WinDestroyWindow(pw->hwndMaster);
    ViewDestroy(pw);
    WinDeleteAtom(WinQuerySystemAtomTable(), pw->atomClipboard);
    RTFREE(pw);
    // From here on the window procedure sees no data and leaves further messages to the default
    // procedure.
    WinSetWindowPtr(hwnd, QWL_USER, nullptr);
}

// Runs after creation, when the presentation space already exists, so the colour and pattern read
// from the settings have to be put into it here.
void SetData(PWINDATA pw, const PARMS* pparms) {
    SettingsToWindow(pparms, pw);
    GpiSetColor(pw->hpsWindow, pw->lBackColor);
    GpiSetPattern(pw->hpsWindow, pw->lBackPattern);
}

void ButtonTwo(HWND hwnd, PWINDATA pw, MPARAM mp1) {
    if (WinQueryActiveWindow(HWND_DESKTOP) != pw->hwndFrame) WinSetActiveWindow(HWND_DESKTOP, pw->hwndFrame);
    if (!PictureOpen(pw)) return;
    // Mouse positions are signed 16-bit values: without the cast, -5 would arrive as 65531.
    POINTL ptl = {static_cast<SHORT>(SHORT1FROMMP(mp1)), static_cast<SHORT>(SHORT2FROMMP(mp1))};
    if (!WinPtInRect(pw->hab, &pw->rclPicture, &ptl)) {
        WinAlarm(HWND_DESKTOP, WA_WARNING);
        return;
    }
    // Must follow the hit test, which needs window coordinates, while the popup is placed in
    // desktop coordinates.
    WinMapWindowPoints(hwnd, HWND_DESKTOP, &ptl, 1);
    // The second menu is for a picture with at least one edit to undo; the base alone gets the
    // first.
    HWND hwndPopup = pw->ahwndPopup[pw->cEdits > 0 ? 1 : 0];
    WinPopupMenu(HWND_DESKTOP, hwnd, hwndPopup, ptl.x, ptl.y, IDM_CROP,
                 PU_POSITIONONITEM | PU_MOUSEBUTTON2DOWN | PU_MOUSEBUTTON2);
}

void UsingHelp(PWINDATA pw) {
    if (pw->hwndHelp) WinSendMsg(pw->hwndHelp, HM_DISPLAY_HELP, nullptr, nullptr);
}

void Command(HWND hwnd, PWINDATA pw, USHORT idCmd) {
    switch (idCmd) {
    case IDM_NEW: DocNew(hwnd, pw); break;
    case IDM_OPEN: DocOpen(hwnd, pw); break;
    case IDM_SEARCH: DocSearch(hwnd, pw); break;
    case IDM_SAVE: DocSave(hwnd, pw); break;
    case IDM_SAVEAS: DocSaveAs(hwnd, pw); break;
    case IDM_PRINT: DocPrint(hwnd, pw); break;
    case IDM_PREFERENCES: DocPreferences(hwnd, pw); break;
    case IDM_COPY: case IDM_PASTE: case IDM_MERGE: case IDM_PEEK: case IDM_CROP:
        ClipboardCommand(hwnd, pw, idCmd);
        break;
    case IDM_MIRROR: case IDM_INVERT: case IDM_ROTATE: case IDM_NEGATIVE: DocEdit(hwnd, pw, idCmd); break;
    case IDM_RESIZE: DocResize(hwnd, pw); break;
    case IDM_PALETTE: DocPalette(hwnd, pw); break;
    case IDM_UNDO: HistoryUndo(hwnd, pw); break;
    case IDM_UNDOALL: HistoryUndoAll(hwnd, pw); break;
    case IDM_ORIGINAL: case IDM_MONOCHROME: case IDM_GRAYSCALE: case IDM_COLOR: case IDM_NEAREST: case IDM_DITHER:
        // The open picture is checked here for conversions, while DocEdit, DocSave and DocPrint
        // check it themselves.
        if (PictureOpen(pw)) ConvertCommand(hwnd, pw, idCmd);
        break;
    case IDM_INFOAREA: ToggleInfoArea(pw); break;
    case IDM_SIZETOFIT: case IDM_SCALE: case IDM_REALIZE: case IDM_BACKGROUND: case IDM_FULLSCREEN:
        ViewCommand(hwnd, pw, idCmd);
        break;
    case IDM_USINGHELP: UsingHelp(pw); break;
    case IDM_PRODINFO: WinDlgBox(HWND_DESKTOP, hwnd, ProdInfoDlgProc, 0, DLG_PRODINFO, nullptr); break;
    default:
        // The ten identifiers must be consecutive, as the distance from the first is the number of
        // levels: IDM_UNDOLEVEL0 + 3 asks for three.
        if (idCmd >= IDM_UNDOLEVEL0 && idCmd <= IDM_UNDOLEVEL0 + 9) HistorySetLevels(pw, idCmd - IDM_UNDOLEVEL0);
        break;
    }
}

// Messages of the main window's own protocol; FALSE when msg is not one of them.
bool PrivateMessage(HWND hwnd, PWINDATA pw, ULONG msg, MPARAM mp1, MPARAM mp2, MRESULT* pmr) {
    *pmr = nullptr;
    // Results that the sender needs go into pmr; cases that leave it alone answer null. Returning
    // true with a null result still stops any further handling.
    switch (msg) {
    case UM_OPENFILE: DocOpenFile(hwnd, pw, static_cast<PCSZ>(mp1)); return true;
    case UM_LOADDONE: DocLoadDone(hwnd, pw, static_cast<PREQUEST>(mp1)); return true;
    case UM_STARTREAD: DocStartReadDone(hwnd, pw); return true;
    case UM_SAVEDONE: DocSaveDone(hwnd, pw, static_cast<PREQUEST>(mp1)); return true;
    case UM_PRINTDONE: DocPrintDone(hwnd, pw, static_cast<PPRINTJOB>(mp1)); return true;
    case UM_CLOSEDOC: DocClose(hwnd, pw); return true;
    case UM_NEWBITMAP: HistoryNewBitmap(hwnd, pw, static_cast<PBITMAPDATAHEADER>(mp1)); return true;
    case UM_TITLE: UpdateTitle(hwnd, pw); return true;
    case UM_STATUS: UpdateStatus(hwnd, pw); return true;
    case UM_SETHANDLES:
        pw->hwndHelp = HWNDFROMMP(mp1);
        pw->hwndStatus = HWNDFROMMP(mp2);
        return true;
    case UM_SETDATA: SetData(pw, static_cast<const PARMS*>(mp1)); return true;
    case UM_QUERYDATA: SettingsFromWindow(pw, static_cast<PPARMS>(mp1)); return true;
    case UM_LAYOUT: *pmr = ViewLayout(hwnd, pw); return true;
    case UM_ZOOM: *pmr = ViewZoom(hwnd, pw); return true;
    case UM_DISPLAY: *pmr = ViewDisplay(hwnd, pw); return true;
    case UM_DISPLAYDONE:
        *pmr = ViewDisplayDone(hwnd, pw, static_cast<PREQUEST>(mp1));
        if (!AppDialogsLoaded(pw)) WinPostMsg(hwnd, UM_LOADDIALOGS, nullptr, nullptr);   // after its paint
        return true;
    // A request that comes too early is dropped, not kept. UM_DISPLAYDONE posts it again after
    // each display until the dialogs are loaded.
    case UM_LOADDIALOGS:
        // Not before the window is on the screen, nor while the start-up picture is on its way.
        if (pw->fPainted && !(pw->fsStatus & ST_LOADMASK) && pw->preqDisplay == nullptr) LoadAppDialogs(hwnd, pw);
        return true;
    case UM_COPYDONE: *pmr = ClipboardCopyDone(hwnd, pw, static_cast<PREQUEST>(mp1)); return true;
    case UM_READCLIPBOARD: *pmr = ClipboardRead(hwnd, pw, static_cast<PREQUEST>(mp1)); return true;
    default: return false;
    }
}
}  // namespace

extern "C" MRESULT MainWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // Handled before the data is looked up, because there is none yet.
    if (msg == WM_CREATE) return Create(hwnd);
    PWINDATA pw = WinDataOf(hwnd);
    if (pw == nullptr) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    MRESULT mr = nullptr;
    if (PrivateMessage(hwnd, pw, msg, mp1, mp2, &mr)) return mr;
    switch (msg) {
    case WM_DESTROY: Destroy(hwnd); return nullptr;
    case WM_CLOSE:
        // A running display is cancelled before the default procedure ends the message loop. The
        // window must live on after that, since the program still asks it for the settings to
        // store.
        ViewCancelDisplay(hwnd, pw);
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_COMMAND: Command(hwnd, pw, SHORT1FROMMP(mp1)); return nullptr;
    case WM_INITMENU:
        if (InitPulldown(hwnd, pw, SHORT1FROMMP(mp1))) return nullptr;
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_PAINT: return ViewPaint(hwnd, pw);
    case WM_SIZE: return ViewSize(hwnd, pw, mp1, mp2);
    case WM_VSCROLL: case WM_HSCROLL: return ViewScroll(hwnd, pw, msg, mp1, mp2);
    case WM_REALIZEPALETTE: return ViewRealizePalette(hwnd, pw, mp1, mp2);
    case WM_BUTTON2DOWN: ButtonTwo(hwnd, pw, mp1); return MRFROMLONG(TRUE);
    case WM_BUTTON1DOWN:
        // The click leaves full screen and is still passed on, so it activates the window as
        // usual.
        if (pw->fFullScreen) ViewLeaveFullScreen(hwnd, pw);
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_CHAR:
        // Releases are skipped, so letting go of the key that switched to full screen does not
        // leave it again.
        if (SHORT1FROMMP(mp1) & KC_KEYUP) return WinDefWindowProc(hwnd, msg, mp1, mp2);
        if (pw->fFullScreen) {
            // The key that ends full screen does not reach ViewKey, so it does not scroll or zoom
            // as well.
            ViewLeaveFullScreen(hwnd, pw);
            return WinDefWindowProc(hwnd, msg, mp1, mp2);
        }
        if (ViewKey(hwnd, pw, mp1, mp2)) return MRFROMLONG(TRUE);
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}
