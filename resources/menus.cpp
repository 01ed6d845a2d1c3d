// The program's menu bar, the picture's two pop-up menus and the accelerator table.
#include "resources/menus.h"

namespace {
// Builds the menu bar, two pop-up menus and the accelerator table as constant data. Submenus come
// first and their parents point to them, so the tables read from the leaves up to the bar. Menu
// items and accelerator keys meet only in the command ids: the key named behind the tab in an
// item's text is display text, and the key itself works through its row in the accelerator table.
// A changed shortcut therefore needs both places edited.
#define ITEM(id, text) {MIS_TEXT, 0, id, text, nullptr}
// Separators share the id 0, so a menu with two of them, such as Edit, cannot tell them apart by
// id.
#define SEPARATOR {MIS_SEPARATOR, 0, 0, nullptr, nullptr}
// Takes the address of sub, so the submenu's template has to be defined above the table that uses
// it.
#define SUBMENU(id, text, sub) {MIS_TEXT | MIS_SUBMENU, 0, id, text, &sub}

const MTITEM aFileItems[] = {
    ITEM(IDM_NEW, "~New..."),          ITEM(IDM_OPEN, "~Open...\tCtrl+O"),
    ITEM(IDM_SEARCH, "Searc~h..."),    ITEM(IDM_SAVE, "~Save"),
    ITEM(IDM_SAVEAS, "Save ~as..."),   ITEM(IDM_PRINT, "~Print..."),
    ITEM(IDM_PREFERENCES, "Pre~ferences..."),
};
const MENUTEMPLATE mtFile = {sizeof aFileItems / sizeof aFileItems[0], aFileItems};

// The level is the id less IDM_UNDOLEVEL0: "~9" sends 53 + 9 = 62. The next id, 63, is already
// IDM_PALETTE, so a tenth level does not fit behind these.
const MTITEM aUndoLevelItems[] = {
    ITEM(IDM_UNDOLEVEL0 + 0, "~0"), ITEM(IDM_UNDOLEVEL0 + 1, "~1"), ITEM(IDM_UNDOLEVEL0 + 2, "~2"),
    ITEM(IDM_UNDOLEVEL0 + 3, "~3"), ITEM(IDM_UNDOLEVEL0 + 4, "~4"), ITEM(IDM_UNDOLEVEL0 + 5, "~5"),
    ITEM(IDM_UNDOLEVEL0 + 6, "~6"), ITEM(IDM_UNDOLEVEL0 + 7, "~7"), ITEM(IDM_UNDOLEVEL0 + 8, "~8"),
    ITEM(IDM_UNDOLEVEL0 + 9, "~9"),
};
const MENUTEMPLATE mtUndoLevels = {sizeof aUndoLevelItems / sizeof aUndoLevelItems[0], aUndoLevelItems};

const MTITEM aEditItems[] = {
    ITEM(IDM_COPY, "~Copy\tCtrl+Ins"),
    ITEM(IDM_PASTE, "~Paste\tShift+Ins"),
    ITEM(IDM_MERGE, "~Merge"),
    ITEM(IDM_PEEK, "Pee~k..."),
    SEPARATOR,
    ITEM(IDM_CROP, "Cr~op"),
    ITEM(IDM_MIRROR, "Mirro~r"),
    ITEM(IDM_INVERT, "~Invert"),
    ITEM(IDM_ROTATE, "Ro~tate"),
    ITEM(IDM_RESIZE, "~Enlarge/reduce..."),
    ITEM(IDM_PALETTE, "Pa~lette..."),
    ITEM(IDM_NEGATIVE, "~Negative"),
    SEPARATOR,
    ITEM(IDM_UNDO, "~Undo\tAlt+Bksp"),
    ITEM(IDM_UNDOALL, "Undo ~all"),
    SUBMENU(IDM_UNDOLEVELS, "Undo le~vels", mtUndoLevels),
};
const MENUTEMPLATE mtEdit = {sizeof aEditItems / sizeof aEditItems[0], aEditItems};

const MTITEM aConvertItems[] = {
    ITEM(IDM_ORIGINAL, "Origina~l\tCtrl+L"),
    ITEM(IDM_MONOCHROME, "~Monochrome"),
    ITEM(IDM_GRAYSCALE, "~Grayscale (16 shades)"),
    ITEM(IDM_COLOR, "~Color (16 colors)"),
    SEPARATOR,
    ITEM(IDM_NEAREST, "~Nearest"),
    ITEM(IDM_DITHER, "~Dither"),
};
const MENUTEMPLATE mtConvert = {sizeof aConvertItems / sizeof aConvertItems[0], aConvertItems};

// The palette item is written out because ITEM always sets the attributes to 0, and this one has
// to start disabled.
const MTITEM aWindowItems[] = {
    ITEM(IDM_SIZETOFIT, "Si~ze to fit\tCtrl+Z"),
    ITEM(IDM_SCALE, "~Scale to window\tCtrl+S"),
    ITEM(IDM_INFOAREA, "~Information area\tCtrl+I"),
    {MIS_TEXT, MIA_DISABLED, IDM_REALIZE, "Realize ~palette\tCtrl+P", nullptr},
    ITEM(IDM_BACKGROUND, "~Background..."),
};
const MENUTEMPLATE mtWindow = {sizeof aWindowItems / sizeof aWindowItems[0], aWindowItems};

const MTITEM aHelpItems[] = {
    ITEM(IDM_HELPINDEX, "Help ~index"),
    ITEM(IDM_HELPEXTENDED, "~General help"),
    ITEM(IDM_USINGHELP, "~Using help"),
    SEPARATOR,
    ITEM(IDM_PRODINFO, "~Product information"),
};
const MENUTEMPLATE mtHelp = {sizeof aHelpItems / sizeof aHelpItems[0], aHelpItems};

const MTITEM aBarItems[] = {
    SUBMENU(IDM_FILE, "~File", mtFile),
    SUBMENU(IDM_EDIT, "~Edit", mtEdit),
    SUBMENU(IDM_CONVERT, "~Convert", mtConvert),
    SUBMENU(IDM_WINDOW, "~Window", mtWindow),
    SUBMENU(IDM_HELP, "~Help", mtHelp),
    // Moved into the system menu when the main window is created.
    {MIS_TEXT, MIA_DISABLED, IDM_FULLSCREEN, "~Full screen\tCtrl+F", nullptr},
};

// A macro, since an array cannot be spliced into another's initializer. It gives eight rows with
// the ids of the Edit menu, so both menus send the same commands; it ends without a comma, which
// the user adds.
#define PICTURE_ITEMS                                                                          \
    ITEM(IDM_CROP, "Crop"), ITEM(IDM_MIRROR, "Mirror"), ITEM(IDM_INVERT, "Invert"),            \
        ITEM(IDM_ROTATE, "Rotate"), ITEM(IDM_RESIZE, "Enlarge/reduce..."), SEPARATOR,          \
        ITEM(IDM_PALETTE, "Palette..."), ITEM(IDM_NEGATIVE, "Negative")
const MTITEM aPopupItems[] = {PICTURE_ITEMS};
const MTITEM aPopupUndoItems[] = {PICTURE_ITEMS, SEPARATOR, ITEM(IDM_UNDO, "Undo")};

// AF_CHAR compares character codes, and Shift or Caps Lock changes the code, so each letter gets
// two rows: 'O' is 0x4F, and 0x4F | 0x20 is 0x6F, 'o'. The argument has to be a capital letter.
#define CTRL_LETTER(upper, cmd) {AF_CHAR | AF_CONTROL, upper, cmd}, {AF_CHAR | AF_CONTROL, (upper) | 0x20, cmd}
// Ctrl+Z and Ctrl+S belong to size to fit and scale to window here, not to undo and save.
const ACCEL aAccels[] = {
    {AF_VIRTUALKEY | AF_CONTROL, VK_INSERT, IDM_COPY},
    {AF_VIRTUALKEY | AF_SHIFT, VK_INSERT, IDM_PASTE},
    {AF_VIRTUALKEY | AF_ALT, VK_BACKSPACE, IDM_UNDO},
    CTRL_LETTER('I', IDM_INFOAREA),
    CTRL_LETTER('O', IDM_OPEN),
    CTRL_LETTER('L', IDM_ORIGINAL),
    CTRL_LETTER('Z', IDM_SIZETOFIT),
    CTRL_LETTER('S', IDM_SCALE),
    CTRL_LETTER('P', IDM_REALIZE),
    CTRL_LETTER('F', IDM_FULLSCREEN),
    // Copy and paste as every Linux program has them.
    CTRL_LETTER('C', IDM_COPY),
    CTRL_LETTER('V', IDM_PASTE),
};
}  // namespace

// These four are const yet visible to other files because menus.h declares them extern; without
// that header they would be local to this one.
const MENUTEMPLATE mtMainMenu = {sizeof aBarItems / sizeof aBarItems[0], aBarItems};
const MENUTEMPLATE mtPopup = {sizeof aPopupItems / sizeof aPopupItems[0], aPopupItems};
const MENUTEMPLATE mtPopupUndo = {sizeof aPopupUndoItems / sizeof aPopupUndoItems[0], aPopupUndoItems};
const ACCELTABLE atMain = {sizeof aAccels / sizeof aAccels[0], 0, aAccels};
