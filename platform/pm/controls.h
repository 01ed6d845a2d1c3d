// Internal: the common shape of the controls (buttons, statics, entry fields, lists,
// scroll bars, sliders, spin buttons, value sets). Each is a real Qt widget driven by its
// control messages; what it reports goes to its owner as WM_CONTROL (or WM_COMMAND,
// WM_HELP, WM_HSCROLL and WM_VSCROLL where the window system says so).
#pragma once
#include <QObject>
#include <string>

#include "platform/pm/pmcore.h"

class QScrollBar;

namespace pm {

struct Control : ControlData {
    virtual void SetText(Window* w, const std::string& text) { (void)w; (void)text; }
    virtual std::string Text(Window* w) { return w->text; }
    // Handles a control message; sets *handled when it did.
    virtual MRESULT Message(Window* w, ULONG msg, MPARAM mp1, MPARAM mp2, bool* handled) = 0;
};

// Reports focus changes of a widget to its window's owner with the given codes.
void NotifyFocus(Window* w, QWidget* widget, USHORT codeSet, USHORT codeKill);

QWidget* CreateButton(Window* w, QWidget* parent);
QWidget* CreateStatic(Window* w, QWidget* parent);
QWidget* CreateEntryField(Window* w, QWidget* parent);
QWidget* CreateListBox(Window* w, QWidget* parent);
QWidget* CreateComboBox(Window* w, QWidget* parent);
QWidget* CreateScrollBar(Window* w, QWidget* parent);
// A scroll bar that paints in bands of few rows (scrollbar_paint.cpp).
QScrollBar* NewScrollBar(Qt::Orientation orientation, QWidget* parent);
QWidget* CreateSlider(Window* w, QWidget* parent, const SLDCDATA* pcd);
QWidget* CreateSpinButton(Window* w, QWidget* parent);
QWidget* CreateValueSet(Window* w, QWidget* parent, const VSCDATA* pcd);

// The module whose resources a dialog's controls use (icons, bitmaps).
HMODULE ResourceModuleOf(Window* w);
QImage ImageOfBitmap(HBITMAP hbm);

}  // namespace pm
