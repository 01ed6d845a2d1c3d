// The enlarge/reduce dialog: sizes from the scaling slider and the checks of typed sizes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <string>

#include "resources/ids.h"
#include "support.h"

namespace {
struct Resize : LoadedDialog<ResizeDlgProc, DLG_RESIZE> {
    void Load(LONG cx, LONG cy) {
        SIZEDATA sd{cx, cy};
        WinSendMsg(dlg, UM_SETDATA, &sd, nullptr);
    }
    SIZEDATA Query() {
        // Sizes of -1 show up in a comparison if the dialog leaves a field unwritten.
        SIZEDATA sd{-1, -1};
        WinSendMsg(dlg, UM_QUERYDATA, &sd, nullptr);
        return sd;
    }
    std::string Text(ULONG id) {
        char sz[32];
        WinQueryDlgItemText(dlg, id, sizeof sz, sz);
        return sz;
    }
    void Slide(LONG p) {
        WinSendDlgItemMsg(dlg, IDC_RESIZE_SCALE, SLM_SETSLIDERINFO,
                          MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_INCREMENTVALUE), MPFROMLONG(p));
    }
};
}  // namespace

TEST_F(Resize, SliderScalesTheStartingSize) {
    // The expected sizes follow p + 10 percent up to position 90 and 100 + 10 x (p - 90) percent
    // above it, so 180 gives 1000 percent. Fractions are cut: 640 x 480 at 89 is 99 percent, 633.6
    // x 475.2, shown as 633 x 475, and 3 at 10 percent shows 0. The slider does not stop at the
    // 4096 that typed sizes are held to.
    struct Case {
        LONG cx, cy, p;
        const char *width, *height;
    } cases[] = {
        {640, 480, 0, "64", "48"},        {640, 480, 45, "352", "264"},   {640, 480, 89, "633", "475"},
        {640, 480, 90, "640", "480"},     {640, 480, 100, "1280", "960"}, {640, 480, 180, "6400", "4800"},
        {3, 3, 0, "0", "0"},              {4096, 4096, 180, "40960", "40960"},
    };
    for (const Case& c : cases) {
        Load(c.cx, c.cy);
        EXPECT_EQ(Text(IDC_RESIZE_WIDTH), std::to_string(c.cx)) << "loading shows the size";
        // For p other than 90 the same position is set twice, and the text must not be scaled a
        // second time.
        Slide(c.p == 90 ? 91 : c.p);   // position 90 is where loading puts the arm
        Slide(c.p);
        EXPECT_EQ(Text(IDC_RESIZE_WIDTH), c.width) << c.cx << " at " << c.p;
        EXPECT_EQ(Text(IDC_RESIZE_HEIGHT), c.height) << c.cy << " at " << c.p;
    }
}

TEST_F(Resize, TypedSizesAreCheckedBeforeAnyIsKept) {
    // 1 and 4096 are the accepted ends. Width is checked first, so 0 x 0 puts the focus on the
    // width.
    struct Case {
        const char *width, *height;
        bool accepted;
        ULONG idFocus;   // the field refused first
    } cases[] = {
        {"4096", "1", true, 0},          {"1", "4096", true, 0},       {"4097", "100", false, IDC_RESIZE_WIDTH},
        {"0", "100", false, IDC_RESIZE_WIDTH}, {"40000", "100", false, IDC_RESIZE_WIDTH},
        {"-5", "100", false, IDC_RESIZE_WIDTH}, {"12a", "100", false, IDC_RESIZE_WIDTH},
        {"", "100", false, IDC_RESIZE_WIDTH},  {"100", "4097", false, IDC_RESIZE_HEIGHT},
        {"100", "", false, IDC_RESIZE_HEIGHT}, {"0", "0", false, IDC_RESIZE_WIDTH},
    };
    for (const Case& c : cases) {
        Load(640, 480);
        WinSetDlgItemText(dlg, IDC_RESIZE_WIDTH, c.width);
        WinSetDlgItemText(dlg, IDC_RESIZE_HEIGHT, c.height);
        std::string what = std::string(c.width) + " x " + c.height;
        if (c.accepted) {
            // Posted ahead, since RunDialog blocks; the dialog's loop picks the command up.
            PostCommand(dlg, DID_OK);
            EXPECT_EQ(RunDialog(dlg), static_cast<ULONG>(TRUE)) << what;
            SIZEDATA sd = Query();
            EXPECT_EQ(std::to_string(sd.cx) + " x " + std::to_string(sd.cy), what);
            continue;
        }
        int boxes = 0;
        SeenBox seen;
        HWND focus = 0;
        std::string selected;
        // Runs after the box has closed but with the dialog still open, so the focus and selection
        // are read before the cancel that lets RunDialog return.
        AnswerNextMessageBox(&seen, [&] {
            ++boxes;
            focus = WindowFocus(dlg);
            if (auto* edit = qobject_cast<QLineEdit*>(WidgetOf(focus))) selected = edit->selectedText().toStdString();
            PostCommand(dlg, DID_CANCEL);
        });
        PostCommand(dlg, DID_OK);
        ULONG result = RunDialog(dlg);
        EXPECT_EQ(result, static_cast<ULONG>(FALSE)) << what << ": the dialog stayed until cancelled";
        // The helper answers a single box, so a 1 tells that one came up and that the callback
        // ran.
        EXPECT_EQ(boxes, 1) << what;
        EXPECT_EQ(seen.text, "Invalid dimension, must be integer <= 4096.") << what;
        EXPECT_EQ(seen.title, "Lumivane");
        EXPECT_EQ(focus, WinWindowFromID(dlg, c.idFocus)) << what;
        EXPECT_EQ(selected, c.idFocus == IDC_RESIZE_WIDTH ? c.width : c.height) << what << ": the field's text is selected";
        // The fields still hold the refused text at this point, so 640 x 480 must come from the
        // kept record.
        SIZEDATA sd = Query();
        EXPECT_EQ(sd.cx, 640) << what << ": nothing kept";
        EXPECT_EQ(sd.cy, 480) << what;
    }
}
