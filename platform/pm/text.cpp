// UTF-8 host text to Qt's UTF-16 and back, losing no byte; byte limits of texts.
#include "platform/pm/text.h"

#include <QLineEdit>
#include <QValidator>
#include <algorithm>
#include <cstring>

namespace pm {

namespace {
constexpr char16_t kEscape = 0xDC00;   // plus the byte, for bytes that are not UTF-8
constexpr char32_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length of the valid UTF-8 sequence at s[i] (0 when it is not one), and its code point.
size_t Sequence(std::string_view s, size_t i, char32_t* cp) {
    auto b = [&](size_t k) { return static_cast<unsigned char>(s[i + k]); };
    unsigned char c = b(0);
    size_t len = c < 0x80 ? 1 : (c >= 0xC2 && c <= 0xDF) ? 2 : (c >= 0xE0 && c <= 0xEF) ? 3 : (c >= 0xF0 && c <= 0xF4) ? 4 : 0;
    if (len == 0 || i + len > s.size()) return 0;
    if (len == 1) {
        *cp = c;
        return 1;
    }
    // The second byte's range rules out overlong forms, surrogates and code points past U+10FFFF.
    unsigned char lo = (c == 0xE0) ? 0xA0 : (c == 0xF0) ? 0x90 : 0x80;
    unsigned char hi = (c == 0xED) ? 0x9F : (c == 0xF4) ? 0x8F : 0xBF;
    if (b(1) < lo || b(1) > hi) return 0;
    char32_t v = c & (0x7F >> len);
    for (size_t k = 1; k < len; ++k) {
        if (!IsContinuation(b(k))) return 0;
        v = (v << 6) | (b(k) & 0x3F);
    }
    *cp = v;
    return len;
}

void AppendUtf8(std::string* out, char32_t cp) {
    if (cp < 0x80) {
        *out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        *out += static_cast<char>(0xC0 | (cp >> 6));
        *out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *out += static_cast<char>(0xE0 | (cp >> 12));
        *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        *out += static_cast<char>(0xF0 | (cp >> 18));
        *out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool IsEscape(char16_t u) { return u >= kEscape + 0x80 && u <= kEscape + 0xFF; }

bool IsPairAt(const QString& s, qsizetype i) {
    return s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate();
}

// The bytes the character starting at s[i] takes as host text, and the units it takes in s.
int HostBytesAt(const QString& s, qsizetype i, int* units) {
    char16_t u = s[i].unicode();
    *units = IsPairAt(s, i) ? 2 : 1;
    return (u < 0x80 || IsEscape(u)) ? 1 : u < 0x800 ? 2 : *units == 2 ? 4 : 3;
}

// Drops characters before the cursor (what was just typed or pasted), then from the end,
// until the text fits the limit.
class ByteLimit : public QValidator {
public:
    ByteLimit(int bytes, QObject* parent) : QValidator(parent), limit(bytes) {}
    State validate(QString& input, int& pos) const override {
        size_t size = HostString(input).size();
        while (size > static_cast<size_t>(limit) && !input.isEmpty()) {
            int at = pos > 0 ? pos : static_cast<int>(input.size());
            int n = (at >= 2 && input[at - 1].isLowSurrogate() && input[at - 2].isHighSurrogate()) ? 2 : 1;
            size -= HostString(input.mid(at - n, n)).size();
            input.remove(at - n, n);
            if (pos >= at) pos -= n;
        }
        return Acceptable;
    }

private:
    const int limit;
};
}  // namespace

QString QtString(std::string_view host) {
    QString out;
    out.reserve(static_cast<qsizetype>(host.size()));
    for (size_t i = 0; i < host.size();) {
        char32_t cp = 0;
        size_t len = Sequence(host, i, &cp);
        if (len == 0) {
            out += QChar(static_cast<char16_t>(kEscape + static_cast<unsigned char>(host[i])));
            ++i;
            continue;
        }
        if (cp >= 0x10000) {
            out += QChar(QChar::highSurrogate(cp));
            out += QChar(QChar::lowSurrogate(cp));
        } else {
            out += QChar(static_cast<char16_t>(cp));
        }
        i += len;
    }
    return out;
}

std::string HostString(const QString& s) {
    std::string out;
    out.reserve(static_cast<size_t>(s.size()));
    for (qsizetype i = 0; i < s.size(); ++i) {
        char16_t u = s[i].unicode();
        if (u < 0x80) {
            out += static_cast<char>(u);
        } else if (IsPairAt(s, i)) {
            AppendUtf8(&out, QChar::surrogateToUcs4(u, s[i + 1].unicode()));
            ++i;
        } else if (IsEscape(u)) {
            out += static_cast<char>(u - kEscape);
        } else {
            AppendUtf8(&out, QChar::isSurrogate(u) ? kReplacement : u);
        }
    }
    return out;
}

QString QtText(std::string_view host) {
    QString s = QtString(host);
    s.replace("&", "&&");
    s.replace("~", "&");
    return s;
}

int QtPosition(const QString& s, int offset) {
    int i = 0;
    for (int bytes = 0, units = 0; i < s.size() && bytes < offset; i += units) bytes += HostBytesAt(s, i, &units);
    return i;
}

int HostOffset(const QString& s, int position) {
    int bytes = 0;
    for (int i = 0, units = 0; i < std::min<int>(position, static_cast<int>(s.size())); i += units) bytes += HostBytesAt(s, i, &units);
    return bytes;
}

size_t Utf8Prefix(std::string_view s, size_t limit) {
    if (s.size() <= limit) return s.size();
    size_t start = limit;
    while (start > 0 && limit - start < 3 && IsContinuation(static_cast<unsigned char>(s[start]))) --start;
    char32_t cp = 0;
    size_t len = start < limit ? Sequence(s, start, &cp) : 0;
    return (len > 0 && start + len > limit) ? start : limit;
}

void CopyText(const std::string& s, LONG cchMax, char* buf, LONG* pcch) {
    if (buf == nullptr || cchMax <= 0) {
        if (pcch) *pcch = 0;
        return;
    }
    size_t n = Utf8Prefix(s, static_cast<size_t>(cchMax - 1));
    memcpy(buf, s.data(), n);
    buf[n] = '\0';
    if (pcch) *pcch = static_cast<LONG>(n);
}

void SetByteLimit(QLineEdit* edit, int bytes) {
    bytes = std::max(0, bytes);
    // Every UTF-16 unit takes at least one byte: the limit in units is never the tighter one
    // for a text that fits, and it cuts a long paste before it is measured.
    edit->setMaxLength(bytes);
    if (auto* old = dynamic_cast<const ByteLimit*>(edit->validator())) delete old;
    edit->setValidator(new ByteLimit(bytes, edit));
    std::string host = HostString(edit->text());
    if (host.size() > static_cast<size_t>(bytes)) edit->setText(QtString(std::string_view(host).substr(0, Utf8Prefix(host, static_cast<size_t>(bytes)))));
}

}  // namespace pm
