// The help manager: a help instance is an object window holding the help table and the
// help library; its help window is a top-level Qt window of the layer showing one panel.
// Requests are mapped through the help table: the window's entry gives a subtable for its
// controls and items and the extended help panel used when the subtable has no row.
#include <QApplication>
#include <QKeyEvent>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "platform/cp/cp.h"
#include "platform/pm/help.h"
#include "platform/pm/help_library.h"
#include "platform/pm/pmcore.h"

namespace pm {

namespace {
constexpr char kHelpClass[] = "PmHelpInstance";

// Shows one panel's HTML and turns a clicked link into an HM_DISPLAY_HELP message. It keeps the
// instance's handle, not a pointer, so it can check that the instance still exists.
class HelpWindow : public QWidget {
public:
    explicit HelpWindow(HWND hwndInstance) : hwndInstance_(hwndInstance) {
        setWindowFlag(Qt::Window);
        setAttribute(Qt::WA_DeleteOnClose, false);
        auto* layout = new QVBoxLayout(this);
        browser = new QTextBrowser(this);
        // Without this the browser would try to load a link such as "panel:12" as a document,
        // instead of leaving it to the handler below.
        browser->setOpenLinks(false);
        layout->addWidget(browser);
        QObject::connect(browser, &QTextBrowser::anchorClicked, [this](const QUrl& url) {
            bool ok = false;
            // For "panel:12" the path is "12", which gives panel 12. A link whose path is not a
            // number is ignored.
            unsigned id = url.path().toUInt(&ok);
            if (ok && FindWindow(hwndInstance_)) WinSendMsg(hwndInstance_, HM_DISPLAY_HELP, MPFROMSHORT(id), MPFROMSHORT(HM_RESOURCEID));
        });
        resize(520, 380);
    }
    QTextBrowser* browser;

protected:
    void keyPressEvent(QKeyEvent* e) override {
        // Only hides the window; the instance keeps its panel number, which is why
        // PmQueryHelpPanel also tests visibility.
        if (e->key() == Qt::Key_Escape) hide();
        else QWidget::keyPressEvent(e);
    }

private:
    HWND hwndInstance_;
};

// The state behind one help instance window, stored in its window pointer 0 and deleted on
// WM_DESTROY.
struct HelpInstance {
    HelpLibrary library;
    // Points either into the caller's memory or into tableResource; only the second is freed here.
    const HELPTABLE* table = nullptr;
    PVOID tableResource = nullptr;   // to be freed with DosFreeResource
    std::string title;
    bool showPanelIds = false;
    // The application window that a request falls back on when it names none; HM_ERROR is posted
    // to it too.
    HWND hwndActive = 0;
    USHORT panel = 0;
    // A QPointer because the window can become the child of a modal dialog, and Qt deletes
    // children with their parent. It then turns null and ShowWindow makes a new one.
    QPointer<HelpWindow> window;
};

HelpInstance* InstanceOf(HWND hwnd) { return static_cast<HelpInstance*>(WinQueryWindowPtr(hwnd, 0)); }

QString Escaped(const std::string& s) { return QString::fromUtf8(s.c_str()).toHtmlEscaped(); }

// The owner goes first, so the search from a dialog continues at the window it belongs to and not
// at its parent.
HWND NextUp(HWND h) {
    HWND owner = WinQueryWindow(h, QW_OWNER);
    return owner ? owner : WinQueryWindow(h, QW_PARENT);
}

// The help table entry of the window, or else of the nearest owner or parent that has one.
const HELPTABLEENTRY* EntryFor(const HelpInstance* hi, HWND hwnd) {
    if (hi->table == nullptr) return nullptr;
    for (HWND h = hwnd; h != 0 && h != HWND_DESKTOP && h != HWND_OBJECT; h = NextUp(h)) {
        // All entries are tried for one window before moving up, so the nearest window wins. Of
        // entries with the same id the first counts.
        USHORT id = WinQueryWindowUShort(h, QWS_ID);
        for (ULONG i = 0; i < hi->table->cEntries; ++i)
            if (hi->table->paEntries[i].idAppWindow == id) return &hi->table->paEntries[i];
    }
    return nullptr;
}

// Without a subtable, or with no row for the item, the answer is the window's extended help panel.
USHORT PanelOfItem(const HELPTABLEENTRY* e, USHORT idItem) {
    if (e->phstHelpSubTable)
        for (ULONG i = 0; i < e->phstHelpSubTable->cItems; ++i)
            if (e->phstHelpSubTable->paItems[i].idItem == idItem) return e->phstHelpSubTable->paItems[i].idPanel;
    return e->idExtPanel;
}

QString IndexHtml(const HelpInstance* hi) {
    // Copied into pairs with the title first, so that sorting orders by title and, for equal
    // titles, by panel number.
    std::vector<std::pair<std::string, unsigned>> entries;
    for (const auto& [id, panel] : hi->library.panels) entries.emplace_back(panel.title, id);
    std::sort(entries.begin(), entries.end());
    QString html = "<h2>Help index</h2><ul>";
    for (const auto& [title, id] : entries)
        html += QString("<li><a href=\"panel:%1\">%2</a></li>").arg(id).arg(Escaped(title));
    return html + "</ul>";
}

QString UsingHelpHtml() {
    return "<h2>Using help</h2><p>The help window shows one panel at a time. Press F1 in a window or "
           "dialog, or choose its Help push button, to see the help for it.</p><p>\"Help index\" lists "
           "every panel; choose one of its entries to show that panel. Press Esc to close the help "
           "window.</p>";
}

// Title and paragraphs are escaped, so a "<" in the library's text is shown as such and not read
// as markup.
QString PanelHtml(const HelpInstance* hi, USHORT id, const HelpPanel& panel) {
    QString html = "<h2>" + Escaped(panel.title);
    if (hi->showPanelIds) html += QString(" (%1)").arg(id);
    html += "</h2>";
    for (const std::string& p : panel.paragraphs) html += "<p>" + Escaped(p) + "</p>";
    return html + "<p><a href=\"panel:65535\">Help index</a></p>";
}

void ShowWindow(HelpInstance* hi, HWND hwndInstance, const QString& html) {
    if (!hi->window) hi->window = new HelpWindow(hwndInstance);
    HelpWindow* w = hi->window;
    // A modal dialog blocks every other top level; the help window joins the modal one.
    QWidget* modal = QApplication::activeModalWidget();
    // With no modal dialog, modal is null and the help window is detached again. The second test
    // keeps it from becoming its own parent. Qt::Window keeps it a top level, and since setParent
    // hides a widget, show() has to follow.
    if (modal != w->parentWidget() && modal != w) {
        w->setParent(modal, Qt::Window);
    }
    w->setWindowTitle(QString::fromUtf8(hi->title.c_str()));
    w->browser->setHtml(html);
    w->show();
    w->raise();
    w->activateWindow();
}

MRESULT DisplayPanel(HWND hwnd, HelpInstance* hi, USHORT id) {
    QString html;
    if (id == HM_PANEL_INDEX) {
        html = IndexHtml(hi);
    } else if (id == HM_PANEL_USING_HELP) {
        html = UsingHelpHtml();
    } else {
        auto it = hi->library.panels.find(id);
        if (it == hi->library.panels.end()) {
            // Posted and not sent, so the application handles it after this request has returned.
            // The panel shown before stays in place.
            if (hi->hwndActive) WinPostMsg(hi->hwndActive, HM_ERROR, MPFROMLONG(HMERR_NO_PANEL), nullptr);
            return MRFROMLONG(HMERR_NO_PANEL);
        }
        html = PanelHtml(hi, id, it->second);
    }
    hi->panel = id;
    // Widgets may be touched only on the interface thread. On another thread the panel number is
    // recorded and success returned, but no window appears.
    if (OnInterfaceThread()) ShowWindow(hi, hwnd, html);
    return nullptr;
}

MRESULT HelpForWindow(HWND hwnd, HelpInstance* hi, HWND hwndApp, USHORT idItem, bool extended) {
    // A request without a window keeps the last active one, and the table search starts from
    // there.
    if (hwndApp) hi->hwndActive = hwndApp;
    const HELPTABLEENTRY* e = EntryFor(hi, hi->hwndActive);
    if (e == nullptr) return MRFROMLONG(HMERR_NO_HELP_ENTRY);
    return DisplayPanel(hwnd, hi, extended ? e->idExtPanel : PanelOfItem(e, idItem));
}

MRESULT DisplayHelp(HWND hwnd, HelpInstance* hi, MPARAM mp1, MPARAM mp2) {
    // With HM_PANELNAME the first parameter is a string, which must equal a panel's title exactly.
    // Otherwise it is a panel number, and 0 asks for the page on using help.
    if (SHORT1FROMMP(mp2) == HM_PANELNAME) {
        const char* name = static_cast<const char*>(mp1);
        for (const auto& [id, panel] : hi->library.panels)
            if (name && panel.title == name) return DisplayPanel(hwnd, hi, static_cast<USHORT>(id));
        return MRFROMLONG(HMERR_NO_PANEL);
    }
    USHORT id = SHORT1FROMMP(mp1);
    return DisplayPanel(hwnd, hi, id == 0 ? HM_PANEL_USING_HELP : id);
}

// Both pointers are cleared, so it can be called again without a second free. A table in the
// caller's memory is only forgotten.
void ReleaseTable(HelpInstance* hi) {
    if (hi->tableResource) DosFreeResource(hi->tableResource);
    hi->tableResource = nullptr;
    hi->table = nullptr;
}

// The old table is released first, so a failed load leaves the instance with none.
bool LoadTable(HelpInstance* hi, PHELPTABLE pht, HMODULE hmod) {
    ReleaseTable(hi);
    uintptr_t v = reinterpret_cast<uintptr_t>(pht);
    // The argument is either a pointer or a resource number marked by 0xFFFF in the upper half of
    // a 32-bit value: 0xFFFF0064 loads resource 100. Larger values can only be 64-bit pointers.
    if ((v & 0xFFFF0000UL) != 0xFFFF0000UL || v > 0xFFFFFFFFUL) {
        hi->table = pht;
        return pht != nullptr;
    }
    PVOID p = nullptr;
    if (DosGetResource(hmod, RT_HELPTABLE, static_cast<ULONG>(v & 0xFFFF), &p) != NO_ERROR) return false;
    hi->tableResource = p;
    hi->table = static_cast<const HELPTABLE*>(p);
    return true;
}

void Dismiss(HelpInstance* hi) {
    if (hi->window) hi->window->hide();
    hi->panel = 0;
}

MRESULT KeysHelp(HWND hwnd, HelpInstance* hi) {
    // The application is asked first, and the call waits for its answer. If it names no panel, the
    // extended help of the active window is shown.
    USHORT id = hi->hwndActive ? SHORT1FROMMR(WinSendMsg(hi->hwndActive, HM_QUERY_KEYS_HELP, nullptr, nullptr)) : 0;
    return id ? DisplayPanel(hwnd, hi, id) : HelpForWindow(hwnd, hi, 0, 0, true);
}

MRESULT HelpInstanceProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    HelpInstance* hi = InstanceOf(hwnd);
    // The pointer is null while the window is being created and again after WM_DESTROY; such
    // messages get default handling.
    if (hi == nullptr) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    switch (msg) {
    case HM_PMHELPREQUEST: return HelpForWindow(hwnd, hi, HWNDFROMMP(mp1), SHORT1FROMMP(mp2), false);
    case HM_EXT_HELP: return HelpForWindow(hwnd, hi, HWNDFROMMP(mp1), 0, true);
    case HM_HELP_INDEX: return DisplayPanel(hwnd, hi, HM_PANEL_INDEX);
    case HM_HELP_CONTENTS: return DisplayPanel(hwnd, hi, HM_PANEL_INDEX);
    case HM_KEYS_HELP: return KeysHelp(hwnd, hi);
    case HM_DISPLAY_HELP: return DisplayHelp(hwnd, hi, mp1, mp2);
    case HM_DISMISS_WINDOW: Dismiss(hi); return nullptr;
    case HM_SET_ACTIVE_WINDOW: hi->hwndActive = HWNDFROMMP(mp1); return MRFROMLONG(TRUE);
    case HM_SET_HELP_WINDOW_TITLE:
        hi->title = mp1 ? static_cast<const char*>(mp1) : "";
        if (hi->window) hi->window->setWindowTitle(QString::fromUtf8(hi->title.c_str()));
        return MRFROMLONG(TRUE);
    case HM_SET_SHOW_PANEL_ID:
        // Toggling turns the numbers on only if they were off; any value other than show or toggle
        // turns them off. A panel already on display changes only when it is shown again.
        hi->showPanelIds = SHORT1FROMMP(mp1) == CMIC_SHOW_PANEL_ID ||
                           (SHORT1FROMMP(mp1) == CMIC_TOGGLE_PANEL_ID && !hi->showPanelIds);
        return nullptr;
    case HM_LOAD_HELP_TABLE:
        return MRFROMLONG(LoadTable(hi, HELPTABLE_FROM_RESOURCE(SHORT1FROMMP(mp1)), static_cast<HMODULE>(ULONGFROMMP(mp2))) ? 0 : HMERR_NO_HELP_TABLE);
    case HM_CREATE_HELP_TABLE:
        return MRFROMLONG(LoadTable(hi, static_cast<PHELPTABLE>(mp1), 0) ? 0 : HMERR_NO_HELP_TABLE);
    case HM_SET_HELP_LIBRARY_NAME:
        return MRFROMLONG(mp1 && LoadHelpLibrary(static_cast<const char*>(mp1), &hi->library) ? 0 : HMERR_NO_HELP_LIBRARY);
    case WM_DESTROY:
        Dismiss(hi);
        // The help window must go before the instance that holds the pointer to it. If it was
        // never made, or Qt has already deleted it, the pointer is null and the delete does
        // nothing.
        delete hi->window.data();
        ReleaseTable(hi);
        delete hi;
        // Cleared so that a message arriving later finds no instance instead of freed memory.
        WinSetWindowPtr(hwnd, 0, nullptr);
        return nullptr;
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

bool RegisterHelpClass(HAB hab) {
    // Registers the class once for all instances, with room in each window for the one pointer
    // that InstanceOf reads.
    return FindClass(kHelpClass) != nullptr || WinRegisterClass(hab, kHelpClass, HelpInstanceProc, 0, sizeof(void*));
}

// Undoes a creation that failed before the instance was attached to a window. After that point
// WM_DESTROY does the freeing.
ULONG Fail(PHELPINIT phi, ULONG code, HelpInstance* hi) {
    if (hi) ReleaseTable(hi);
    delete hi;
    phi->ulReturnCode = code;
    return 0;
}
}  // namespace

}  // namespace pm

using namespace pm;

extern "C" {

HWND WinCreateHelpInstance(HAB hab, PHELPINIT phi) {
    if (phi == nullptr || phi->cb == 0) return 0;
    auto* hi = new HelpInstance;
    if (!LoadHelpLibrary(phi->pszHelpLibraryName ? phi->pszHelpLibraryName : "", &hi->library))
        return Fail(phi, HMERR_NO_HELP_LIBRARY, hi);
    if (phi->phtHelpTable && !LoadTable(hi, phi->phtHelpTable, phi->hmodHelpTableModule))
        return Fail(phi, HMERR_NO_HELP_TABLE, hi);
    hi->title = phi->pszHelpWindowTitle ? phi->pszHelpWindowTitle : "Help";
    hi->showPanelIds = phi->fShowPanelId == CMIC_SHOW_PANEL_ID;
    if (!RegisterHelpClass(hab)) return Fail(phi, HMERR_NO_HELP_TABLE, hi);
    HWND hwnd = WinCreateWindow(HWND_OBJECT, kHelpClass, nullptr, 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr);
    if (hwnd == 0) return Fail(phi, HMERR_NO_HELP_TABLE, hi);
    // Set only now, once the window exists; from here on the window owns the instance.
    WinSetWindowPtr(hwnd, 0, hi);
    phi->ulReturnCode = 0;
    return hwnd;
}

BOOL WinAssociateHelpInstance(HWND hwndHelpInstance, HWND hwndApp) {
    // A zero instance is allowed and removes the association. A bad one is refused before the
    // application window is changed.
    if (hwndHelpInstance && InstanceOf(hwndHelpInstance) == nullptr) return FALSE;
    if (!PmSetHelpInstance(hwndApp, hwndHelpInstance)) return FALSE;
    if (hwndHelpInstance) InstanceOf(hwndHelpInstance)->hwndActive = hwndApp;
    return TRUE;
}

BOOL WinDestroyHelpInstance(HWND hwndHelpInstance) {
    if (hwndHelpInstance == 0 || InstanceOf(hwndHelpInstance) == nullptr) return FALSE;
    // The instance's memory, table and help window are released by WM_DESTROY in HelpInstanceProc.
    return WinDestroyWindow(hwndHelpInstance);
}

USHORT PmQueryHelpPanel(HWND hwndHelpInstance) {
    HelpInstance* hi = hwndHelpInstance ? InstanceOf(hwndHelpInstance) : nullptr;
    return hi && hi->window && hi->window->isVisible() ? hi->panel : 0;
}

void* PmQueryHelpWidget(HWND hwndHelpInstance) {
    HelpInstance* hi = hwndHelpInstance ? InstanceOf(hwndHelpInstance) : nullptr;
    // Null until the first panel has been shown. The pointer is converted to QWidget* first, so
    // the caller must cast it back to exactly that type.
    return hi ? static_cast<QWidget*>(hi->window.data()) : nullptr;
}

}  // extern "C"
