// Reading and finding help libraries.
#include "platform/pm/help_library.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/cp/cp.h"

namespace pm {

namespace {
// Turns a help library's name into a host path and the file's text into panels keyed by number.
// LoadHelpLibrary drives the whole path: FindHelpLibrary picks the file, either straight from a
// name with a folder or by trying the folders of SearchFolders in order, and ParseHelpLibrary then
// reads the text line by line. Nothing is kept between calls, and the caller's library is written
// only after a parse has succeeded.
bool IsFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string ProgramPath() {
    char buf[4096];
    // readlink writes no terminating zero, so the string is built from the returned length; a
    // failure gives an empty path.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

std::string ProgramFolder() {
    std::string path = ProgramPath();
    return path.substr(0, path.rfind('/'));
}

// An installed program keeps its data apart from its executable: <prefix>/bin/<program> looks
// in <prefix>/share/<program>.
std::string InstalledDataFolder() {
    std::string path = ProgramPath();
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    return path.substr(0, slash) + "/../share/" + path.substr(slash + 1);
}

std::vector<std::string> SearchFolders() {
    std::vector<std::string> folders{ProgramFolder(), InstalledDataFolder(), "."};
    if (const char* help = getenv("HELP")) {
        std::string list = help;
        size_t start = 0;
        while (start <= list.size()) {
            size_t end = list.find_first_of(";:", start);
            if (end == std::string::npos) end = list.size();
            // Empty pieces are skipped: "a;;b:c" gives a, b and c.
            if (end > start) folders.push_back(list.substr(start, end - start));
            start = end + 1;
        }
    }
    return folders;
}

bool FindInFolder(const std::string& folder, const std::string& name, std::string* hostPath) {
    // An empty folder stands for the root, as ProgramFolder gives for a program at /prog; the path
    // built below is then "/" and the name.
    DIR* dir = opendir(folder.empty() ? "/" : folder.c_str());
    if (dir == nullptr) return false;
    bool found = false;
    while (dirent* e = readdir(dir)) {
        if (strcasecmp(e->d_name, name.c_str()) != 0) continue;
        std::string path = folder + "/" + e->d_name;
        if (IsFile(path)) {
            *hostPath = path;
            found = true;
            break;
        }
    }
    closedir(dir);
    return found;
}

// ".panel 800 File save as" -> 800, "File save as"
bool ParseHeader(const std::string& line, unsigned* id, std::string* title) {
    // The 6 is the length of ".panel"; the number must lie in 1 to 65535, and a missing title is
    // left empty.
    std::istringstream in(line.substr(6));
    long value = 0;
    if (!(in >> value) || value <= 0 || value > 0xFFFF) return false;
    *id = static_cast<unsigned>(value);
    std::getline(in >> std::ws, *title);
    return true;
}

void AddLine(HelpPanel* panel, const std::string& line, bool* newParagraph) {
    // A blank line only raises the flag, so several in a row make one break: "a", "b", "", "", "c"
    // give the paragraphs "a b" and "c".
    if (line.empty()) {
        *newParagraph = true;
        return;
    }
    if (*newParagraph || panel->paragraphs.empty()) panel->paragraphs.emplace_back();
    else panel->paragraphs.back() += ' ';
    panel->paragraphs.back() += line;
    *newParagraph = false;
}
}  // namespace

bool ParseHelpLibrary(const std::string& text, HelpLibrary* library) {
    std::map<unsigned, HelpPanel> panels;
    std::istringstream in(text);
    std::string line;
    HelpPanel* current = nullptr;
    bool newParagraph = true;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A comment line leaves newParagraph alone, so one inside a paragraph does not split it.
        if (line.rfind("..", 0) == 0) continue;
        if (line.rfind(".panel ", 0) == 0) {
            unsigned id = 0;
            std::string title;
            if (!ParseHeader(line, &id, &title)) return false;
            // Map entries stay where they are when others are added, so current remains good. A
            // repeated number replaces the title and adds its text to the earlier paragraphs.
            current = &panels[id];
            current->title = title;
            newParagraph = true;
        } else if (current != nullptr) {
            AddLine(current, line, &newParagraph);
        }
    }
    if (panels.empty()) return false;
    library->panels = std::move(panels);
    return true;
}

bool FindHelpLibrary(const std::string& name, std::string* hostPath) {
    if (name.empty()) return false;
    if (name.find_first_of("\\/:") != std::string::npos) {
        char host[4096];
        if (CpHostPathForReading(name.c_str(), host, sizeof host) != NO_ERROR || !IsFile(host)) return false;
        *hostPath = host;
        return true;
    }
    for (const std::string& folder : SearchFolders())
        if (FindInFolder(folder, name, hostPath)) return true;
    return false;
}

bool LoadHelpLibrary(const std::string& name, HelpLibrary* library) {
    std::string path;
    if (!FindHelpLibrary(name, &path)) return false;
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    std::ostringstream text;
    text << file.rdbuf();
    if (!ParseHelpLibrary(text.str(), library)) return false;
    library->path = path;
    return true;
}

}  // namespace pm
