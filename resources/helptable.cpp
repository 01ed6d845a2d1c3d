// Help table 1: the main window's subtable maps menu items to the panels of their menus;
// every dialog's subtable is empty, so help in a dialog shows the dialog's own panel.
#include "resources/resources.h"

namespace {
constexpr HELPSUBITEM Item(USHORT id, USHORT panel) { return {id, panel}; }

const HELPSUBITEM aMainItems[] = {
    Item(10, 10),    Item(11, 10),    Item(12, 10), Item(13, 10), Item(14, 10), Item(15, 10), Item(16, 10),
    Item(17, 10),    Item(20, 20),    Item(21, 20), Item(22, 20), Item(23, 20), Item(24, 20), Item(25, 20),
    Item(26, 20),    Item(27, 20),    Item(28, 20), Item(29, 20), Item(50, 20), Item(51, 20), Item(52, 20),
    Item(53, 20),    Item(54, 20),    Item(55, 20), Item(56, 20), Item(57, 20), Item(58, 20), Item(59, 20),
    Item(60, 20),    Item(61, 20),    Item(62, 20), Item(63, 20), Item(64, 20), Item(30, 30), Item(31, 30),
    Item(32, 30),    Item(33, 30),    Item(34, 30), Item(35, 30), Item(36, 30), Item(40, 40), Item(41, 40),
    Item(42, 40),    Item(43, 40),    Item(44, 40), Item(45, 40), Item(70, 70), Item(71, 70), Item(72, 70),
    Item(32787, 70), Item(32788, 70),
};
const HELPSUBTABLE mainSubtable = {sizeof aMainItems / sizeof aMainItems[0], aMainItems};
const HELPSUBTABLE emptySubtable = {0, nullptr};

constexpr HELPTABLEENTRY Dialog(USHORT id) { return {id, &emptySubtable, id}; }

const HELPTABLEENTRY aEntries[] = {
    {1, &mainSubtable, 1},
    Dialog(300), Dialog(350), Dialog(400), Dialog(500), Dialog(550), Dialog(600), Dialog(700), Dialog(800),
    Dialog(900), Dialog(910), Dialog(920), Dialog(930),
    {DLG_PRODINFO, &emptySubtable, HELP_PANEL_PRODINFO},
};
}  // namespace

const HELPTABLE helpTable = {sizeof aEntries / sizeof aEntries[0], aEntries};
