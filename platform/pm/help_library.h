// Internal: help libraries of the help manager. A help library is a text file of panels:
//   .panel <id> <title>
// starts a panel; the lines that follow are its text, a blank line ends a paragraph; lines
// beginning with ".." are comments.
#pragma once
#include <map>
#include <string>
#include <vector>

namespace pm {

struct HelpPanel {
    std::string title;
    std::vector<std::string> paragraphs;
};

struct HelpLibrary {
    std::string path;                      // host path of the file
    std::map<unsigned, HelpPanel> panels;  // by panel identifier
};

// Parses the text of a help library; false when it holds no panel or a malformed header.
bool ParseHelpLibrary(const std::string& text, HelpLibrary* library);

// Finds a help library by name: a name with a folder is taken as it is (drive or host form);
// a bare name is looked for, without regard to case, in the running program's folder, in
// <prefix>/share/<program> beside an installed program's <prefix>/bin, in the current folder
// and in the folders of the HELP environment variable (separated by ";" or ":").
bool FindHelpLibrary(const std::string& name, std::string* hostPath);

bool LoadHelpLibrary(const std::string& name, HelpLibrary* library);

}  // namespace pm
