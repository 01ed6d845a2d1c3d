// The help library that ships with the program holds a panel with text for every panel the
// help table names: the main window, its menus and every dialog.
#include <gtest/gtest.h>

#include <set>

#include "platform/pm/help_library.h"
#include "resources/resources.h"

namespace {
std::set<unsigned> PanelsOfTheHelpTable() {
    std::set<unsigned> panels;
    for (ULONG i = 0; i < helpTable.cEntries; i++) {
        const HELPTABLEENTRY& entry = helpTable.paEntries[i];
        panels.insert(entry.idExtPanel);
        for (ULONG j = 0; j < entry.phstHelpSubTable->cItems; j++)
            panels.insert(entry.phstHelpSubTable->paItems[j].idPanel);
    }
    return panels;
}
}  // namespace

TEST(HelpLibrary, EveryPanelOfTheHelpTableHasText) {
    pm::HelpLibrary library;
    ASSERT_TRUE(pm::LoadHelpLibrary(LUMIVANE_HELP_LIBRARY, &library));
    std::set<unsigned> wanted = PanelsOfTheHelpTable();
    ASSERT_GE(wanted.size(), 19u);   // the main window, five menus, product information, 12 dialogs
    for (unsigned id : wanted) {
        auto panel = library.panels.find(id);
        ASSERT_NE(panel, library.panels.end()) << "no panel " << id;
        EXPECT_FALSE(panel->second.title.empty()) << id;
        size_t cchText = 0;
        for (const std::string& paragraph : panel->second.paragraphs) cchText += paragraph.size();
        EXPECT_GE(cchText, 60u) << "panel " << id << " says next to nothing";
    }
}
