// A program as the layer's users start: it names itself before WinInitialize, then writes one
// profile entry. Prints what the layer made of the names: refusals, Qt's argv[0], and that a
// second naming after WinInitialize is refused.
#include <QCoreApplication>
#include <cstdio>

#include "platform/pm/pm.h"

int main() {
    printf("bad folders refused: %d %d %d\n", !PmSetApplication("viewer", "../up"), !PmSetApplication("viewer", "a/b"),
           !PmSetApplication("", nullptr));
    if (!PmSetApplication("viewer-probe", "viewer-probe-profile")) return 1;
    HAB hab = WinInitialize(0);
    printf("argv0: %s\n", qPrintable(QCoreApplication::arguments().value(0)));
    printf("late naming refused: %d\n", !PmSetApplication("other", "other"));
    BOOL written = PrfWriteProfileString(HINI_PROFILE, "Probe", "Key", "Value");
    printf("written: %d\n", written ? 1 : 0);
    WinTerminate(hab);
    return 0;
}
