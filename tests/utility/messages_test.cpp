// The texts SETERRORMESSAGE composes: the caller's text alone, with the system error text of
// a code, or with the first message of the platform's error information; cut to 200 bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "utility/services.h"

namespace {
// An error information record as the platform hands it out, holding one message.
std::vector<char> ErrorInfo(ERRORID id, const std::string& message) {
    // The layout is the fixed record, one ULONG offset, then the text. The extra byte stays zero
    // and ends the string, since only size() bytes of the message are copied in.
    std::vector<char> bytes(sizeof(ERRINFO) + sizeof(ULONG) + message.size() + 1, '\0');
    auto* pei = reinterpret_cast<ERRINFO*>(bytes.data());
    pei->cbFixedErrInfo = sizeof(ERRINFO);
    pei->idError = id;
    pei->cDetailLevel = 1;
    // There are two steps of indirection, both counted from the start of the record: offaoffszMsg
    // leads to the array of offsets, and its single entry leads to the text.
    pei->offaoffszMsg = sizeof(ERRINFO);
    ULONG offText = sizeof(ERRINFO) + sizeof(ULONG);
    std::memcpy(bytes.data() + sizeof(ERRINFO), &offText, sizeof offText);
    std::memcpy(bytes.data() + offText, message.c_str(), message.size());
    return bytes;
}

// Composes into a buffer 16 bytes longer than the limit and filled with 'X', so a write past
// CCHMAXERRORMESSAGE shows as a changed byte. The returned string ends at the first zero, which
// ComposeErrorMessage has to write itself.
std::string Compose(PCSZ text, ULONG code, const ERRINFO* pei = nullptr) {
    char buf[CCHMAXERRORMESSAGE + 16];
    std::memset(buf, 'X', sizeof buf);
    ComposeErrorMessage(buf, text, code, pei);
    for (size_t i = CCHMAXERRORMESSAGE; i < sizeof buf; ++i) EXPECT_EQ(buf[i], 'X') << "written past the buffer";
    return buf;
}
}  // namespace

TEST(ErrorMessage, SystemCodesAndPlainText) {
    struct Case {
        ULONG code;
        const char* expected;
    } cases[] = {
        {0, "Cannot save the file."},
        {112, "Cannot save the file.\n\nError code:  112\nError info:  Disk full"},
        {2, "Cannot save the file.\n\nError code:  2\nError info:  File not found"},
        {32775, "Cannot save the file.\n\nError code:  32775\nError info:  Insufficient virtual memory"},
        {7, "Cannot save the file.\n\nError code:  7\nError info:  "},
    };
    for (const Case& c : cases) EXPECT_EQ(Compose("Cannot save the file.", c.code), c.expected) << c.code;
}

TEST(ErrorMessage, PlatformErrorInformation) {
    // The shown code is the low word alone, so 0x00081001 gives 0x1001. Of the message only the
    // first line is taken, without its trailing spaces.
    auto info = ErrorInfo(0x00081001, "Window handle not valid   \r\nmore text");
    EXPECT_EQ(Compose("Cannot show the picture.", 0xFFFFFFFF, reinterpret_cast<ERRINFO*>(info.data())),
              "Cannot show the picture.\n\nError code:  0x1001\nError info:  Window handle not valid");
    // A short number is padded with blanks to four places: 0x12 becomes "0x  12".
    auto small = ErrorInfo(0x12, "Short");
    EXPECT_EQ(Compose("T", 1, reinterpret_cast<ERRINFO*>(small.data())), "T\n\nError code:  0x  12\nError info:  Short");
}

TEST(ErrorMessage, RealErrorInformationOfAFailedCall) {
    // The handle names no window, so the call fails and leaves the error record that
    // WinGetErrorInfo fetches next.
    ASSERT_FALSE(WinSetWindowPos(static_cast<HWND>(0xDEAD0), 0, 0, 0, 1, 1, SWP_SIZE));
    PERRINFO pei = WinGetErrorInfo(0);
    ASSERT_NE(pei, nullptr);
    std::string text = Compose("Failed.", 1, pei);
    EXPECT_EQ(text.rfind("Failed.\n\nError code:  0x1001\nError info:  ", 0), 0u) << text;
    EXPECT_EQ(text.find('\r'), std::string::npos);
    WinFreeErrorInfo(pei);
}

TEST(ErrorMessage, LongTextsAreCutToTheBuffer) {
    std::string longText(300, 'a');
    EXPECT_EQ(Compose(longText.c_str(), 0), std::string(CCHMAXERRORMESSAGE - 1, 'a'));
    std::string nearlyFull(190, 'b');
    std::string composed = Compose(nearlyFull.c_str(), 112);
    // 190 letters and two newlines make 192 bytes, which leaves room for 7 more, "Error c", before
    // the terminator at the 200th byte.
    EXPECT_EQ(composed.size(), CCHMAXERRORMESSAGE - 1u);
    EXPECT_EQ(composed.substr(0, 192), nearlyFull + "\n\n");
}
