// Driving the real program on the X server of DISPLAY: starting it with a user folder of its
// own, real key and mouse input through xdotool, window grabs through ImageMagick.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// 8-bit RGB pixels, rows top down.
struct Picture {
    int cx = 0, cy = 0;
    std::vector<uint8_t> rgb;
};

// Reads any picture ImageMagick reads; false when it cannot.
bool ReadPicture(const std::string& path, Picture* pic);
// True when small appears pixel for pixel somewhere in big.
bool ContainsPicture(const Picture& big, const Picture& small);
// Writes an uncompressed 8-bit Windows bitmap of noise in 256 grey-free colours.
bool WriteNoiseBitmap(const std::string& path, int cx, int cy);

// Runs a shell command with a time limit; its standard output.
std::string Shell(const std::string& command, int cSeconds = 10);
// Polls until the condition holds or the time is up.
bool WaitFor(const std::function<bool()>& condition, int cMilliseconds);

class ProgramUnderTest {
public:
    // A fresh user folder (HOME, XDG_CONFIG_HOME, XDG_STATE_HOME, XDG_RUNTIME_DIR) under TMPDIR.
    ProgramUnderTest();
    ~ProgramUnderTest();   // ends the program if it still runs, removes the folder

    const std::string& Folder() const { return folder_; }
    std::string ConfigHome() const { return folder_ + "/config"; }

    // Starts the program with the arguments and waits for its frame window.
    bool Start(const std::vector<std::string>& args);
    // The frame window's title, "" when it has none.
    std::string Title();
    bool WaitForTitle(const std::string& title, int cMilliseconds = 10000);
    // Keys as xdotool names them ("alt+e", "r"), typed into the program's focused window.
    void Keys(const std::string& keys);
    void Type(const std::string& text);
    // Waits until the program shows a top-level window of that name.
    bool WaitForWindow(const std::string& name, int cMilliseconds = 10000);
    // Clicks at x, y of the named top-level window of the program.
    bool ClickIn(const std::string& windowName, int x, int y);
    // Moves and sizes the frame as a window manager would; true once the X server shows it so.
    bool MoveFrame(int x, int y, int cx, int cy);
    std::string FrameGeometry();   // "x,y cxxcy" of the frame on the screen
    // The frame window as the X server shows it.
    bool Grab(Picture* pic);
    bool WaitUntilShowing(const Picture& expected, int cMilliseconds = 10000);
    // Waits for a message box of the program with this title and answers it with Enter; false
    // when none appears. (Its text is checked where the program runs in the test's process.)
    bool AnswerMessageBox(const std::string& title, int cMilliseconds = 10000);
    // Closes the program from its system menu; its exit status, or -1 when it did not end in time.
    int Close(int cMilliseconds = 15000);
    bool Running();
    std::string ErrorOutput();   // what the program wrote to standard error

private:
    // The first shown window of the program whose name matches, other than one named notNamed.
    std::string WindowNamed(const std::string& pattern, const std::string& notNamed = {});
    std::string folder_;
    pid_t pidKeeper_ = -1;   // holds a connection, so the X server never resets between two starts
    pid_t pid_ = -1;
    int status_ = 0;
    std::string window_;
};

// A picture offered on the clipboard by another program (xclip) while the object lives.
class ClipboardOffer {
public:
    ClipboardOffer(const std::string& path, const std::string& mimeType);
    ~ClipboardOffer();
    bool Offered();   // xclip owns the clipboard now

private:
    pid_t pid_ = -1;
};
// What the clipboard holds in that type, written to a file; false when it holds nothing such.
bool ClipboardToFile(const std::string& mimeType, const std::string& path);

// True when an X server answers on DISPLAY and xdotool is installed.
bool XServerAvailable();
