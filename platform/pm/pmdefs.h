// Constants and records of the window-system layer: messages, styles, flags, identifiers,
// the records passed with messages and the constant tables that modules compile in
// (dialog templates, menus, accelerator and help tables).
#pragma once
#include "platform/types.h"

// ---------------------------------------------------------------------------------------
// Message parameters and results.
typedef void* MPARAM;
// Parameters and results are as wide as a pointer, so one slot carries an address, a handle, a
// 32-bit number or two 16-bit halves. The receiver can't see which it got; it has to unpack with
// the macro that matches the one used to pack.
typedef void* MRESULT;
// FrameProc, ControlProc and MenuProc have this signature too, so built-in and application
// procedures are interchangeable wherever a PFNWP is stored.
typedef MRESULT (*PFNWP)(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
typedef ULONG ERRORID;
typedef LONG COLOR;
// Only an alias of LONG, so the compiler won't notice a FIXED mixed up with a plain count or
// colour.
typedef LONG FIXED;
typedef ULONG PID;
typedef HPOINTER HICON;
typedef LHANDLE HHELP;
typedef char* PCHAR;

#define NULLHANDLE ((LHANDLE)0)
#define MPVOID ((MPARAM)0)
#define MPFROMP(p) ((MPARAM)(p))
#define MPFROMHWND(h) ((MPARAM)(uintptr_t)(h))
// Goes through intptr_t, so the sign is kept: with 64-bit pointers -3 becomes 0xFFFFFFFFFFFFFFFD,
// and LONGFROMMP brings back -3.
#define MPFROMLONG(l) ((MPARAM)(intptr_t)(LONG)(l))
// Goes through uintptr_t, so the upper half is zero. The 32 bits 0xFFFFFFFD packed here and by
// MPFROMLONG give different pointers on a 64-bit build; unpack before comparing two parameters.
#define MPFROMULONG(l) ((MPARAM)(uintptr_t)(ULONG)(l))
// A negative argument isn't sign-extended: -1 arrives as 0xFFFF, and a receiver that wants a
// signed value has to cast back to SHORT.
#define MPFROMSHORT(s) ((MPARAM)(uintptr_t)(USHORT)(s))
// The first argument lands in the low word: MPFROM2SHORT(2, 3) is 0x00030002. The USHORT cast on
// s1 keeps a negative value from filling the high word with ones, and s2 is widened to ULONG
// before the shift so that its top bit isn't shifted into the sign of an int.
#define MPFROM2SHORT(s1, s2) ((MPARAM)(uintptr_t)(((ULONG)(USHORT)(s1)) | (((ULONG)(USHORT)(s2)) << 16)))
#define MPFROMCHAR(c) ((MPARAM)(uintptr_t)(BYTE)(c))
#define PVOIDFROMMP(mp) ((PVOID)(mp))
#define HWNDFROMMP(mp) ((HWND)(uintptr_t)(mp))
// The step through intptr_t is needed because C++ rejects a cast from a pointer straight to a
// narrower integer.
#define LONGFROMMP(mp) ((LONG)(intptr_t)(mp))
#define ULONGFROMMP(mp) ((ULONG)(uintptr_t)(mp))
#define SHORT1FROMMP(mp) ((USHORT)(uintptr_t)(mp))
// Shifts the pointer-wide value and lets the USHORT cast drop what lies above bit 31, so the sign
// bits left by MPFROMLONG do no harm: for -1 the result is 0xFFFF.
#define SHORT2FROMMP(mp) ((USHORT)((uintptr_t)(mp) >> 16))
// Bytes are numbered from the low end: of 0x44332211, CHAR1 is 0x11 and CHAR4 is 0x44.
#define CHAR1FROMMP(mp) ((BYTE)(uintptr_t)(mp))
#define CHAR2FROMMP(mp) ((BYTE)((uintptr_t)(mp) >> 8))
#define CHAR3FROMMP(mp) ((BYTE)((uintptr_t)(mp) >> 16))
#define CHAR4FROMMP(mp) ((BYTE)((uintptr_t)(mp) >> 24))
#define MRFROMP(p) ((MRESULT)(p))
// The result macros follow the same rules as the parameter ones: LONG keeps its sign, USHORT
// halves don't. A negative result such as LIT_NONE has to be read with LONGFROMMR; SHORT1FROMMR
// would give 65535.
#define MRFROMLONG(l) ((MRESULT)(intptr_t)(LONG)(l))
#define MRFROMSHORT(s) ((MRESULT)(uintptr_t)(USHORT)(s))
#define MRFROM2SHORT(s1, s2) ((MRESULT)(uintptr_t)(((ULONG)(USHORT)(s1)) | (((ULONG)(USHORT)(s2)) << 16)))
#define LONGFROMMR(mr) ((LONG)(intptr_t)(mr))
#define ULONGFROMMR(mr) ((ULONG)(uintptr_t)(mr))
#define SHORT1FROMMR(mr) ((USHORT)(uintptr_t)(mr))
#define SHORT2FROMMR(mr) ((USHORT)((uintptr_t)(mr) >> 16))
#define PVOIDFROMMR(mr) ((PVOID)(mr))
#define HWNDFROMMR(mr) ((HWND)(uintptr_t)(mr))
// Low word first, and the result is a ULONG, not a message parameter. MAKELONG(0x1001, 0x0008) is
// 0x00081001; LOUSHORT and HIUSHORT take it apart again.
#define MAKELONG(lo, hi) ((ULONG)(((USHORT)(lo)) | (((ULONG)(USHORT)(hi)) << 16)))
#define LOUSHORT(l) ((USHORT)((ULONG)(l) & 0xFFFF))
#define HIUSHORT(l) ((USHORT)((ULONG)(l) >> 16))

// ---------------------------------------------------------------------------------------
// Special window handles.
#define HWND_DESKTOP ((HWND)1)
#define HWND_OBJECT ((HWND)2)
// A place in the z-order for hwndInsertBehind, not a window. The values 1 to 4 are taken by these
// constants, so the handle of an ordinary window has to differ from them.
#define HWND_TOP ((HWND)3)
#define HWND_BOTTOM ((HWND)4)

// ---------------------------------------------------------------------------------------
// Messages.
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_ENABLE 0x0004
#define WM_SHOW 0x0005
#define WM_MOVE 0x0006
#define WM_SIZE 0x0007
#define WM_ADJUSTWINDOWPOS 0x0008
#define WM_SETWINDOWPARAMS 0x000A
#define WM_QUERYWINDOWPARAMS 0x000B
#define WM_ACTIVATE 0x000D
#define WM_SETFOCUS 0x000F
#define WM_COMMAND 0x0020
#define WM_SYSCOMMAND 0x0021
#define WM_HELP 0x0022
#define WM_PAINT 0x0023
#define WM_TIMER 0x0024
#define WM_SEM1 0x0025
#define WM_SEM2 0x0026
#define WM_SEM3 0x0027
#define WM_SEM4 0x0028
#define WM_CLOSE 0x0029
#define WM_QUIT 0x002A
#define WM_SYSCOLORCHANGE 0x002B
// NotifyOwner sends this with a notification code. Codes are numbered per control class:
// BN_CLICKED, LN_SELECT, CBN_EFCHANGE and SLN_CHANGE are all 1, so the owner has to look at which
// control is speaking before it looks at the code.
#define WM_CONTROL 0x0030
#define WM_VSCROLL 0x0031
#define WM_HSCROLL 0x0032
// The owner's chance to enable, disable or check items before a pull-down is seen.
// AcceleratedItemDisabled also looks at an item after this message, so an accelerator obeys the
// same state as the open menu.
#define WM_INITMENU 0x0033
#define WM_MENUSELECT 0x0034
#define WM_MENUEND 0x0035
#define WM_DRAWITEM 0x0036
#define WM_MEASUREITEM 0x0037
#define WM_INITDLG 0x003B
#define WM_FORMATFRAME 0x0041
#define WM_UPDATEFRAME 0x0042
#define WM_SETICON 0x0047
#define WM_QUERYICON 0x0048
#define WM_SETACCELTABLE 0x0049
#define WM_QUERYACCELTABLE 0x004A
#define WM_ERASEBACKGROUND 0x004F
#define WM_CALCFRAMERECT 0x0053
#define WM_WINDOWPOSCHANGED 0x0055
#define WM_QUERYFRAMECTLCOUNT 0x0059
#define WM_REALIZEPALETTE 0x005E
#define WM_MOUSEMOVE 0x0070
// Three messages for each button, in the order down, up, double click: button n starts at 0x71 + 3
// * (n - 1), so button 3 goes down with 0x77. With WM_MOUSEMOVE the mouse messages fill 0x70 to
// 0x79, which allows a range test.
#define WM_BUTTON1DOWN 0x0071
#define WM_BUTTON1UP 0x0072
#define WM_BUTTON1DBLCLK 0x0073
#define WM_BUTTON2DOWN 0x0074
#define WM_BUTTON2UP 0x0075
#define WM_BUTTON2DBLCLK 0x0076
#define WM_BUTTON3DOWN 0x0077
#define WM_BUTTON3UP 0x0078
#define WM_BUTTON3DBLCLK 0x0079
#define WM_CHAR 0x007A
// First number for an application's private messages; the messages defined in this header, those
// of the controls and the help manager included, lie below it.
#define WM_USER 0x1000

// WM_SETWINDOWPARAMS / WM_QUERYWINDOWPARAMS
#define WPM_TEXT 0x0001
#define WPM_CTLDATA 0x0002
#define WPM_PRESPARAMS 0x0004
// The two size flags ask for a length without the data, so that a caller can allocate the buffer
// before it asks for the contents.
#define WPM_CCHTEXT 0x0008
#define WPM_CBCTLDATA 0x0010
#define WPM_CBPRESPARAMS 0x0020

// WM_COMMAND sources (low word of mp2).
#define CMDSRC_PUSHBUTTON 1
#define CMDSRC_MENU 2
#define CMDSRC_ACCELERATOR 3
#define CMDSRC_FONTDLG 4
#define CMDSRC_FILEDLG 5
#define CMDSRC_OTHER 0

// WM_CHAR flags (low word of mp1) and virtual keys (high word of mp2).
#define KC_NONE 0x0000
// The flags combine: one key press can carry a character and a virtual key at once. Each of the
// two values in mp2 has a meaning only when its flag is set.
#define KC_CHAR 0x0001
#define KC_VIRTUALKEY 0x0002
#define KC_SCANCODE 0x0004
#define KC_SHIFT 0x0008
#define KC_CTRL 0x0010
#define KC_ALT 0x0020
// WM_CHAR comes for the release as well as the press. A handler that doesn't test this bit acts
// twice on each key.
#define KC_KEYUP 0x0040
#define KC_PREVDOWN 0x0080
// Not the bit of AF_LONEKEY (0x0040), which here is KC_KEYUP. Up to ALT the KC_ and AF_ flags
// agree, from there on they have to be translated one by one.
#define KC_LONEKEY 0x0100
#define KC_DEADKEY 0x0200
#define KC_COMPOSITE 0x0400
#define KC_INVALIDCOMP 0x0800

// These are neither character codes nor Qt keys, and they collide with characters: 0x20 is VK_F1
// here but a blank as a character, while VK_SPACE is 0x10. Test KC_VIRTUALKEY before reading the
// high word of mp2.
#define VK_BUTTON1 0x01
#define VK_BUTTON2 0x02
#define VK_BUTTON3 0x03
#define VK_BREAK 0x04
#define VK_BACKSPACE 0x05
#define VK_TAB 0x06
#define VK_BACKTAB 0x07
#define VK_NEWLINE 0x08
#define VK_SHIFT 0x09
#define VK_CTRL 0x0A
#define VK_ALT 0x0B
#define VK_ALTGRAF 0x0C
#define VK_PAUSE 0x0D
#define VK_CAPSLOCK 0x0E
#define VK_ESC 0x0F
#define VK_SPACE 0x10
#define VK_PAGEUP 0x11
#define VK_PAGEDOWN 0x12
#define VK_END 0x13
#define VK_HOME 0x14
#define VK_LEFT 0x15
#define VK_UP 0x16
#define VK_RIGHT 0x17
#define VK_DOWN 0x18
#define VK_PRINTSCRN 0x19
#define VK_INSERT 0x1A
#define VK_DELETE 0x1B
#define VK_SCRLLOCK 0x1C
#define VK_NUMLOCK 0x1D
// The Enter key of the numeric pad; the one of the main block is VK_NEWLINE. Code that reacts to
// Enter normally has to accept both.
#define VK_ENTER 0x1E
#define VK_SYSRQ 0x1F
// The function keys are consecutive, so Fn is VK_F1 + n - 1: F10 is 0x20 + 9 = 0x29.
#define VK_F1 0x20
#define VK_F2 0x21
#define VK_F3 0x22
#define VK_F4 0x23
#define VK_F5 0x24
#define VK_F6 0x25
#define VK_F7 0x26
#define VK_F8 0x27
#define VK_F9 0x28
#define VK_F10 0x29
#define VK_F11 0x2A
#define VK_F12 0x2B

// System commands (WM_SYSCOMMAND, menu items of the system menu).
#define SC_SIZE 0x8000
// The same numbers occur as frame control identifiers: 0x8002 is SC_MINIMIZE as a command and
// FID_SYSMENU as a window id. Which one is meant follows from where the value stands, so don't mix
// the two in one switch.
#define SC_MOVE 0x8001
#define SC_MINIMIZE 0x8002
#define SC_MAXIMIZE 0x8003
#define SC_CLOSE 0x8004
#define SC_NEXT 0x8005
#define SC_APPMENU 0x8006
#define SC_SYSMENU 0x8007
#define SC_RESTORE 0x8008
#define SC_TASKMANAGER 0x8011
#define SC_HELPKEYS 0x8012
#define SC_HELPINDEX 0x8013
#define SC_HELPEXTENDED 0x8014

// ---------------------------------------------------------------------------------------
// Window styles (high word common to all windows).
#define WS_VISIBLE 0x80000000UL
// A window is enabled when this bit is clear, the reverse of how WS_VISIBLE works, so a style of
// zero means enabled but hidden.
#define WS_DISABLED 0x40000000UL
#define WS_CLIPCHILDREN 0x20000000UL
#define WS_CLIPSIBLINGS 0x10000000UL
#define WS_PARENTCLIP 0x08000000UL
#define WS_SAVEBITS 0x04000000UL
#define WS_SYNCPAINT 0x02000000UL
#define WS_MINIMIZED 0x01000000UL
#define WS_MAXIMIZED 0x00800000UL
#define WS_ANIMATE 0x00400000UL
// Opens a group that runs, in creation order, up to the next control with this style. Leaving it
// off the control after a set of radio buttons would draw that control into the set.
#define WS_GROUP 0x00010000UL
#define WS_TABSTOP 0x00020000UL
#define WS_MULTISELECT 0x00040000UL

// Class styles.
#define CS_MOVENOTIFY 0x00000001UL
#define CS_SIZEREDRAW 0x00000004UL
#define CS_HITTEST 0x00000008UL
#define CS_PUBLIC 0x00000010UL
#define CS_FRAME 0x00000020UL
// The five clipping and painting bits from here on have the same values as their WS_ counterparts,
// so a class style can pass them on to a window style without translation. The low CS_ bits have
// no such twin.
#define CS_CLIPCHILDREN 0x20000000UL
#define CS_CLIPSIBLINGS 0x10000000UL
#define CS_PARENTCLIP 0x08000000UL
#define CS_SAVEBITS 0x04000000UL
#define CS_SYNCPAINT 0x02000000UL

// Frame styles and frame creation flags.
#define FS_ICON 0x0001UL
// FS_ bits don't match the FCF_ bits of the same name: FS_ICON is 0x0001, FCF_ICON is 0x4000, and
// 0x0001 among the FCF_ flags is the title bar. Going from one set to the other takes a bit by bit
// mapping.
#define FS_ACCELTABLE 0x0002UL
#define FS_SHELLPOSITION 0x0004UL
#define FS_TASKLIST 0x0008UL
#define FS_NOBYTEALIGN 0x0010UL
#define FS_NOMOVEWITHOWNER 0x0020UL
#define FS_SYSMODAL 0x0040UL
#define FS_DLGBORDER 0x0080UL
#define FS_BORDER 0x0100UL
#define FS_SCREENALIGN 0x0200UL
#define FS_MOUSEALIGN 0x0400UL
#define FS_SIZEBORDER 0x0800UL
#define FS_AUTOICON 0x1000UL
// The sum of FS_ICON, FS_ACCELTABLE, FS_SHELLPOSITION and FS_TASKLIST: 1 + 2 + 4 + 8.
#define FS_STANDARD 0x000FUL

// Creation flags are a word of their own and must not be mixed into a window style: FCF_SYSMODAL
// has the value of WS_GROUP and FCF_SCREENALIGN that of WS_TABSTOP. That is why DLGTITEM carries
// flStyle and flCreateFlags separately.
#define FCF_TITLEBAR 0x00000001UL
#define FCF_SYSMENU 0x00000002UL
#define FCF_MENU 0x00000004UL
#define FCF_SIZEBORDER 0x00000008UL
#define FCF_MINBUTTON 0x00000010UL
#define FCF_MAXBUTTON 0x00000020UL
// Both button bits together. A test for nonzero is also true for a frame with just one of them;
// compare with the whole mask to ask for both.
#define FCF_MINMAX 0x00000030UL
#define FCF_VERTSCROLL 0x00000040UL
#define FCF_HORZSCROLL 0x00000080UL
#define FCF_DLGBORDER 0x00000100UL
#define FCF_BORDER 0x00000200UL
#define FCF_SHELLPOSITION 0x00000400UL
#define FCF_TASKLIST 0x00000800UL
#define FCF_NOBYTEALIGN 0x00001000UL
#define FCF_NOMOVEWITHOWNER 0x00002000UL
#define FCF_ICON 0x00004000UL
#define FCF_ACCELTABLE 0x00008000UL
#define FCF_SYSMODAL 0x00010000UL
#define FCF_SCREENALIGN 0x00020000UL
#define FCF_MOUSEALIGN 0x00040000UL
#define FCF_AUTOICON 0x40000000UL
// 0x003F is title bar, system menu, menu, sizing border and both buttons; 0x0C00 is shell position
// and task list; 0xC000 is icon and accelerator table. Menu, icon and accelerators come from
// resources, so a frame that has no menu resource clears that bit: 0xCC3F without FCF_MENU is
// 0xCC3B.
#define FCF_STANDARD 0x0000CC3FUL

// Frame control identifiers.
#define FID_SYSMENU 0x8002
// Window ids of the parts of a frame, by which they are found among its children. A further child
// of a frame needs an id outside this range to stay distinguishable.
#define FID_TITLEBAR 0x8003
#define FID_MINMAX 0x8004
#define FID_MENU 0x8005
#define FID_VERTSCROLL 0x8006
#define FID_HORZSCROLL 0x8007
#define FID_CLIENT 0x8008

// Dialog results.
#define DID_OK 1
#define DID_CANCEL 2
// Nonzero like the other results, so success has to be tested as equal to DID_OK. It is 65535 and
// not -1; a comparison of the ULONG result with -1 fails.
#define DID_ERROR 0xFFFF

// ---------------------------------------------------------------------------------------
// Window words. Offsets 0, 4, 8 ... address the class's own words; each 4-byte slot holds a
// ULONG or a whole pointer (WinSetWindowPtr), so a class reserving 4 bytes keeps a pointer.
#define QWL_USER 0
#define QWS_USER 0
// Negative indices name fields that each window has, while offsets from 0 up reach the words
// reserved by its class. With 8 reserved bytes the valid offsets are 0 and 4.
#define QWS_ID (-1)
#define QWL_STYLE (-2)
// The procedure is kept per window as well as per class, so replacing it here subclasses this one
// window and leaves others of its class alone. The replacement has to call the former procedure
// for what it doesn't handle.
#define QWP_PFNWP (-3)
#define QWL_HMQ (-4)
#define QWS_FLAGS (-8)
#define QWS_RESULT (-9)
#define QWL_HWNDFOCUSSAVE (-10)
#define QWL_DEFBUTTON (-11)

// Bits of a frame's QWS_FLAGS word.
#define FF_FLASHWINDOW 0x0001
#define FF_ACTIVE 0x0002
#define FF_FLASHHILITE 0x0004
#define FF_OWNERHIDDEN 0x0008
#define FF_DLGDISMISSED 0x0010
#define FF_OWNERDISABLED 0x0020
#define FF_SELECTED 0x0040
#define FF_NOACTIVATESWP 0x0080

// WinQueryWindow relations.
#define QW_NEXT 0
// Siblings are ordered from the topmost down, so QW_NEXT goes one step further back and QW_PREV
// one step nearer to the viewer.
#define QW_PREV 1
#define QW_TOP 2
#define QW_BOTTOM 3
// Owner and parent are different relations: the parent gives a window its coordinates and clips
// it, the owner receives its notifications. A dialog can have the desktop as parent and a frame as
// owner.
#define QW_OWNER 4
#define QW_PARENT 5
#define QW_NEXTTOP 6
#define QW_PREVTOP 7
#define QW_FRAMEOWNER 8

// Window positions.
#define SWP_SIZE 0x0001
// The first three flags say which fields of an SWP count: SWP_SIZE for cx and cy, SWP_MOVE for x
// and y, SWP_ZORDER for hwndInsertBehind. Fields without their flag are ignored, whatever they
// hold.
#define SWP_MOVE 0x0002
#define SWP_ZORDER 0x0004
#define SWP_SHOW 0x0008
#define SWP_HIDE 0x0010
#define SWP_NOREDRAW 0x0020
#define SWP_NOADJUST 0x0040
#define SWP_ACTIVATE 0x0080
#define SWP_DEACTIVATE 0x0100
#define SWP_EXTSTATECHANGE 0x0200
#define SWP_MINIMIZE 0x0400
#define SWP_MAXIMIZE 0x0800
#define SWP_RESTORE 0x1000
#define SWP_FOCUSACTIVATE 0x2000
#define SWP_FOCUSDEACTIVATE 0x4000
#define SWP_NOAUTOCLOSE 0x8000

// Height stands before width and y before x, the reverse of the usual argument order. An
// initialiser {SWP_SIZE | SWP_MOVE, 100, 200, 10, 20} describes a window 200 wide and 100 high at
// x 20, y 10. Here x and y are the lower left corner, and y grows upwards.
struct SWP {
    ULONG fl;
    LONG cy;
    LONG cx;
    LONG y;
    LONG x;
    HWND hwndInsertBehind;
    HWND hwnd;
    ULONG ulReserved1;
    ULONG ulReserved2;
};
typedef SWP* PSWP;

// ---------------------------------------------------------------------------------------
// Message queues.
struct QMSG {
    // A handle and not a Window pointer: a message may wait in Queue::posted after its window is
    // gone, and a handle can then be looked up and found invalid.
    HWND hwnd;
    ULONG msg;
    MPARAM mp1;
    MPARAM mp2;
    ULONG time;
    POINTL ptl;
    ULONG reserved;
};
typedef QMSG* PQMSG;

struct MQINFO {
    ULONG cb;
    PID pid;
    TID tid;
    ULONG cmsgs;      // messages waiting in the queue
    PVOID pReserved;
};
typedef MQINFO* PMQINFO;

// Without this flag a peeked message stays in the queue and the next call returns it again, so a
// loop that only looks must take the message out at some point or it never advances.
#define PM_REMOVE 0x0001
#define PM_NOREMOVE 0x0000

// ---------------------------------------------------------------------------------------
// Predefined window classes.
#define WC_FRAME ((PCSZ)"#1")
// Class names are strings, so compare their text: equal literals in two modules can have different
// addresses. The number in the name has no relation to the order of the Kind values.
#define WC_COMBOBOX ((PCSZ)"#2")
#define WC_BUTTON ((PCSZ)"#3")
#define WC_MENU ((PCSZ)"#4")
#define WC_STATIC ((PCSZ)"#5")
#define WC_ENTRYFIELD ((PCSZ)"#6")
#define WC_LISTBOX ((PCSZ)"#7")
#define WC_SCROLLBAR ((PCSZ)"#8")
#define WC_TITLEBAR ((PCSZ)"#9")
#define WC_MLE ((PCSZ)"#10")
#define WC_SPINBUTTON ((PCSZ)"#32")
#define WC_SLIDER ((PCSZ)"#38")
#define WC_VALUESET ((PCSZ)"#39")

// Push buttons, radio buttons, check boxes.
#define BS_PUSHBUTTON 0UL
#define BS_CHECKBOX 1UL
#define BS_AUTOCHECKBOX 2UL
#define BS_RADIOBUTTON 3UL
#define BS_AUTORADIOBUTTON 4UL
#define BS_3STATE 5UL
#define BS_AUTO3STATE 6UL
#define BS_USERBUTTON 7UL
// The basic type is a number in the low four bits, not a set of flags. Mask first and then
// compare: BS_RADIOBUTTON (3) also has the bit of BS_AUTOCHECKBOX (2), so a plain AND would take a
// radio button for a check box.
#define BS_PRIMARYSTYLES 0x000FUL
#define BS_BITMAP 0x0040UL
#define BS_ICON 0x0080UL
// With this style a press gives WM_HELP, and with BS_SYSCOMMAND it gives WM_SYSCOMMAND, in place
// of WM_COMMAND.
#define BS_HELP 0x0100UL
#define BS_SYSCOMMAND 0x0200UL
#define BS_DEFAULT 0x0400UL
// A click leaves the focus where it was. This suits a help button, whose request should concern
// the control the user was working in.
#define BS_NOPOINTERFOCUS 0x0800UL
#define BS_NOBORDER 0x1000UL
#define BS_NOCURSORSELECT 0x2000UL
#define BS_AUTOSIZE 0x4000UL

#define BM_CLICK 0x0120
#define BM_QUERYHILITE 0x0121
#define BM_SETHILITE 0x0122
#define BM_QUERYCHECKINDEX 0x0123
#define BM_QUERYCHECK 0x0124
#define BM_SETCHECK 0x0125
#define BM_SETDEFAULT 0x0126

#define BN_CLICKED 1
#define BN_DBLCLICKED 2
#define BN_PAINT 3

// Static controls.
#define SS_TEXT 0x0001UL
// Like the button types, these are numbers in the low four bits: SS_ICON (3) contains the bits of
// both SS_TEXT and SS_GROUPBOX. Compare the masked value and don't test single bits.
#define SS_GROUPBOX 0x0002UL
#define SS_ICON 0x0003UL
#define SS_BITMAP 0x0004UL
#define SS_FGNDRECT 0x0005UL
#define SS_HALFTONERECT 0x0006UL
#define SS_BKGNDRECT 0x0007UL
#define SS_FGNDFRAME 0x0008UL
#define SS_HALFTONEFRAME 0x0009UL
#define SS_BKGNDFRAME 0x000AUL
#define SS_SYSICON 0x000BUL
#define SS_AUTOSIZE 0x0040UL

#define SM_SETHANDLE 0x0100
#define SM_QUERYHANDLE 0x0101

// Text drawing (WinDrawText, static text alignment).
#define DT_LEFT 0x0000UL
// Measures instead of drawing: the rectangle comes back fitted to the text, and nothing appears on
// the screen.
#define DT_QUERYEXTENT 0x0002UL
#define DT_UNDERSCORE 0x0010UL
#define DT_STRIKEOUT 0x0020UL
#define DT_TEXTATTRS 0x0040UL
#define DT_EXTERNALLEADING 0x0080UL
// The alignment flags start above the low byte that holds the static type, so both fit in one
// style: SS_TEXT with DT_CENTER is 0x0101. DT_LEFT and DT_TOP are zero and can't be tested; they
// hold when no other flag of their direction is set.
#define DT_CENTER 0x0100UL
#define DT_RIGHT 0x0200UL
#define DT_TOP 0x0000UL
#define DT_VCENTER 0x0400UL
#define DT_BOTTOM 0x0800UL
#define DT_HALFTONE 0x1000UL
#define DT_MNEMONIC 0x2000UL
#define DT_WORDBREAK 0x4000UL
#define DT_ERASERECT 0x8000UL

// Entry fields.
#define ES_LEFT 0x0000UL
#define ES_CENTER 0x0001UL
#define ES_RIGHT 0x0002UL
#define ES_AUTOSCROLL 0x0004UL
#define ES_MARGIN 0x0008UL
#define ES_AUTOTAB 0x0010UL
#define ES_READONLY 0x0020UL
#define ES_COMMAND 0x0040UL
#define ES_UNREADABLE 0x0080UL
#define ES_AUTOSIZE 0x0200UL

#define EM_QUERYCHANGED 0x0140
#define EM_QUERYSEL 0x0141
// mp1 packs the start and the end of the selection, the end being one past the last selected
// character: MPFROM2SHORT(0, 3) selects the first three.
#define EM_SETSEL 0x0142
#define EM_SETTEXTLIMIT 0x0143
#define EM_CUT 0x0144
#define EM_COPY 0x0145
#define EM_CLEAR 0x0146
#define EM_PASTE 0x0147
#define EM_QUERYFIRSTCHAR 0x0148
#define EM_SETFIRSTCHAR 0x0149
#define EM_QUERYREADONLY 0x014A
#define EM_SETREADONLY 0x014B
#define EM_SETINSERTMODE 0x014C

// Though the values look like flags, one notification carries a single code; compare them for
// equality.
#define EN_SETFOCUS 0x0001
#define EN_KILLFOCUS 0x0002
#define EN_CHANGE 0x0004
#define EN_SCROLL 0x0008
#define EN_MEMERROR 0x0010
#define EN_OVERFLOW 0x0020
#define EN_INSERTMODETOGGLE 0x0040

// List boxes (the list messages also drive the list of a combination box).
#define LS_MULTIPLESEL 0x0001UL
#define LS_OWNERDRAW 0x0002UL
#define LS_NOADJUSTPOS 0x0004UL
#define LS_HORZSCROLL 0x0008UL
#define LS_EXTENDEDSEL 0x0010UL

#define LM_QUERYITEMCOUNT 0x0160
#define LM_INSERTITEM 0x0161
#define LM_SETTOPINDEX 0x0162
#define LM_DELETEITEM 0x0163
#define LM_SELECTITEM 0x0164
// In a list with multiple selection this is a loop: start with LIT_FIRST, pass each answer back as
// the next start, and stop at LIT_NONE.
#define LM_QUERYSELECTION 0x0165
#define LM_SETITEMTEXT 0x0166
#define LM_QUERYITEMTEXTLENGTH 0x0167
#define LM_QUERYITEMTEXT 0x0168
#define LM_SETITEMHANDLE 0x0169
#define LM_QUERYITEMHANDLE 0x016A
#define LM_SEARCHSTRING 0x016B
#define LM_SETITEMHEIGHT 0x016C
#define LM_QUERYTOPINDEX 0x016D
#define LM_DELETEALL 0x016E
// Inserts mp1's count of texts from the array at mp2 in one step (at an index, the end, or
// each at its sorted place); answers the count inserted.
#define LM_INSERTMULTITEMS 0x01A3

// Says where and how many for LM_INSERTMULTITEMS. The index also takes LIT_END or one of the two
// sort values; the count has to match the array at mp2, as that array has no end mark.
struct LBOXINFO {
    LONG lItemIndex;
    ULONG ulItemCount;
    ULONG reserved;
    ULONG reserved2;
};
typedef LBOXINFO* PLBOXINFO;

// Several values mean different things as argument and as result: -2 is LIT_SORTASCENDING going in
// and LIT_MEMERROR coming out, -3 is LIT_SORTDESCENDING or LIT_ERROR. LIT_FIRST, LIT_END and
// LIT_NONE are all -1.
#define LIT_CURSOR (-4)
#define LIT_ERROR (-3)
#define LIT_MEMERROR (-2)
#define LIT_NONE (-1)
#define LIT_FIRST (-1)
#define LIT_END (-1)
#define LIT_SORTASCENDING (-2)
#define LIT_SORTDESCENDING (-3)

#define LSS_CASESENSITIVE 0x0001
#define LSS_SUBSTRING 0x0002
#define LSS_PREFIX 0x0004

#define LN_SELECT 1
#define LN_SETFOCUS 2
#define LN_KILLFOCUS 3
#define LN_SCROLL 4
#define LN_ENTER 5

// Combination boxes.
#define CBS_SIMPLE 0x0001UL
#define CBS_DROPDOWN 0x0002UL
#define CBS_DROPDOWNLIST 0x0004UL

#define CBM_SHOWLIST 0x0170
#define CBM_HILITE 0x0171
#define CBM_ISLISTSHOWING 0x0172

// These codes aren't those of a list box: CBN_LBSELECT is 4, which from a list box would be
// LN_SCROLL. An owner can't share one switch between the two classes.
#define CBN_EFCHANGE 1
#define CBN_EFSCROLL 2
#define CBN_MEMERROR 3
#define CBN_LBSELECT 4
#define CBN_LBSCROLL 5
#define CBN_SHOWLIST 6
#define CBN_ENTER 7

// Owner drawing (WM_DRAWITEM carries a POWNERITEM; WM_MEASUREITEM returns height and width).
struct OWNERITEM {
    HWND hwnd;
    HPS hps;
    // Compare the current state and attributes with the Old fields to learn what changed, for
    // example only the highlight, and whether the item needs a full drawing.
    ULONG fsState;
    ULONG fsAttribute;
    ULONG fsStateOld;
    ULONG fsAttributeOld;
    RECTL rclItem;
    // What this holds depends on the sender: the item for a list box, an SDA_ part for a slider, a
    // VDA_ part for a value set.
    LONG idItem;
    ULONG hItem;
};
typedef OWNERITEM* POWNERITEM;

// Scroll bars.
#define SBS_HORZ 0x0000UL
#define SBS_VERT 0x0001UL
#define SBS_THUMBSIZE 0x0002UL
#define SBS_AUTOTRACK 0x0004UL
#define SBS_AUTOSIZE 0x2000UL

#define SBM_SETSCROLLBAR 0x01A0
#define SBM_SETPOS 0x01A1
#define SBM_QUERYPOS 0x01A2
// The same number as LM_INSERTMULTITEMS. Control messages are distinct only within a class, so a
// message number says nothing without the window it is sent to.
#define SBM_QUERYRANGE 0x01A3
#define SBM_SETTHUMBSIZE 0x01A6

#define SB_LINEUP 1
#define SB_LINEDOWN 2
// The horizontal names repeat the vertical values, so a switch that lists both SB_LINEUP and
// SB_LINELEFT doesn't compile. The direction comes from the message, WM_VSCROLL or WM_HSCROLL.
#define SB_LINELEFT 1
#define SB_LINERIGHT 2
#define SB_PAGEUP 3
#define SB_PAGEDOWN 4
#define SB_PAGELEFT 3
#define SB_PAGERIGHT 4
// Comes repeatedly while the thumb is dragged, whereas SB_SLIDERPOSITION reports where it was let
// go. A view that is slow to redraw can wait for the latter.
#define SB_SLIDERTRACK 5
#define SB_SLIDERPOSITION 6
#define SB_ENDSCROLL 7

// Sliders.
#define SLS_HORIZONTAL 0x0000UL
#define SLS_VERTICAL 0x0001UL
#define SLS_CENTER 0x0000UL
// Bottom and left share a value, as do top and right. Which is meant depends on SLS_VERTICAL, so
// read that bit first; the button and home styles below work the same way.
#define SLS_BOTTOM 0x0002UL
#define SLS_TOP 0x0004UL
#define SLS_LEFT 0x0002UL
#define SLS_RIGHT 0x0004UL
#define SLS_SNAPTOINCREMENT 0x0008UL
#define SLS_BUTTONSBOTTOM 0x0010UL
#define SLS_BUTTONSLEFT 0x0010UL
#define SLS_BUTTONSTOP 0x0020UL
#define SLS_BUTTONSRIGHT 0x0020UL
#define SLS_OWNERDRAW 0x0040UL
#define SLS_READONLY 0x0080UL
#define SLS_RIBBONSTRIP 0x0100UL
#define SLS_HOMELEFT 0x0000UL
#define SLS_HOMEBOTTOM 0x0000UL
#define SLS_HOMERIGHT 0x0200UL
#define SLS_HOMETOP 0x0200UL
#define SLS_PRIMARYSCALE1 0x0000UL
#define SLS_PRIMARYSCALE2 0x0400UL

// SLM_ADDDETENT: mp1 = the detent position in increments; returns the detent id.
#define SLM_ADDDETENT 0x0369
#define SLM_QUERYDETENTPOS 0x036A
#define SLM_QUERYSCALETEXT 0x036B
#define SLM_QUERYSLIDERINFO 0x036C
#define SLM_QUERYTICKPOS 0x036D
#define SLM_QUERYTICKSIZE 0x036E
#define SLM_REMOVEDETENT 0x036F
#define SLM_SETSCALETEXT 0x0370
#define SLM_SETSLIDERINFO 0x0371
#define SLM_SETTICKSIZE 0x0372

#define SLN_CHANGE 1
#define SLN_SLIDERTRACK 2
#define SLN_SETFOCUS 3
#define SLN_KILLFOCUS 4

// SLM_SETSLIDERINFO / SLM_QUERYSLIDERINFO: mp1 = MPFROM2SHORT(SMA_ what, SMA_ unit).
#define SMA_SHAFTDIMENSIONS 0x0000
// Two lists that overlap: the first four constants say what is meant, the next two in which unit.
// Their order in mp1 therefore matters: MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_INCREMENTVALUE) is
// 0x00010003, and swapped it would ask for something else without an error from the compiler.
#define SMA_SHAFTPOSITION 0x0001
#define SMA_SLIDERARMDIMENSIONS 0x0002
#define SMA_SLIDERARMPOSITION 0x0003
#define SMA_RANGEVALUE 0x0000
#define SMA_INCREMENTVALUE 0x0001
#define SMA_SETALLTICKS 0xFFFF

// Parts of a slider drawn by its owner (OWNERITEM.idItem).
#define SDA_RIBBONSTRIP 0x0001
#define SDA_SLIDERSHAFT 0x0002
#define SDA_BACKGROUND 0x0003
#define SDA_SLIDERARM 0x0004

struct SLDCDATA {
    ULONG cbSize;
    // The count includes the home position: 11 increments give the positions 0 to 10.
    USHORT usScale1Increments;
    USHORT usScale1Spacing;
    USHORT usScale2Increments;
    USHORT usScale2Spacing;
};
typedef SLDCDATA* PSLDCDATA;

// Spin buttons.
#define SPBS_ALLCHARACTERS 0x0000UL
#define SPBS_NUMERICONLY 0x0001UL
#define SPBS_READONLY 0x0002UL
#define SPBS_MASTER 0x0010UL
#define SPBS_SERVANT 0x0000UL
#define SPBS_JUSTDEFAULT 0x0000UL
#define SPBS_JUSTLEFT 0x0008UL
#define SPBS_JUSTRIGHT 0x0004UL
// Centring is both justification bits together, 0x0008 and 0x0004. Mask with this value and
// compare, or a centred field also passes as left and as right.
#define SPBS_JUSTCENTER 0x000CUL
#define SPBS_NOBORDER 0x0020UL
#define SPBS_PADWITHZEROS 0x0080UL
#define SPBS_FASTSPIN 0x0100UL

// Sets new limits without pulling the current value into them; SPBM_SETLIMITS is the one that
// adjusts the value.
#define SPBM_OVERRIDESETLIMITS 0x0200
#define SPBM_QUERYLIMITS 0x0201
#define SPBM_SETTEXTLIMIT 0x0202
#define SPBM_SPINUP 0x0203
#define SPBM_SPINDOWN 0x0204
#define SPBM_QUERYVALUE 0x0205
#define SPBM_SETARRAY 0x0206
#define SPBM_SETLIMITS 0x0207
#define SPBM_SETCURRENTVALUE 0x0208
#define SPBM_SETMASTER 0x0209

#define SPBQ_UPDATEIFVALID 0
#define SPBQ_ALWAYSUPDATE 1
#define SPBQ_DONOTUPDATE 3

// Numbered on from the SPBM_ messages, but these are codes inside WM_CONTROL and aren't sent as
// messages of their own.
#define SPBN_UPARROW 0x020A
#define SPBN_DOWNARROW 0x020B
#define SPBN_ENDSPIN 0x020C
#define SPBN_CHANGE 0x020D
#define SPBN_SETFOCUS 0x020E
#define SPBN_KILLFOCUS 0x020F

// Value sets. Items are addressed by MPFROM2SHORT(row, column), both from 1.
#define VS_BITMAP 0x0001UL
#define VS_ICON 0x0002UL
#define VS_TEXT 0x0004UL
#define VS_RGB 0x0008UL
#define VS_COLORINDEX 0x0010UL
#define VS_BORDER 0x0020UL
#define VS_ITEMBORDER 0x0040UL
#define VS_SCALEBITMAPS 0x0080UL
#define VS_RIGHTTOLEFT 0x0100UL
#define VS_OWNERDRAW 0x0200UL

// The first five VIA_ values equal the VS_ styles, then they part: VIA_OWNERDRAW is 0x0020, which
// as a style is VS_BORDER, while VS_OWNERDRAW is 0x0200.
#define VIA_BITMAP 0x0001
#define VIA_ICON 0x0002
#define VIA_TEXT 0x0004
#define VIA_RGB 0x0008
#define VIA_COLORINDEX 0x0010
#define VIA_OWNERDRAW 0x0020
#define VIA_DISABLED 0x0040

#define VM_QUERYITEM 0x0375
#define VM_QUERYITEMATTR 0x0376
#define VM_QUERYMETRICS 0x0377
// Answers row and column packed in one result, row in the low word: 0x00030002 is row 2, column 3.
#define VM_QUERYSELECTEDITEM 0x0378
#define VM_SELECTITEM 0x0379
#define VM_SETITEM 0x037A
#define VM_SETITEMATTR 0x037B
#define VM_SETMETRICS 0x037C

#define VMA_ITEMSIZE 0x0001
#define VMA_ITEMSPACING 0x0002

#define VN_SELECT 120
#define VN_ENTER 121
#define VN_SETFOCUS 128
#define VN_KILLFOCUS 129
#define VN_HELP 130

// Parts of a value set item drawn by its owner (OWNERITEM.idItem is VDA_ITEM, hItem the
// item's MPFROM2SHORT(row, column), rclItem the item's rectangle).
#define VDA_ITEM 0x0001
#define VDA_ITEMBACKGROUND 0x0002
#define VDA_SURROUNDING 0x0003
#define VDA_BACKGROUND 0x0004

// Gives the value set its grid when it is created. Rows and columns count from 1, so valid items
// run up to and including these two numbers.
struct VSCDATA {
    ULONG cbSize;
    USHORT usRowCount;
    USHORT usColumnCount;
};
typedef VSCDATA* PVSCDATA;

// ---------------------------------------------------------------------------------------
// Menus.
#define MIS_TEXT 0x0001
#define MIS_BITMAP 0x0002
#define MIS_SEPARATOR 0x0004
#define MIS_OWNERDRAW 0x0008
#define MIS_SUBMENU 0x0010
#define MIS_MULTMENU 0x0020
// Choosing the item gives WM_SYSCOMMAND, and with MIS_HELP it gives WM_HELP; without either it is
// a WM_COMMAND.
#define MIS_SYSCOMMAND 0x0040
#define MIS_HELP 0x0080
#define MIS_STATIC 0x0100
#define MIS_BUTTONSEPARATOR 0x0200
#define MIS_BREAK 0x0400
#define MIS_BREAKSEPARATOR 0x0800

#define MIA_NODISMISS 0x0020
#define MIA_FRAMED 0x1000
#define MIA_CHECKED 0x2000
#define MIA_DISABLED 0x4000
#define MIA_HILITED 0x8000

#define MIT_END (-1)
#define MIT_NONE (-1)
#define MIT_MEMERROR (-1)
#define MIT_ERROR (-1)
// Special positions are negative so that they can't clash with real ones, which start at 0. They
// fit the signed iPosition of MENUITEM.
#define MIT_FIRST (-2)
#define MIT_LAST (-3)

#define MS_ACTIONBAR 0x0001UL
#define MS_TITLEBUTTON 0x0002UL
#define MS_VERTICALFLIP 0x0004UL

// MM_INSERTITEM: mp1 = PMENUITEM, mp2 = text. MM_QUERYITEM: mp1 = MPFROM2SHORT(id, fIncludeSubmenus),
// mp2 = PMENUITEM. MM_SETITEMATTR: mp1 = MPFROM2SHORT(id, fIncludeSubmenus),
// mp2 = MPFROM2SHORT(mask, data). MM_QUERYITEMTEXT: mp1 = MPFROM2SHORT(id, cchMax), mp2 = buffer.
#define MM_INSERTITEM 0x0180
#define MM_DELETEITEM 0x0181
#define MM_QUERYITEM 0x0182
#define MM_SETITEM 0x0183
#define MM_QUERYITEMCOUNT 0x0184
#define MM_STARTMENUMODE 0x0185
#define MM_ENDMENUMODE 0x0186
// Takes the item out but leaves its submenu alive for reuse, whereas MM_DELETEITEM destroys the
// submenu as well.
#define MM_REMOVEITEM 0x0188
#define MM_SELECTITEM 0x0189
#define MM_QUERYSELITEMID 0x018A
#define MM_QUERYITEMTEXT 0x018B
#define MM_QUERYITEMTEXTLENGTH 0x018C
#define MM_SETITEMHANDLE 0x018D
#define MM_SETITEMTEXT 0x018E
#define MM_ITEMPOSITIONFROMID 0x018F
#define MM_ITEMIDFROMPOSITION 0x0190
#define MM_QUERYITEMATTR 0x0191
// Only bits in the mask change, so an item can be checked without knowing its other attributes.
// Checking sends MPFROM2SHORT(MIA_CHECKED, MIA_CHECKED), unchecking MPFROM2SHORT(MIA_CHECKED, 0).
#define MM_SETITEMATTR 0x0192
#define MM_ISITEMVALID 0x0193

struct MENUITEM {
    SHORT iPosition;
    USHORT afStyle;
    USHORT afAttribute;
    USHORT id;
    HWND hwndSubMenu;
    ULONG hItem;
};
typedef MENUITEM* PMENUITEM;

// Menu resource (RT_MENU): a constant table of items; a submenu item points at its own table.
struct MENUTEMPLATE;
// Tables nest: a submenu item leads to a MENUTEMPLATE whose items may again have submenus, so code
// that builds a menu has to recurse. The two types refer to each other, hence the forward
// declaration above.
struct MTITEM {
    USHORT afStyle;
    USHORT afAttribute;
    USHORT id;
    PCSZ pszText;                  // "~" marks the mnemonic; "\t" separates the key text
    const MENUTEMPLATE* pSubmenu;  // for MIS_SUBMENU items
};
struct MENUTEMPLATE {
    ULONG cItems;
    const MTITEM* paItems;
};
typedef const MENUTEMPLATE* PMENUTEMPLATE;

// Pop-up menus (WinPopupMenu).
#define PU_POSITIONONITEM 0x0001UL
#define PU_HCONSTRAIN 0x0002UL
#define PU_VCONSTRAIN 0x0004UL
#define PU_NONE 0x0000UL
#define PU_MOUSEBUTTON1DOWN 0x0008UL
#define PU_MOUSEBUTTON2DOWN 0x0010UL
// The three DOWN values are a two-bit number, not flags: button 3 is the bits of buttons 1 and 2
// together. Mask with 0x0018 and compare. PU_MOUSEBUTTON1 to 3 below are separate bits.
#define PU_MOUSEBUTTON3DOWN 0x0018UL
#define PU_SELECTITEM 0x0020UL
#define PU_MOUSEBUTTON1 0x0040UL
#define PU_MOUSEBUTTON2 0x0080UL
#define PU_MOUSEBUTTON3 0x0100UL
#define PU_KEYBOARD 0x0200UL

// Accelerator tables (RT_ACCELTABLE).
#define AF_CHAR 0x0001
#define AF_VIRTUALKEY 0x0002
#define AF_SCANCODE 0x0004
#define AF_SHIFT 0x0008
#define AF_CONTROL 0x0010
#define AF_ALT 0x0020
#define AF_LONEKEY 0x0040
// Decides which message the key gives: WM_SYSCOMMAND with this bit, WM_HELP with AF_HELP, and
// WM_COMMAND with neither.
#define AF_SYSCOMMAND 0x0100
#define AF_HELP 0x0200

// What key means depends on fs: 0x23 is F4 with AF_VIRTUALKEY but the character # with AF_CHAR.
// Ctrl+F4 is fs 0x0012, that is AF_VIRTUALKEY and AF_CONTROL, with key VK_F4.
struct ACCEL {
    USHORT fs;
    USHORT key;
    USHORT cmd;
};
typedef ACCEL* PACCEL;
struct ACCELTABLE {
    USHORT cAccel;
    USHORT codepage;
    const ACCEL* paccel;
};
typedef const ACCELTABLE* PACCELTABLE;

// ---------------------------------------------------------------------------------------
// Dialog templates (RT_DIALOG): a constant table whose first item is the dialog frame and
// whose further items are its controls, all in dialog units (a quarter of the average
// character width, an eighth of the character height), origin lower left of the dialog.
struct DLGTITEM {
    PCSZ pszClassName;    // WC_BUTTON, WC_STATIC ... or a registered class name
    PCSZ pszText;
    ULONG flStyle;        // WS_*, and the class's own style bits
    // With an average character 8 pixels wide and 16 high, x = 40 becomes 40 * 8 / 4 = 80 pixels
    // and y = 16 becomes 16 * 16 / 8 = 32 pixels, counted up from the bottom edge.
    LONG x, y, cx, cy;
    USHORT id;
    ULONG flCreateFlags;  // FCF_* for the dialog frame item
    const void* pCtlData; // control data (SLDCDATA, VSCDATA ...), or NULL
};
typedef const DLGTITEM* PDLGTITEM;
// The count includes the frame item: a dialog with three controls has cItems 4, and the controls
// are items 1 to 3.
struct DLGTEMPLATE {
    ULONG cItems;
    const DLGTITEM* paItems;
};
typedef const DLGTEMPLATE* PDLGTEMPLATE;

// Message boxes.
#define MB_OK 0x0000UL
// A style takes one value from each group: buttons in the lowest hex digit, icon in the next,
// default button in the third. MB_YESNO with MB_ICONQUESTION and MB_DEFBUTTON2 is 0x0114. The
// button sets and icons are numbers, so mask their digit before comparing: MB_ICONASTERISK (0x30)
// contains the bits of the question and exclamation icons.
#define MB_OKCANCEL 0x0001UL
#define MB_RETRYCANCEL 0x0002UL
#define MB_ABORTRETRYIGNORE 0x0003UL
#define MB_YESNO 0x0004UL
#define MB_YESNOCANCEL 0x0005UL
#define MB_CANCEL 0x0006UL
#define MB_ENTER 0x0007UL
#define MB_ENTERCANCEL 0x0008UL
#define MB_NOICON 0x0000UL
#define MB_CUANOTIFICATION 0x0000UL
#define MB_ICONQUESTION 0x0010UL
#define MB_ICONEXCLAMATION 0x0020UL
#define MB_CUAWARNING 0x0020UL
#define MB_ICONASTERISK 0x0030UL
#define MB_ICONHAND 0x0040UL
#define MB_CUACRITICAL 0x0040UL
#define MB_QUERY MB_ICONQUESTION
#define MB_WARNING MB_CUAWARNING
#define MB_INFORMATION MB_ICONASTERISK
#define MB_CRITICAL MB_CUACRITICAL
#define MB_ERROR MB_CRITICAL
#define MB_DEFBUTTON1 0x0000UL
#define MB_DEFBUTTON2 0x0100UL
#define MB_DEFBUTTON3 0x0200UL
#define MB_APPLMODAL 0x0000UL
#define MB_SYSTEMMODAL 0x1000UL
#define MB_HELP 0x2000UL
#define MB_MOVEABLE 0x4000UL

#define MBID_OK 1
#define MBID_CANCEL 2
#define MBID_ABORT 3
#define MBID_RETRY 4
#define MBID_IGNORE 5
#define MBID_YES 6
#define MBID_NO 7
#define MBID_HELP 8
#define MBID_ENTER 9
// Also nonzero: a caller that asks for a yes has to compare with MBID_YES, or a box that failed to
// open counts as consent.
#define MBID_ERROR 0xFFFF

// ---------------------------------------------------------------------------------------
// System values, pointers, alarms, system colours.
#define SV_SWAPBUTTON 0
#define SV_DBLCLKTIME 1
#define SV_CXDBLCLK 2
#define SV_CYDBLCLK 3
#define SV_CXSIZEBORDER 4
#define SV_CYSIZEBORDER 5
#define SV_ALARM 6
#define SV_CURSORRATE 9
#define SV_FIRSTSCROLLRATE 10
#define SV_SCROLLRATE 11
// The numbers have gaps, for example between SV_SCROLLRATE (11) and this one (20), so a loop over
// the range meets values without a meaning.
#define SV_CXSCREEN 20
#define SV_CYSCREEN 21
#define SV_CXVSCROLL 22
#define SV_CYHSCROLL 23
#define SV_CYVSCROLLARROW 24
#define SV_CXHSCROLLARROW 25
#define SV_CXBORDER 26
#define SV_CYBORDER 27
#define SV_CXDLGFRAME 28
#define SV_CYDLGFRAME 29
#define SV_CYTITLEBAR 30
#define SV_CYVSLIDER 31
#define SV_CXHSLIDER 32
#define SV_CXMINMAXBUTTON 33
#define SV_CYMINMAXBUTTON 34
#define SV_CYMENU 35
#define SV_CXFULLSCREEN 36
#define SV_CYFULLSCREEN 37
#define SV_CXICON 38
#define SV_CYICON 39
#define SV_CXPOINTER 40
#define SV_CYPOINTER 41
#define SV_CMOUSEBUTTONS 43
#define SV_MOUSEPRESENT 48

#define SPTR_ARROW 1
#define SPTR_TEXT 2
#define SPTR_WAIT 3
#define SPTR_SIZE 4
#define SPTR_MOVE 5
#define SPTR_SIZENWSE 6
#define SPTR_SIZENESW 7
#define SPTR_SIZEWE 8
#define SPTR_SIZENS 9
#define SPTR_APPICON 10
#define SPTR_ICONINFORMATION 11
#define SPTR_ICONQUESTION 12
#define SPTR_ICONERROR 13
#define SPTR_ICONWARNING 14
#define SPTR_ILLEGAL 18
#define SPTR_CPTR 22

#define WA_WARNING 0
#define WA_NOTE 1
#define WA_ERROR 2

// Colour indices of the default colour table.
#define CLR_ERROR (-255)
#define CLR_FALSE (-5)
#define CLR_TRUE (-4)
#define CLR_DEFAULT (-3)
// Black and white stay reachable through these two negative values even when a logical colour
// table redefines the indices from 0 up. Colours have to be kept signed, or the negative values
// are lost.
#define CLR_WHITE (-2)
#define CLR_BLACK (-1)
#define CLR_BACKGROUND 0
#define CLR_BLUE 1
#define CLR_RED 2
#define CLR_PINK 3
#define CLR_GREEN 4
#define CLR_CYAN 5
#define CLR_YELLOW 6
#define CLR_NEUTRAL 7
#define CLR_DARKGRAY 8
#define CLR_DARKBLUE 9
#define CLR_DARKRED 10
#define CLR_DARKPINK 11
#define CLR_DARKGREEN 12
#define CLR_DARKCYAN 13
#define CLR_BROWN 14
#define CLR_PALEGRAY 15

// System colours (also usable wherever a colour index is taken).
#define SYSCLR_SHADOWHILITEBGND (-100)
#define SYSCLR_SHADOWHILITEFGND (-101)
#define SYSCLR_SHADOWTEXT (-102)
#define SYSCLR_ENTRYFIELD (-103)
#define SYSCLR_MENUDISABLEDTEXT (-104)
#define SYSCLR_MENUHILITE (-105)
#define SYSCLR_MENUHILITEBGND (-106)
#define SYSCLR_PAGEBACKGROUND (-107)
#define SYSCLR_FIELDBACKGROUND (-108)
#define SYSCLR_BUTTONLIGHT (-109)
#define SYSCLR_BUTTONMIDDLE (-110)
#define SYSCLR_BUTTONDARK (-111)
#define SYSCLR_BUTTONDEFAULT (-112)
#define SYSCLR_TITLEBOTTOM (-113)
#define SYSCLR_SHADOW (-114)
#define SYSCLR_ICONTEXT (-115)
#define SYSCLR_DIALOGBACKGROUND (-116)
#define SYSCLR_HILITEFOREGROUND (-117)
#define SYSCLR_HILITEBACKGROUND (-118)
#define SYSCLR_INACTIVETITLETEXTBGND (-119)
#define SYSCLR_ACTIVETITLETEXTBGND (-120)
#define SYSCLR_INACTIVETITLETEXT (-121)
#define SYSCLR_ACTIVETITLETEXT (-122)
#define SYSCLR_OUTPUTTEXT (-123)
#define SYSCLR_WINDOWSTATICTEXT (-124)
#define SYSCLR_SCROLLBAR (-125)
#define SYSCLR_BACKGROUND (-126)
#define SYSCLR_ACTIVETITLE (-127)
#define SYSCLR_INACTIVETITLE (-128)
#define SYSCLR_MENU (-129)
#define SYSCLR_WINDOW (-130)
#define SYSCLR_WINDOWFRAME (-131)
#define SYSCLR_MENUTEXT (-132)
#define SYSCLR_WINDOWTEXT (-133)
#define SYSCLR_TITLETEXT (-134)
#define SYSCLR_ACTIVEBORDER (-135)
#define SYSCLR_INACTIVEBORDER (-136)
#define SYSCLR_APPWORKSPACE (-137)
#define SYSCLR_HELPBACKGROUND (-138)
#define SYSCLR_HELPTEXT (-139)
#define SYSCLR_HELPHILITE (-140)
// FIRST is the lower number, so a range test reads SYSCLR_FIRST <= c and c <= SYSCLR_LAST. The
// values between are consecutive: SYSCLR_LAST - c turns them into table indices 0 to 40. None of
// them collides with a CLR_ value.
#define SYSCLR_FIRST (-140)
#define SYSCLR_LAST (-100)

// ---------------------------------------------------------------------------------------
// Resource types of module resources (DosGetResource).
#define RT_POINTER 1     // icons and pointers: the bytes of an image file (BMP or PNG)
#define RT_BITMAP 2      // the bytes of a bitmap file (OS/2 1.x, 2.x or Windows header)
#define RT_MENU 3        // a MENUTEMPLATE
#define RT_DIALOG 4      // a DLGTEMPLATE
#define RT_STRING 5
#define RT_ACCELTABLE 8  // an ACCELTABLE
#define RT_RCDATA 9
#define RT_HELPTABLE 18  // a HELPTABLE
#define RT_HELPSUBTABLE 19

// ---------------------------------------------------------------------------------------
// Error information.
#define SEVERITY_NOERROR 0x0000
#define SEVERITY_WARNING 0x0004
#define SEVERITY_ERROR 0x0008
#define SEVERITY_SEVERE 0x000C
#define SEVERITY_UNRECOVERABLE 0x0010
#define WINERR_BASE 0x1000
#define GPIERR_BASE 0x2000
#define DEVERR_BASE 0x3000
#define SPLERR_BASE 0x4000
#define ERRORIDERROR(id) LOUSHORT(id)
#define ERRORIDSEV(id) HIUSHORT(id)
// Takes the severity first but puts it in the high word: MAKEERRORID(SEVERITY_ERROR,
// PMERR_INVALID_HWND) is 0x00081001. Such a value doesn't equal the bare PMERR_ code; compare
// through ERRORIDERROR.
#define MAKEERRORID(sev, err) ((ERRORID)MAKELONG((err), (sev)))

#define PMERR_OK 0x0000
#define PMERR_INVALID_HWND 0x1001
#define PMERR_INVALID_HMQ 0x1002
#define PMERR_PARAMETER_OUT_OF_RANGE 0x1003
#define PMERR_INVALID_FLAG 0x1019
#define PMERR_NO_MSG_QUEUE 0x1013
#define PMERR_NOT_IN_A_PM_SESSION 0x1051
#define PMERR_INVALID_HAB 0x1034
#define PMERR_INVALID_PARAMETERS 0x1208
#define PMERR_RESOURCE_NOT_FOUND 0x100A
#define PMERR_CALL_FROM_WRONG_THREAD 0x1016
#define PMERR_WINDOW_NOT_LOCKED 0x1020
#define PMERR_INVALID_INTEGER_ATOM 0x1016
#define PMERR_INVALID_ATOM 0x1017
#define PMERR_ATOM_NAME_NOT_FOUND 0x1018
#define PMERR_QUEUE_TOO_LARGE 0x1014
#define PMERR_QUEUE_FULL 0x1028
#define PMERR_CLASS_NOT_FOUND 0x101C   // window class not registered
#define PMERR_INSUFFICIENT_MEMORY 0x1015
#define PMERR_INVALID_HPS 0x207F
#define PMERR_INVALID_HBITMAP 0x2064
#define PMERR_INVALID_HDC 0x207C
#define PMERR_INVALID_HRGN 0x2080
#define PMERR_INVALID_HPAL 0x2120
#define PMERR_BITMAP_NOT_SELECTED 0x2038
#define PMERR_BITMAP_IS_SELECTED 0x2037
#define PMERR_INV_INFO_TABLE 0x20B6
#define PMERR_INV_SCAN_START 0x2100
#define PMERR_INV_LENGTH_OR_COUNT 0x2092
#define PMERR_INV_COLOR_INDEX 0x2079
#define PMERR_INV_IN_AREA 0x2094
#define PMERR_INV_DC_TYPE 0x207A
#define PMERR_DEV_FUNC_NOT_INSTALLED 0x3001
#define PMERR_CLIPBOARD_NOT_OPEN 0x1040
#define PMERR_CLIPBOARD_EMPTY 0x1041
#define PMERR_CLIPBOARD_TIMEOUT 0x1042
#define PMERR_CLIPBOARD_UNREADABLE 0x1043
#define PMERR_CLIPBOARD_BUSY 0x1044
// Print jobs (queued device contexts).
#define PMERR_SPL_QUEUE_NOT_FOUND 0x4001        // the print server has no such queue
#define PMERR_SPL_SERVER_NOT_AVAILABLE 0x4002   // the print server does not answer
#define PMERR_SPL_JOB_NOT_ACCEPTED 0x4003       // the print server refused or lost the job
#define PMERR_SPL_NO_DOCUMENT 0x4004            // drawing or ENDDOC outside STARTDOC/ENDDOC
#define PMERR_SPL_INV_DEVOPENDATA 0x4005        // missing queue name or unknown data type

// One block with its texts inside, linked by offsets from its start. Reaching a text takes two
// steps: offaoffszMsg leads to the array, and an entry of the array leads to the text.
struct ERRINFO {
    ULONG cbFixedErrInfo;
    ERRORID idError;
    ULONG cDetailLevel;
    ULONG offaoffszMsg;   // offset of an array of cDetailLevel offsets of zero-ended texts
    ULONG offBinaryData;
};
typedef ERRINFO* PERRINFO;

// ---------------------------------------------------------------------------------------
// Graphics: presentation spaces and device contexts.
#define PU_ARBITRARY 0x0004UL
// Not related to the PU_ flags of pop-up menus, though the prefix is the same and values repeat:
// 0x0008 there is PU_MOUSEBUTTON1DOWN. Page units, GPIT_ and GPIA_ go into one options word:
// PU_PELS with GPIT_MICRO and GPIA_ASSOC is 0x5008.
#define PU_PELS 0x0008UL
#define PU_LOMETRIC 0x000CUL
#define GPIF_DEFAULT 0x0000UL
#define GPIT_NORMAL 0x0000UL
#define GPIT_MICRO 0x1000UL
#define GPIA_NOASSOC 0x0000UL
#define GPIA_ASSOC 0x4000UL

#define GPI_ERROR 0
#define GPI_OK 1
// Nonzero, so a plain truth test takes this failure for success. Compare with GPI_OK where a call
// can answer it.
#define GPI_ALTERROR (-1)
// Distinct from a null handle, which as the answer to selecting a bitmap means only that none was
// selected before.
#define HBM_ERROR ((HBITMAP)-1)

#define OD_QUEUED 2
#define OD_DIRECT 5
#define OD_INFO 6
#define OD_METAFILE 7
#define OD_MEMORY 8

#define DEV_ERROR 0
#define DEV_OK 1
#define DEVESC_ERROR (-1)
// Zero is not a failure but says that the device doesn't know the escape; errors are negative. The
// caller has to tell three cases apart.
#define DEVESC_NOTIMPLEMENTED 0
// A job runs in a fixed order: STARTDOC, the drawing with NEWFRAME between pages, then ENDDOC, or
// ABORTDOC to drop it. Drawing outside this bracket is what PMERR_SPL_NO_DOCUMENT reports.
#define DEVESC_STARTDOC 8150
#define DEVESC_ENDDOC 8151
#define DEVESC_ABORTDOC 8153
#define DEVESC_NEWFRAME 16300

// DevQueryCaps indices.
#define CAPS_FAMILY 0
#define CAPS_IO_CAPS 1
#define CAPS_TECHNOLOGY 2
#define CAPS_DRIVER_VERSION 3
#define CAPS_HEIGHT 4
#define CAPS_WIDTH 5
#define CAPS_HEIGHT_IN_CHARS 6
#define CAPS_WIDTH_IN_CHARS 7
// Pixels per metre, not per inch: 96 per inch is about 3780 here.
#define CAPS_VERTICAL_RESOLUTION 8
#define CAPS_HORIZONTAL_RESOLUTION 9
#define CAPS_CHAR_HEIGHT 10
#define CAPS_CHAR_WIDTH 11
#define CAPS_COLOR_PLANES 12
#define CAPS_COLOR_BITCOUNT 13
#define CAPS_COLOR_TABLE_SUPPORT 14
#define CAPS_MOUSE_BUTTONS 15
#define CAPS_FOREGROUND_MIX_SUPPORT 16
#define CAPS_BACKGROUND_MIX_SUPPORT 17
#define CAPS_VIO_LOADABLE_FONTS 18
#define CAPS_WINDOW_BYTE_ALIGNMENT 19
#define CAPS_BITMAP_FORMATS 20
#define CAPS_RASTER_CAPS 21
#define CAPS_MARKER_HEIGHT 22
#define CAPS_MARKER_WIDTH 23
#define CAPS_DEVICE_FONTS 24
#define CAPS_GRAPHICS_SUBSET 25
#define CAPS_GRAPHICS_VERSION 26
#define CAPS_GRAPHICS_VECTOR_SUBSET 27
#define CAPS_DEVICE_WINDOWING 28
#define CAPS_ADDITIONAL_GRAPHICS 29
#define CAPS_PHYS_COLORS 30
#define CAPS_COLOR_INDEX 31
#define CAPS_GRAPHICS_CHAR_WIDTH 32
#define CAPS_GRAPHICS_CHAR_HEIGHT 33
#define CAPS_HORIZONTAL_FONT_RES 34
#define CAPS_VERTICAL_FONT_RES 35
#define CAPS_DEVICE_FONT_SIM 36
#define CAPS_LINEWIDTH_THICK 37
#define CAPS_DEVICE_POLYSET_POINTS 38
// One more than the last index, for sizing an array that takes all the values. A new index has to
// raise it too.
#define CAPS_COUNT 39
#define CAPS_ADDITIONAL_GRAPHICS_PALETTE_MANAGER 0x4000
#define CAPS_TECH_RASTER_DISPLAY 1
#define CAPS_TECH_RASTER_PRINTER 3

// Queued device contexts (print jobs). The fields are used in this order by DevOpenDC.
struct DRIVDATA {
    LONG cb;
    LONG lVersion;
    CHAR szDeviceName[32];
    // Start of data that may run on past this one byte, so cb and not sizeof tells how much there
    // is to copy.
    CHAR abGeneralData[1];
};
typedef DRIVDATA* PDRIVDATA;
struct DEVOPENSTRUC {
    PSZ pszLogAddress;     // queue name
    PSZ pszDriverName;
    PDRIVDATA pdriv;
    PSZ pszDataType;       // "PM_Q_STD" or "PM_Q_RAW"
    PSZ pszComment;
    PSZ pszQueueProcName;
    PSZ pszQueueProcParams;
    PSZ pszSpoolerParams;
    PSZ pszNetworkParams;
};
// The fields of DEVOPENSTRUC seen as an array of pointers: entry 0 is the queue name, entry 2 the
// driver data, entry 3 the data type. This works because the structure holds nothing but pointers;
// a field of another type or a changed order would shift what follows.
typedef PSZ* PDEVOPENDATA;

// Coordinate spaces (GpiConvert).
#define CVTC_WORLD 1
// The order is that of the transformation, from world coordinates down to the device. A conversion
// may go either way between two of these spaces.
#define CVTC_MODEL 2
#define CVTC_DEFAULTPAGE 3
#define CVTC_PAGE 4
#define CVTC_DEVICE 5

// Mixes, primitives and attribute bundles.
#define FM_DEFAULT 0
#define FM_OR 1
#define FM_OVERPAINT 2
// Drawing the same thing twice in this mix restores what was there, which is how tracking
// rectangles and rubber bands can be removed.
#define FM_XOR 4
#define FM_LEAVEALONE 5
#define FM_AND 6
#define FM_INVERT 10
#define BM_DEFAULT 0
#define BM_OVERPAINT 2
// Leaves the gaps of text and patterns transparent; BM_OVERPAINT fills them with the background
// colour. These mixes share only their prefix with the button messages.
#define BM_LEAVEALONE 5

// The primitive, the bundle and the mask belong together: PRIM_LINE with LINEBUNDLE and LBB_ bits,
// PRIM_CHAR with CHARBUNDLE and CBB_, PRIM_MARKER with MARKERBUNDLE and MBB_, PRIM_AREA with
// AREABUNDLE and ABB_.
#define PRIM_LINE 1
#define PRIM_CHAR 2
#define PRIM_MARKER 3
#define PRIM_AREA 4
#define PRIM_IMAGE 5

#define LBB_COLOR 0x0001UL
#define LBB_BACK_COLOR 0x0002UL
#define LBB_MIX_MODE 0x0004UL
#define LBB_BACK_MIX_MODE 0x0008UL
#define LBB_WIDTH 0x0010UL
#define LBB_TYPE 0x0040UL
#define ABB_COLOR 0x0001UL
#define ABB_BACK_COLOR 0x0002UL
#define ABB_MIX_MODE 0x0004UL
#define ABB_BACK_MIX_MODE 0x0008UL
#define ABB_SET 0x0010UL
#define ABB_SYMBOL 0x0020UL
#define ABB_REF_POINT 0x0040UL
#define CBB_COLOR 0x0001UL
#define CBB_BACK_COLOR 0x0002UL
#define MBB_COLOR 0x0001UL
#define MBB_BACK_COLOR 0x0002UL
// The colour bits agree in the four sets, the others don't: 0x0040 is the symbol for a marker, the
// line type for a line and the reference point for an area.
#define MBB_SYMBOL 0x0040UL

struct LINEBUNDLE {
    LONG lColor;
    LONG lBackColor;
    USHORT usMixMode;
    USHORT usBackMixMode;
    FIXED fxWidth;
    LONG lGeomWidth;
    USHORT usType;
    USHORT usEnd;
    USHORT usJoin;
    USHORT usReserved;
};
struct AREABUNDLE {
    LONG lColor;
    LONG lBackColor;
    USHORT usMixMode;
    USHORT usBackMixMode;
    USHORT usSet;
    USHORT usSymbol;
    // The point from which the pattern is laid out. Areas drawn with the same point have patterns
    // that join without a seam.
    POINTL ptlRefPoint;
};
struct CHARBUNDLE {
    LONG lColor;
    LONG lBackColor;
    USHORT usMixMode;
    USHORT usBackMixMode;
};
struct MARKERBUNDLE {
    LONG lColor;
    LONG lBackColor;
    USHORT usMixMode;
    USHORT usBackMixMode;
    USHORT usSet;
    USHORT usSymbol;
    SIZEL sizlCell;
};
typedef LINEBUNDLE* PLINEBUNDLE;
typedef AREABUNDLE* PAREABUNDLE;

// Pattern symbols.
#define PATSYM_DEFAULT 0
#define PATSYM_DENSE1 1
#define PATSYM_DENSE2 2
#define PATSYM_DENSE3 3
#define PATSYM_DENSE4 4
#define PATSYM_DENSE5 5
#define PATSYM_DENSE6 6
#define PATSYM_DENSE7 7
#define PATSYM_DENSE8 8
#define PATSYM_VERT 9
#define PATSYM_HORIZ 10
#define PATSYM_DIAG1 11
#define PATSYM_DIAG2 12
#define PATSYM_DIAG3 13
#define PATSYM_DIAG4 14
#define PATSYM_NOSHADE 15
#define PATSYM_SOLID 16
#define PATSYM_HALFTONE 17

// Marker symbols.
#define MARKSYM_DEFAULT 0
#define MARKSYM_CROSS 1
#define MARKSYM_PLUS 2
#define MARKSYM_DIAMOND 3
#define MARKSYM_SQUARE 4
#define MARKSYM_SIXPOINTSTAR 5
#define MARKSYM_EIGHTPOINTSTAR 6
#define MARKSYM_SOLIDDIAMOND 7
#define MARKSYM_SOLIDSQUARE 8
#define MARKSYM_DOT 9
#define MARKSYM_SMALLCIRCLE 10
#define MARKSYM_BLANK 64

// Boxes.
#define DRO_FILL 1
#define DRO_OUTLINE 2
// The two bits together, so filling and outlining can each be tested by its own bit.
#define DRO_OUTLINEFILL 3

// Bitmaps.
#define CBM_INIT 0x0004UL
#define BBO_OR 0
#define BBO_AND 1
#define BBO_IGNORE 2
#define BBO_PAL_COLORS 4
#define BBO_NO_COLOR_INFO 8

// Each code is the truth table of its operation. Take pattern = 0xF0, source = 0xCC and
// destination = 0xAA and compute: source AND destination is 0x88 (ROP_SRCAND), source XOR
// destination 0x66 (ROP_SRCINVERT), pattern XOR destination 0x5A (ROP_PATINVERT). A code whose
// result doesn't change with the source needs no source bitmap.
#define ROP_SRCCOPY 0x00CCL
#define ROP_SRCPAINT 0x00EEL
#define ROP_SRCAND 0x0088L
#define ROP_SRCINVERT 0x0066L
#define ROP_SRCERASE 0x0044L
#define ROP_NOTSRCCOPY 0x0033L
#define ROP_NOTSRCERASE 0x0011L
#define ROP_MERGECOPY 0x00C0L
#define ROP_MERGEPAINT 0x00BBL
#define ROP_PATCOPY 0x00F0L
#define ROP_PATPAINT 0x00FBL
#define ROP_PATINVERT 0x005AL
#define ROP_DSTINVERT 0x0055L
#define ROP_ZERO 0x0000L
#define ROP_ONE 0x00FFL

#define DBM_NORMAL 0x0000UL
#define DBM_INVERT 0x0001UL
#define DBM_HALFTONE 0x0002UL
#define DBM_STRETCH 0x0004UL
#define DBM_IMAGEATTRS 0x0008UL

// Regions.
#define RGN_ERROR 0
#define RGN_NULL 1
#define RGN_RECT 2
#define RGN_COMPLEX 3
#define PRGN_ERROR 0
#define PRGN_OUTSIDE 1
#define PRGN_INSIDE 2
#define CRGN_OR 1
#define CRGN_COPY 2
#define CRGN_XOR 4
#define CRGN_AND 6
// The first region without the second, so here the order of the two matters; for OR, XOR and AND
// it doesn't.
#define CRGN_DIFF 7
#define HRGN_ERROR ((HRGN)-1)

// Logical colour tables and palettes.
#define LCOL_RESET 0x0001UL
#define LCOL_REALIZABLE 0x0002UL
#define LCOL_PURECOLOR 0x0004UL
#define LCOL_OVERRIDE_DEFAULT_COLORS 0x0008UL
#define LCOLF_DEFAULT 0
// The format decides how the array is read: index and colour in pairs, or with LCOLF_CONSECRGB
// colours alone for consecutive indices. With LCOLF_RGB there is no table, and a colour value is
// itself the RGB.
#define LCOLF_INDRGB 1
#define LCOLF_CONSECRGB 2
#define LCOLF_RGB 3
#define LCOLOPT_REALIZED 0x0001UL
#define LCOLOPT_INDEX 0x0002UL
#define PAL_ERROR ((HPAL)-1)

// Scrolling a window.
#define SW_SCROLLCHILDREN 0x0001UL
#define SW_INVALIDATERGN 0x0002UL

// Font metrics (the fields the layer fills).
struct FONTMETRICS {
    CHAR szFamilyname[32];
    CHAR szFacename[32];
    LONG lEmHeight;
    LONG lXHeight;
    LONG lMaxAscender;
    LONG lMaxDescender;
    LONG lLowerCaseAscent;
    LONG lLowerCaseDescent;
    LONG lInternalLeading;
    LONG lExternalLeading;
    LONG lAveCharWidth;
    LONG lMaxCharInc;
    LONG lEmInc;
    // Ascender plus descender. The distance between lines adds the external leading: 12 + 4 gives
    // a height of 16, with a leading of 1 the lines are 17 apart.
    LONG lMaxBaselineExt;
    LONG sXDeviceRes;
    LONG sYDeviceRes;
};
typedef FONTMETRICS* PFONTMETRICS;

// ---------------------------------------------------------------------------------------
// Help manager.
#define HM_DISMISS_WINDOW 0x0221
#define HM_DISPLAY_HELP 0x0222
#define HM_EXT_HELP 0x0223
#define HM_SET_ACTIVE_WINDOW 0x0224
#define HM_LOAD_HELP_TABLE 0x0225
#define HM_CREATE_HELP_TABLE 0x0226
#define HM_SET_HELP_WINDOW_TITLE 0x0227
#define HM_SET_SHOW_PANEL_ID 0x0228
#define HM_REPLACE_HELP_FOR_HELP 0x0229
#define HM_HELP_INDEX 0x022A
#define HM_HELP_CONTENTS 0x022B
#define HM_KEYS_HELP 0x022C
#define HM_SET_HELP_LIBRARY_NAME 0x022D
#define HM_ERROR 0x022E
#define HM_HELPSUBITEM_NOT_FOUND 0x022F
#define HM_QUERY_KEYS_HELP 0x0230
#define HM_TUTORIAL 0x0231
#define HM_EXT_HELP_UNDEFINED 0x0232
#define HM_ACTIONBAR_COMMAND 0x0233
#define HM_INFORM 0x0234
// Sent by the layer to a frame's help instance when help is asked for in it (F1, a help push
// button, a help menu item): mp1 = the frame or dialog window, mp2 = MPFROMSHORT(id of the
// control or item the request concerns).
#define HM_PMHELPREQUEST 0x0240

// Says how the other parameter of HM_DISPLAY_HELP is to be read, as a panel number or as a pointer
// to a panel name.
#define HM_RESOURCEID 0
#define HM_PANELNAME 1
#define CMIC_HIDE_PANEL_ID 0x0000
#define CMIC_SHOW_PANEL_ID 0x0001
#define CMIC_TOGGLE_PANEL_ID 0x0002

struct HELPSUBITEM {
    USHORT idItem;
    USHORT idPanel;
};
struct HELPSUBTABLE {
    ULONG cItems;
    const HELPSUBITEM* paItems;
};
typedef const HELPSUBTABLE* PHELPSUBTABLE;
// Two steps lead to a panel: the window id picks an entry, then the id of the control or item is
// looked up in its subtable. idExtPanel is the general help for the window as a whole.
struct HELPTABLEENTRY {
    USHORT idAppWindow;
    PHELPSUBTABLE phstHelpSubTable;
    USHORT idExtPanel;
};
struct HELPTABLE {
    ULONG cEntries;
    const HELPTABLEENTRY* paEntries;
};
typedef const HELPTABLE* PHELPTABLE;
// A help table given as a resource of the module (hmodHelpTableModule, or the running
// program when that is 0): the resource identifier in the low word, 0xFFFF in the high word.
#define HELPTABLE_FROM_RESOURCE(id) ((PHELPTABLE)(uintptr_t)(0xFFFF0000UL | (USHORT)(id)))

struct HELPINIT {
    ULONG cb;
    ULONG ulReturnCode;
    PSZ pszTutorialName;
    // Not necessarily a pointer: HELPTABLE_FROM_RESOURCE(5) puts 0xFFFF0005 here. Test the high
    // word for 0xFFFF before dereferencing it.
    PHELPTABLE phtHelpTable;
    HMODULE hmodHelpTableModule;
    HMODULE hmodAccelActionBarModule;
    ULONG idAccelTable;
    ULONG idActionBar;
    PSZ pszHelpWindowTitle;
    ULONG fShowPanelId;
    PSZ pszHelpLibraryName;
};
typedef HELPINIT* PHELPINIT;

// ---------------------------------------------------------------------------------------
// Profiles.
#define HINI_PROFILE ((HINI)0)
#define HINI_USERPROFILE ((HINI)-1)
#define HINI_SYSTEMPROFILE ((HINI)-2)
#define HINI_USER HINI_USERPROFILE
#define HINI_SYSTEM HINI_SYSTEMPROFILE

// ---------------------------------------------------------------------------------------
// Clipboard.
#define CF_TEXT 1
#define CF_BITMAP 2
#define CF_DSPTEXT 3
#define CF_DSPBITMAP 4
#define CF_METAFILE 5
#define CF_DSPMETAFILE 6
#define CF_PALETTE 9
#define CFI_OWNERFREE 0x0001
#define CFI_OWNERDISPLAY 0x0002
#define CFI_POINTER 0x0400
#define CFI_HANDLE 0x0200

// Rectangle tracking.
#define TF_LEFT 0x0001
#define TF_TOP 0x0002
#define TF_RIGHT 0x0004
#define TF_BOTTOM 0x0008
// All four side bits: when each side follows the pointer the rectangle moves as a whole. Test for
// equality with the full mask, as a single side being sized also gives a nonzero AND.
#define TF_MOVE 0x000F
#define TF_SETPOINTERPOS 0x0010
#define TF_GRID 0x0020
#define TF_STANDARD 0x0040
#define TF_ALLINBOUNDARY 0x0080
#define TF_VALIDATETRACKRECT 0x0100
#define TF_PARTINBOUNDARY 0x0200

struct TRACKINFO {
    LONG cxBorder;
    LONG cyBorder;
    LONG cxGrid;
    LONG cyGrid;
    LONG cxKeyboard;
    LONG cyKeyboard;
    // In and out: the rectangle at the start of tracking, and afterwards the one the user settled
    // on. The boundary and the size limits below restrict it on the way.
    RECTL rclTrack;
    RECTL rclBoundary;
    POINTL ptlMinTrackSize;
    POINTL ptlMaxTrackSize;
    ULONG fs;
};
typedef TRACKINFO* PTRACKINFO;

// Standard file dialog.
#define FDS_CENTER 0x00000001UL
#define FDS_CUSTOM 0x00000002UL
#define FDS_FILTERUNION 0x00000004UL
#define FDS_HELPBUTTON 0x00000008UL
#define FDS_APPLYBUTTON 0x00000010UL
#define FDS_PRELOAD_VOLINFO 0x00000020UL
#define FDS_MODELESS 0x00000040UL
#define FDS_INCLUDE_EAS 0x00000080UL
#define FDS_OPEN_DIALOG 0x00000100UL
#define FDS_SAVEAS_DIALOG 0x00000200UL
#define FDS_MULTIPLESEL 0x00000400UL
#define FDS_ENABLEFILELB 0x00000800UL
// This and the next value are codes for lSRC, not flags for fl like the ones above.
#define FDS_SUCCESSFUL 0
#define FDS_ERR_DEALLOCATE_MEMORY 1

struct FILEDLG {
    ULONG cbSize;
    ULONG fl;
    ULONG ulUser;
    LONG lReturn;           // DID_OK or DID_CANCEL
    LONG lSRC;              // FDS_SUCCESSFUL or an FDS_ERR_ code
    PSZ pszTitle;
    PSZ pszOKButton;
    PFNWP pfnDlgProc;
    PSZ pszIType;
    PSZ* papszITypeList;
    PSZ pszIDrive;
    PSZ* papszIDriveList;
    HMODULE hMod;
    CHAR szFullFile[260];   // in: initial path or mask; out: the chosen file (drive form)
    // Used with FDS_MULTIPLESEL, when szFullFile can't hold the whole answer; ulFQFCount tells how
    // many names the array has.
    PSZ* papszFQFilename;
    ULONG ulFQFCount;
    USHORT usDlgId;
    SHORT x;
    SHORT y;
    SHORT sEAType;
};
typedef FILEDLG* PFILEDLG;

// Window parameters (WM_SETWINDOWPARAMS, WM_QUERYWINDOWPARAMS).
struct WNDPARAMS {
    // WPM_ bits that say which of the following fields are being set or asked for; the rest are to
    // be left alone.
    ULONG fsStatus;
    ULONG cchText;
    PSZ pszText;
    ULONG cbPresParams;
    PVOID pPresParams;
    ULONG cbCtlData;
    PVOID pCtlData;
};
typedef WNDPARAMS* PWNDPARAMS;

// WM_CREATE: mp1 = the control data, mp2 = PCREATESTRUCT.
struct CREATESTRUCT {
    PVOID pPresParams;
    PVOID pCtlData;
    ULONG id;
    HWND hwndInsertBehind;
    HWND hwndOwner;
    // As in SWP, height comes before width and y before x, so positional initialisers are easy to
    // get wrong.
    LONG cy;
    LONG cx;
    LONG y;
    LONG x;
    ULONG flStyle;
    PCSZ pszText;
    PCSZ pszClass;
    HWND hwndParent;
};
typedef CREATESTRUCT* PCREATESTRUCT;

// Control data of a frame window (WinCreateWindow with WC_FRAME).
struct FRAMECDATA {
    USHORT cb;
    ULONG flCreateFlags;
    HMODULE hmodResources;
    // One identifier serves for the menu, icon and accelerator table that flCreateFlags asks for,
    // so these resources have to share a number within hmodResources.
    USHORT idResources;
};
typedef FRAMECDATA* PFRAMECDATA;
