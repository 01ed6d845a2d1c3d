// Screenshots of the real program as a user sees it, for the user's documentation: the program
// is started with a picture, driven with real keys, and the screen is grabbed with the window
// manager's frame around each window. Every grab is checked for what it must show before it is
// kept in SCREENSHOT_DIR as program-<name>.png. Runs under openbox on an X server of its own, so
// the only windows shown are the program's.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <tuple>

#include "tests/app/program_support.h"

namespace {
const std::string kPicture = std::string(LUMIVANE_CORPUS) + "/gif/giflib/porsche.gif";

struct Rect {
    int x = 0, y = 0, cx = 0, cy = 0;
    bool Contains(const Rect& r) const { return r.x >= x && r.y >= y && r.x + r.cx <= x + cx && r.y + r.cy <= y + cy; }
};

using Rgb = std::tuple<uint8_t, uint8_t, uint8_t>;

Rgb PixelAt(const Picture& pic, size_t i) { return {pic.rgb[3 * i], pic.rgb[3 * i + 1], pic.rgb[3 * i + 2]}; }

std::set<Rgb> ColoursOf(const Picture& pic) {
    std::set<Rgb> colours;
    for (size_t i = 0; i < pic.rgb.size() / 3; ++i) colours.insert(PixelAt(pic, i));
    return colours;
}

// Black and white are in any dialog's text and faces; the picture's other colours are its own.
std::set<Rgb> OwnColoursOf(const Picture& pic) {
    std::set<Rgb> colours = ColoursOf(pic);
    colours.erase({0, 0, 0});
    colours.erase({255, 255, 255});
    return colours;
}

size_t PixelsOfColours(const Picture& pic, const std::set<Rgb>& colours) {
    size_t c = 0;
    for (size_t i = 0; i < pic.rgb.size() / 3; ++i) c += colours.count(PixelAt(pic, i));
    return c;
}

// The first shown window whose whole name is this; "" when there is none.
std::string ShownWindow(const std::string& name) {
    std::string list = Shell("xdotool search --onlyvisible --name '^" + name + "$'");
    return list.substr(0, list.find('\n'));
}

// A shown window of the program other than this one, such as an open menu; "" when there is none.
std::string OtherWindowOfTheProgram(const std::string& window) {
    std::string list = Shell("xdotool search --onlyvisible --class '^lumivane$'");
    for (size_t start = 0, end; start < list.size(); start = end + 1) {
        end = list.find('\n', start);
        if (end == std::string::npos) end = list.size();
        if (std::string other = list.substr(start, end - start); !other.empty() && other != window) return other;
    }
    return {};
}

// The window's place on the screen, with the frame and title bar the window manager puts around
// it when it has one.
bool PlaceOf(const std::string& window, Rect* r, int* pcyTitle = nullptr) {
    int left = 0, right = 0, top = 0, bottom = 0;
    // xwininfo, as xdotool counts the frame's offset twice under a reparenting window manager.
    std::string info = Shell("xwininfo -id " + window);
    auto field = [&](const char* name, int* value) {
        size_t at = info.find(name);
        return at != std::string::npos && std::sscanf(info.c_str() + at + std::strlen(name), " %d", value) == 1;
    };
    if (!field("Absolute upper-left X:", &r->x) || !field("Absolute upper-left Y:", &r->y) ||
        !field("Width:", &r->cx) || !field("Height:", &r->cy))
        return false;
    std::string extents = Shell("xprop -id " + window + " _NET_FRAME_EXTENTS");
    std::sscanf(extents.c_str(), "_NET_FRAME_EXTENTS(CARDINAL) = %d, %d, %d, %d", &left, &right, &top, &bottom);
    *r = {r->x - left, r->y - top, r->cx + left + right, r->cy + top + bottom};
    if (pcyTitle) *pcyTitle = top;
    return true;
}

// What the screen shows in the rectangle, once two grabs in a row agree (menus and dialogs may
// still be painting when they first show). Written to SCREENSHOT_DIR/program-<name>.png.
bool GrabScreen(const Rect& r, const std::string& name, Picture* shot) {
    std::filesystem::create_directories(SCREENSHOT_DIR);
    std::string path = std::string(SCREENSHOT_DIR) + "/program-" + name + ".png";
    std::string command = "import -window root -crop " + std::to_string(r.cx) + "x" + std::to_string(r.cy) + "+" +
                          std::to_string(r.x) + "+" + std::to_string(r.y) + " +repage " + path;
    Picture previous;
    return WaitFor([&] {
        bool fSettled = std::system(("timeout 10 " + command).c_str()) == 0 && ReadPicture(path, shot) &&
                        !previous.rgb.empty() && shot->rgb == previous.rgb;
        previous = *shot;
        return fSettled;
    }, 5000);
}

class ProgramScreens : public ::testing::Test {
protected:
    void SetUp() override {
        if (!XServerAvailable()) GTEST_SKIP() << "no X server answers on DISPLAY, or xdotool is missing";
        ASSERT_TRUE(ReadPicture(kPicture, &picture));
        ASSERT_TRUE(program.Start({kPicture}));
        ASSERT_TRUE(program.WaitForTitle("Lumivane - porsche.gif"));
        ASSERT_TRUE(program.WaitUntilShowing(picture));
        frame = ShownWindow("Lumivane - porsche.gif");
        ASSERT_TRUE(PlaceOf(frame, &framePlace, &cyTitle));
    }
    void TearDown() override {
        if (program.Running()) {
            EXPECT_EQ(program.Close(), 0) << program.ErrorOutput();
        }
    }
    // The main window with its title bar, grabbed once it shows what the condition asks for.
    bool GrabMainWindowWhen(const std::string& name, const std::function<bool(const Picture&)>& shows) {
        return WaitFor([&] { return GrabScreen(framePlace, name, &shot) && shows(shot); }, 10000);
    }
    // Opens a dialog with the keys, grabs it in its frame, checks that it lies on the screen and
    // shows more than a blank face, and closes it with Escape.
    void GrabDialog(const std::string& keys, const std::string& title, const std::string& name) {
        program.Keys(keys);
        std::string dialog;
        ASSERT_TRUE(WaitFor([&] { return !(dialog = ShownWindow(title)).empty(); }, 10000)) << "no dialog " << title;
        Rect place;
        ASSERT_TRUE(PlaceOf(dialog, &place));
        EXPECT_TRUE((Rect{0, 0, 1280, 1024}.Contains(place))) << title << " leaves the screen";
        ASSERT_TRUE(GrabScreen(place, name, &shot));
        EXPECT_GE(ColoursOf(shot).size(), 8u) << title << " shows next to nothing";
        program.Keys("Escape");
        EXPECT_TRUE(WaitFor([&] { return ShownWindow(title).empty(); }, 5000)) << title << " stays after Escape";
    }
    ProgramUnderTest program;
    Picture picture, shot;
    std::string frame;
    Rect framePlace;
    int cyTitle = 0;
};
}  // namespace

