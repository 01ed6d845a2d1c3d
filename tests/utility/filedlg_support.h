// Helpers of the file dialog tests: a scratch folder tree mapped to a drive, a FILEPARMS as the
// main window keeps it, running a dialog without its modal loop, and reading its controls.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "utility/filedlg.h"

// A folder under the test's scratch space, mapped to a drive letter of its own while it lives.
struct ScratchDrive {
    char chDrive;
    std::string host;
    explicit ScratchDrive(char chDrive);
    ~ScratchDrive();
    void File(const std::string& relative, const std::string& bytes = "x") const;
    void Folder(const std::string& relative) const;
    std::string Drive(const std::string& inside = "") const;   // "S:\" + inside
};

// "Lumivane" as title, two known extensions (BMP, GIF) and szFileName as given.
FILEPARMS MakeParms(const std::string& fileName, std::vector<std::pair<std::string, std::string>> extensions = {
                                                     {"BMP", "Bitmap"}, {"GIF", "GIF picture"}});

// Handles posted messages and Qt events until done() or the time runs out; false on timeout.
bool PumpUntil(const std::function<bool()>& done, int msTimeout = 10000);
void Pump();

// A dialog of the module loaded without its modal loop; destroyed with the object.
struct LoadedDialog {
    HWND hwnd = 0;
    LoadedDialog(PFNWP pfn, ULONG id, PFILEPARMS pfp);
    ~LoadedDialog();
    HWND Item(ULONG id) const { return WinWindowFromID(hwnd, id); }
    std::vector<std::string> Items(ULONG id) const;
    std::string Text(ULONG id) const;
    bool Enabled(ULONG id) const { return WinIsWindowEnabled(Item(id)) != FALSE; }
    void Command(USHORT id) const;
    void Control(ULONG id, USHORT code) const;
    void Select(ULONG id, LONG i) const;
};

// The open/save dialog has finished a listing when its name box is enabled again.
bool ListingDone(const LoadedDialog& dlg);

// Records the next message box's text and closes it.
void AnswerNextMessageBox(std::string* pText);
