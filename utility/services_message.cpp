// The two message boxes and the composition of the error message.
#include <cstdio>
#include <cstring>

#include "utility/services.h"

namespace {
// Builds the text of an error box from the caller's message, the error code and, when present, a
// PM error record, then shows it; a plainer routine shows a warning box. The record takes
// precedence over the table of system errors below, and the text is cut to one fixed-size buffer.
struct SYSERRORTEXT {
    ULONG ulError;
    PCSZ pszText;
};

const SYSERRORTEXT aSysErrors[] = {
    {2, "File not found"},     {3, "Path not found"}, {5, "File access denied"},
    {19, "Write protect"},     {21, "Drive not ready"}, {32, "File in use"},
    {110, "File open failed"}, {112, "Disk full"},     {32775, "Insufficient virtual memory"},
};

// The first message text of the record, cut at its first carriage return, trailing blanks
// removed.
std::string FirstMessage(const ERRINFO* pei) {
    // Zero details or a zero offset means the record carries no text.
    if (pei->cDetailLevel == 0 || pei->offaoffszMsg == 0) return {};
    const auto* pb = reinterpret_cast<const char*>(pei);
    // Offsets count from the start of the record: offaoffszMsg leads to an array of offsets, whose
    // first entry leads to the text.
    ULONG offText = 0;
    std::memcpy(&offText, pb + pei->offaoffszMsg, sizeof offText);
    std::string text(pb + offText);
    // Without a carriage return find gives npos, and min turns that into the size, so nothing is
    // erased.
    text.erase(std::min(text.size(), text.find('\r')));
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// Appends to the message, cut at the end of the buffer.
void Append(PSZ pszMessage, const char* pszFormat, ULONG ulValue, const std::string& info) {
    // The text already there is at most CCHMAXERRORMESSAGE - 1 characters, so room for the
    // terminator remains.
    size_t used = std::strlen(pszMessage);
    std::snprintf(pszMessage + used, CCHMAXERRORMESSAGE - used, pszFormat, ulValue, info.c_str());
}
}  // namespace

PCSZ SystemErrorText(ULONG ulError) {
    for (const SYSERRORTEXT& e : aSysErrors)
        if (e.ulError == ulError) return e.pszText;
    // An empty string rather than null, because ComposeErrorMessage turns the result into a
    // std::string.
    return "";
}

void ComposeErrorMessage(PSZ pszMessage, PCSZ pszText, ULONG ulError, const ERRINFO* perrinfo) {
    pszMessage[0] = '\0';
    if (pszText) std::strncat(pszMessage, pszText, CCHMAXERRORMESSAGE - 1);
    if (ulError == 0) return;
    // The low 16 bits of idError are the error code; the high bits hold the severity. A record
    // without text leaves the info blank, with no fallback to the table.
    if (perrinfo)
        Append(pszMessage, "\n\nError code:  0x%4x\nError info:  %s", perrinfo->idError & 0xFFFF, FirstMessage(perrinfo));
    else
        Append(pszMessage, "\n\nError code:  %i\nError info:  %s", ulError, SystemErrorText(ulError));
}

extern "C" ULONG SETERRORMESSAGE(HWND hwndOwner, PCSZ pszCaption, PCSZ pszText, ULONG ulError, PERRINFO perrinfo) {
    char szMessage[CCHMAXERRORMESSAGE];
    ComposeErrorMessage(szMessage, pszText, ulError, ulError ? perrinfo : nullptr);
    // Freed only after its text has been copied into szMessage; the caller must not use the record
    // afterwards.
    if (ulError && perrinfo) WinFreeErrorInfo(perrinfo);
    return WinMessageBox(HWND_DESKTOP, hwndOwner, szMessage, pszCaption, 0, MB_OK | MB_ERROR);
}

extern "C" ULONG SETINFOMESSAGE(HWND hwndOwner, PCSZ pszCaption, PCSZ pszText) {
    return WinMessageBox(HWND_DESKTOP, hwndOwner, pszText, pszCaption, 0, MB_OK | MB_WARNING);
}
