// Writes the program's settings record with every default but a plain window background into
// the user profile named by HOME and XDG_CONFIG_HOME: the first-paint measurement finds a
// picture smaller than the window by its texture, which the default hatched background has too.
#include "app/settings.h"

int main() {
    PmSetApplication("lumivane", "lumivane");   // the program's own profile folder
    WinInitialize(0);
    PARMS parms;
    BuildDefaultSettings(&parms);
    parms.lBackPattern = PATSYM_SOLID;
    WriteSettings(&parms);
    return 0;
}
