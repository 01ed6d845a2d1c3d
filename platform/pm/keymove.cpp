// The system menu's Move and Size where no window manager does them: the arrow keys move the
// frame (or its right and bottom edges) a step at a time, Enter keeps the result, Escape puts
// the frame back. The frame follows each key, so the user sees where it goes.
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>
#include <algorithm>

#include "platform/pm/pmcore.h"

namespace pm {

namespace {
constexpr LONG kStep = 8;   // pels an arrow key moves by
const char kName[] = "pm-keyboard-move-size";

// Holds the keyboard while it runs and takes every key before the windows, accelerators and
// menus see it; a click or another active window ends it where the frame then is.
class KeyMoveSize : public QObject {
public:
    KeyMoveSize(Window* frame, bool size) : QObject(frame->widget), hwnd(frame->handle), top(frame->widget), sizing(size) {
        setObjectName(kName);
        WinQueryWindowPos(hwnd, &start);
        qApp->installEventFilter(this);
        top->grabKeyboard();
    }
    ~KeyMoveSize() override {
        if (top) top->releaseKeyboard();
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        switch (e->type()) {
        case QEvent::KeyPress: Key(static_cast<QKeyEvent*>(e)->key()); return true;
        case QEvent::KeyRelease: case QEvent::ShortcutOverride: return true;
        case QEvent::MouseButtonPress: case QEvent::WindowDeactivate: Finish(); return false;
        default: return false;
        }
    }

private:
    void Key(int key) {
        switch (key) {
        case Qt::Key_Left: Step(-kStep, 0); break;
        case Qt::Key_Right: Step(kStep, 0); break;
        case Qt::Key_Up: Step(0, kStep); break;
        case Qt::Key_Down: Step(0, -kStep); break;
        case Qt::Key_Return: case Qt::Key_Enter: Finish(); break;
        case Qt::Key_Escape:
            WinSetWindowPos(hwnd, 0, start.x, start.y, start.cx, start.cy, SWP_MOVE | SWP_SIZE);
            Finish();
            break;
        default: break;
        }
    }
    // A move shifts the frame; a size moves its right edge (left, right) or its bottom edge
    // (up, down), the top-left corner staying where it is, never below the frame's smallest.
    void Step(LONG dx, LONG dy) {
        SWP now{};
        WinQueryWindowPos(hwnd, &now);
        if (!sizing) {
            WinSetWindowPos(hwnd, 0, now.x + dx, now.y + dy, 0, 0, SWP_MOVE);
            return;
        }
        QSize least = top ? top->minimumSize().expandedTo(QSize(1, 1)) : QSize(1, 1);
        LONG cx = std::max<LONG>(least.width(), now.cx + dx);
        LONG cy = std::max<LONG>(least.height(), now.cy - dy);
        WinSetWindowPos(hwnd, 0, now.x, now.y + now.cy - cy, cx, cy, SWP_MOVE | SWP_SIZE);
    }
    void Finish() {
        setObjectName(QString());
        qApp->removeEventFilter(this);
        deleteLater();
    }

    HWND hwnd;
    QPointer<QWidget> top;
    bool sizing;
    SWP start{};
};
}  // namespace

// A maximised, minimised or full-screen frame has its place already: it is not moved or sized.
void MoveOrSizeWithKeys(Window* frame, bool size) {
    if (frame->widget == nullptr || !frame->widget->isVisible() || (size && frame->fixedSize)) return;
    if (frame->widget->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) return;
    if (frame->widget->findChild<QObject*>(kName, Qt::FindDirectChildrenOnly)) return;   // one at a time
    new KeyMoveSize(frame, size);
}

}  // namespace pm
