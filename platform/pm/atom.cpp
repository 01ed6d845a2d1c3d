// Atom tables: names (case-insensitive) mapped to numbers from 0xC000 with use counts;
// "#nnn" names are integer atoms.
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <strings.h>

#include "platform/pm/pmcore.h"

namespace {
// Two maps in each table lead from name to number and back, and must change together. WinAddAtom
// raises the count of a name it already finds; WinDeleteAtom lowers it and drops the entry from
// both maps at 0, so each add needs its own delete. Integer atoms, below 0xC000, are not stored:
// the number is read from the name and the name rebuilt from the number. One lock serves the
// lookups and changes in all tables.
constexpr ATOM kFirstAtom = 0xC000;
constexpr ATOM kLastAtom = 0xFFFF;

struct NoCase {
    bool operator()(const std::string& a, const std::string& b) const { return strcasecmp(a.c_str(), b.c_str()) < 0; }
};

struct AtomTable {
    std::map<std::string, ATOM, NoCase> byName;
    std::map<ATOM, std::pair<std::string, ULONG>> byAtom;   // name and use count
    ATOM next = kFirstAtom;
};

std::mutex atomLock;
AtomTable systemTable;

AtomTable* TableOf(HATOMTBL h) { return reinterpret_cast<AtomTable*>(h); }

bool IntegerAtom(PCSZ psz, ATOM* patom) {
    if (psz[0] != '#') return false;
    char* end = nullptr;
    long v = strtol(psz + 1, &end, 10);
    // 0xC000 is 49152, so "#49151" is an integer atom; "#49152", "#0" and "#12x" are not, and
    // WinAddAtom treats them as ordinary names.
    if (end == psz + 1 || *end != '\0' || v <= 0 || v >= static_cast<long>(kFirstAtom)) return false;
    *patom = static_cast<ATOM>(v);
    return true;
}
}  // namespace

using namespace pm;

extern "C" {

HATOMTBL WinQuerySystemAtomTable(void) { return reinterpret_cast<HATOMTBL>(&systemTable); }

HATOMTBL WinCreateAtomTable(ULONG, ULONG) { return reinterpret_cast<HATOMTBL>(new AtomTable); }

// Returns 0 on success and the handle when refused, as for the system table, which was not
// allocated with new. The lock is not taken, so no thread may still be using the table.
HATOMTBL WinDestroyAtomTable(HATOMTBL hAtomTbl) {
    if (hAtomTbl == 0 || TableOf(hAtomTbl) == &systemTable) return hAtomTbl;
    delete TableOf(hAtomTbl);
    return 0;
}

ATOM WinAddAtom(HATOMTBL hAtomTbl, PCSZ pszAtomName) {
    if (hAtomTbl == 0 || pszAtomName == nullptr || pszAtomName[0] == '\0') {
        SetError(PMERR_INVALID_ATOM);
        return 0;
    }
    ATOM atom = 0;
    if (IntegerAtom(pszAtomName, &atom)) return atom;
    std::lock_guard<std::mutex> g(atomLock);
    AtomTable* t = TableOf(hAtomTbl);
    auto it = t->byName.find(pszAtomName);
    if (it != t->byName.end()) {
        // The first spelling stays: after "Foo", adding "FOO" gives the same atom, and its name
        // still reads "Foo".
        ++t->byAtom[it->second].second;
        return it->second;
    }
    if (t->next > kLastAtom) {
        SetError(PMERR_INSUFFICIENT_MEMORY);
        return 0;
    }
    atom = t->next++;
    t->byName[pszAtomName] = atom;
    t->byAtom[atom] = {pszAtomName, 1};
    return atom;
}

ATOM WinFindAtom(HATOMTBL hAtomTbl, PCSZ pszAtomName) {
    if (hAtomTbl == 0 || pszAtomName == nullptr) return 0;
    ATOM atom = 0;
    if (IntegerAtom(pszAtomName, &atom)) return atom;
    std::lock_guard<std::mutex> g(atomLock);
    AtomTable* t = TableOf(hAtomTbl);
    auto it = t->byName.find(pszAtomName);
    if (it == t->byName.end()) {
        SetError(PMERR_ATOM_NAME_NOT_FOUND);
        return 0;
    }
    return it->second;
}

ATOM WinDeleteAtom(HATOMTBL hAtomTbl, ATOM atom) {
    if (hAtomTbl == 0) return atom;
    // Integer atoms have no entry to count down, so deleting one succeeds at once.
    if (atom < kFirstAtom) return 0;
    std::lock_guard<std::mutex> g(atomLock);
    AtomTable* t = TableOf(hAtomTbl);
    auto it = t->byAtom.find(atom);
    if (it == t->byAtom.end()) {
        SetError(PMERR_INVALID_ATOM);
        return atom;
    }
    if (--it->second.second == 0) {
        // The name goes first, because its text lives in the byAtom entry erased next.
        t->byName.erase(it->second.first);
        t->byAtom.erase(it);
    }
    return 0;
}

ULONG WinQueryAtomName(HATOMTBL hAtomTbl, ATOM atom, PSZ pchBuffer, ULONG cchBufferMax) {
    if (hAtomTbl == 0 || pchBuffer == nullptr || cchBufferMax == 0) return 0;
    std::string name;
    if (atom > 0 && atom < kFirstAtom) {
        // Leading zeros are lost: "#007" gives atom 7, which reads back as "#7".
        name = "#" + std::to_string(atom);
    } else {
        std::lock_guard<std::mutex> g(atomLock);
        AtomTable* t = TableOf(hAtomTbl);
        auto it = t->byAtom.find(atom);
        if (it == t->byAtom.end()) {
            SetError(PMERR_INVALID_ATOM);
            pchBuffer[0] = '\0';
            return 0;
        }
        // Copied, so that the lock is released before CopyText runs.
        name = it->second.first;
    }
    LONG cch = 0;
    CopyText(name, static_cast<LONG>(cchBufferMax), pchBuffer, &cch);
    return static_cast<ULONG>(cch);
}

ULONG WinQueryAtomUsage(HATOMTBL hAtomTbl, ATOM atom) {
    if (hAtomTbl == 0) return 0;
    // A fixed figure, as integer atoms are not counted.
    if (atom > 0 && atom < kFirstAtom) return 65535;
    std::lock_guard<std::mutex> g(atomLock);
    AtomTable* t = TableOf(hAtomTbl);
    auto it = t->byAtom.find(atom);
    return it == t->byAtom.end() ? 0 : it->second.second;
}

}  // extern "C"
