// Internal: the system clipboard as the window-system layer sees it. Formats are MIME types:
// CF_BITMAP is a picture (offered as image/png and image/bmp, taken from any image type Qt
// reads), a format registered in the system atom table under NAME is
// "application/x-" + name in lower case with "_" as "-".
#pragma once
#include <string>
#include <vector>

#include "platform/pm/pmdefs.h"

namespace pm {

enum class SelectionRead { Ok, Absent, TimedOut, Failed };

// Another program's clipboard, read through an X connection of the layer's own so that an
// owner that does not answer costs at most the time-out and never blocks Qt's clipboard.
// Only where the window system is X11; elsewhere every read is Failed.
bool ForeignSelectionReadable();
SelectionRead ReadForeignTargets(std::vector<std::string>* targets, int msTimeout);
SelectionRead ReadForeignSelection(const std::string& target, std::string* bytes, int msTimeout);

// The MIME type that stands for a clipboard format, empty for formats the layer does not know.
std::string MimeTypeOfFormat(ULONG fmt);
// The image types a picture is taken from, in the order they are tried.
const std::vector<std::string>& PictureMimeTypes();

}  // namespace pm