TEST_F(ProgramScreens, MainWindowWithAPicture) {
    EXPECT_GE(cyTitle, 10) << "no title bar around the main window";
    EXPECT_TRUE(GrabMainWindowWhen("main", [&](const Picture& s) { return ContainsPicture(s, picture); }));
}

TEST_F(ProgramScreens, EditMenuOpen) {
    Picture closed;
    ASSERT_TRUE(GrabScreen(framePlace, "main", &closed));
    program.Keys("alt+e");
    std::string menu;
    ASSERT_TRUE(WaitFor([&] { return !(menu = OtherWindowOfTheProgram(frame)).empty(); }, 5000)) << "no menu shows";
    Rect menuPlace;
    ASSERT_TRUE(PlaceOf(menu, &menuPlace));
    EXPECT_TRUE(framePlace.Contains(menuPlace)) << "the menu is not drawn over the window";
    ASSERT_TRUE(GrabScreen(framePlace, "edit-menu", &shot));
    EXPECT_NE(shot.rgb, closed.rgb);
    program.Keys("Escape");
}

TEST_F(ProgramScreens, ScaledToTheWindow) {
    program.Keys("ctrl+s");
    std::set<Rgb> colours = ColoursOf(picture);
    size_t cPixels = static_cast<size_t>(picture.cx) * picture.cy;
    EXPECT_TRUE(GrabMainWindowWhen("scaled", [&](const Picture& s) { return PixelsOfColours(s, colours) > 3 * cPixels; }))
        << "the picture's colours do not fill the window";
}

TEST_F(ProgramScreens, SixteenGreyShadesDithered) {
    Picture expected;
    std::string converted = program.Folder() + "/grey16-dither.ppm";
    ASSERT_EQ(std::system(("timeout 20 " LUMIVANE_CONVERT " --convert grey16-dither " + kPicture + " -o " + converted).c_str()), 0);
    ASSERT_TRUE(ReadPicture(converted, &expected));
    program.Keys("alt+c g");
    program.Keys("alt+c d");
    EXPECT_TRUE(GrabMainWindowWhen("grey16-dither", [&](const Picture& s) { return ContainsPicture(s, expected); }))
        << "the window does not show the picture in 16 dithered grey shades";
}

TEST_F(ProgramScreens, DialogsFromTheMenus) {
    struct Dialog {
        const char* keys;
        const char* title;
        const char* name;
    };
    for (const Dialog& d : {Dialog{"alt+e e", "Edit enlarge/reduce", "resize"}, Dialog{"alt+f p", "Print options", "print"},
                            Dialog{"ctrl+o", "File open", "file-open"}, Dialog{"alt+f a", "File save as", "save-as"},
                            Dialog{"alt+f f", "Preferences", "preferences"}}) {
        SCOPED_TRACE(d.title);
        GrabDialog(d.keys, d.title, d.name);
    }
}

TEST_F(ProgramScreens, PeekShowsTheCopiedPicture) {
    program.Keys("ctrl+c");
    ASSERT_TRUE(WaitFor([] { return Shell("xclip -o -selection clipboard -t TARGETS").find("image/png") != std::string::npos; },
                        10000))
        << "Copy puts no picture on the clipboard";
    GrabDialog("alt+e k", "Edit peek", "peek");
    std::set<Rgb> colours = OwnColoursOf(picture);
    EXPECT_GE(PixelsOfColours(shot, colours), PixelsOfColours(picture, colours) / 2) << "the preview does not show the picture";
}

TEST_F(ProgramScreens, PaletteDialogShowsThePicturesColours) {
    GrabDialog("alt+e l", "Edit palette", "palette");
    // Solid cells of the picture's colours.
    EXPECT_GE(PixelsOfColours(shot, OwnColoursOf(picture)), 2000u) << "the palette's cells do not show the picture's colours";
}
