// The layout check of the screenshot tests: every text fits its control, no two controls
// overlap, everything lies in the dialog, and the controls inside a group box sit below its
// title.
#pragma once
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace layout_check {
inline std::string Described(QWidget* w) {
    std::string text;
    if (auto* l = qobject_cast<QLabel*>(w)) text = l->text().toStdString();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) text = b->text().toStdString();
    if (auto* g = qobject_cast<QGroupBox*>(w)) text = g->title().toStdString();
    return std::string(w->metaObject()->className()) + " '" + text + "'";
}

// What the control needs to show all of its text (a push button's style minimum aside).
inline QSize Needed(QWidget* w) {
    if (qobject_cast<QComboBox*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractScrollArea*>(w))
        return w->minimumSizeHint();   // these scroll what does not fit
    if (auto* b = qobject_cast<QPushButton*>(w)) {
        QStyleOptionButton opt;
        opt.initFrom(b);
        opt.text = b->text();
        QSize text = b->fontMetrics().size(Qt::TextShowMnemonic, b->text());
        return b->style()->sizeFromContents(QStyle::CT_PushButton, &opt, text, b);
    }
    return w->sizeHint();
}

// A frame drawn around other controls, such as the peek dialog's preview.
inline bool IsBoxFrame(QWidget* w) {
    auto* f = qobject_cast<QFrame*>(w);
    return f && std::strcmp(w->metaObject()->className(), "QFrame") == 0 && f->frameShape() == QFrame::Box;
}

inline void CheckLayout(QWidget* dialog) {
    std::vector<QWidget*> controls, groups, frames;
    for (QObject* o : dialog->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (w == nullptr || !w->isVisible() || w->isWindow()) continue;
        if (IsBoxFrame(w)) frames.push_back(w);
        else (qobject_cast<QGroupBox*>(w) ? groups : controls).push_back(w);
    }
    ASSERT_FALSE(controls.empty());
    const QRect inside = dialog->rect();
    for (QWidget* w : controls) {
        QSize need = Needed(w);
        EXPECT_GE(w->width(), need.width()) << Described(w) << " is clipped";
        EXPECT_GE(w->height(), need.height()) << Described(w) << " is clipped";
        EXPECT_TRUE(inside.contains(w->geometry())) << Described(w) << " leaves the dialog";
        for (QWidget* g : groups) {
            if (!g->geometry().intersects(w->geometry())) continue;
            QRect below = g->geometry().adjusted(0, g->fontMetrics().height(), 0, 0);
            EXPECT_TRUE(below.contains(w->geometry())) << Described(w) << " crosses " << Described(g);
        }
    }
    for (QWidget* g : groups) EXPECT_GE(g->width(), g->sizeHint().width()) << Described(g) << " is clipped";
    for (QWidget* f : frames)
        for (QWidget* w : controls) {
            if (!f->geometry().intersects(w->geometry())) continue;
            EXPECT_TRUE(f->geometry().contains(w->geometry())) << Described(w) << " crosses a frame";
        }
    for (size_t i = 0; i < controls.size(); ++i)
        for (size_t j = i + 1; j < controls.size(); ++j)
            EXPECT_FALSE(controls[i]->geometry().intersects(controls[j]->geometry()))
                << Described(controls[i]) << " overlaps " << Described(controls[j]);
}

// Checks the dialog's layout and saves its picture as dir/name.png, with "@<scale>x" before the
// extension when QT_SCALE_FACTOR asks for another scale.
inline void CheckAndShoot(QWidget* dialog, const std::string& dir, const std::string& name) {
    CheckLayout(dialog);
    const char* scale = getenv("QT_SCALE_FACTOR");
    std::string suffix = scale && std::strcmp(scale, "1") != 0 ? std::string("@") + scale + "x" : "";
    QDir().mkpath(QString::fromStdString(dir));
    std::string path = dir + "/" + name + suffix + ".png";
    EXPECT_TRUE(dialog->grab().save(QString::fromStdString(path))) << path;
}
}  // namespace layout_check
