// Text between the layer's char strings and Qt. The host's texts (file names above all) are
// UTF-8 bytes; limits and buffer sizes of the interface count bytes.
#pragma once
#include <QString>
#include <string>
#include <string_view>

#include "platform/pm/pm.h"

class QLineEdit;

namespace pm {

// Host bytes as Qt text. A byte that is not part of valid UTF-8 (a name written in another
// encoding) becomes one of the code points U+DC80..U+DCFF, which no valid text holds, so
// that HostString gives back the very same bytes.
QString QtString(std::string_view host);
inline QString QtString(PCSZ psz) { return QtString(std::string_view(psz ? psz : "")); }
std::string HostString(const QString& s);
QString QtText(std::string_view host);   // as QtString, with "~" mnemonics as Qt's "&"
inline QString QtText(PCSZ psz) { return QtText(std::string_view(psz ? psz : "")); }

// Offsets of the interface count the bytes of the host text: the position in s of a byte
// offset (after the character it falls inside; the end when past it), and the offset of a
// position.
int QtPosition(const QString& s, int offset);
int HostOffset(const QString& s, int position);

// The length of the longest start of s within limit bytes that does not end inside a UTF-8
// character.
size_t Utf8Prefix(std::string_view s, size_t limit);
// Copies s into buf of cchMax bytes with its terminating zero, cut at a character.
void CopyText(const std::string& s, LONG cchMax, char* buf, LONG* pcch);
// Keeps the edit's text within the given number of bytes: what is typed or pasted beyond
// the limit is dropped, whole characters at a time.
void SetByteLimit(QLineEdit* edit, int bytes);

}  // namespace pm
