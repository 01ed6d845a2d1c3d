// Whether a name is a symbolic link: lets a walk over a directory tree leave links alone, so
// that a link to one of its own ancestors cannot make it loop.
#include <sys/stat.h>

#include "platform/cp/cp.h"
#include "platform/cp/internal.h"

extern "C" BOOL CpIsLink(PCSZ pszName) {
    std::string host;
    struct stat st;
    return CpResolveHost(pszName, &host) == NO_ERROR && lstat(host.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}
