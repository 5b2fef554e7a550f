#pragma once
// Drives a modal box of the widget tests: `show` opens it (and returns its
// answer); `act` runs once the box is up. A box that `act` leaves open is then
// closed with kStillOpen, so a failing case cannot hang the run.

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

inline constexpr int kStillOpen = -99;

template <typename Box>
int DriveBox(const std::function<int()>& show, const std::function<void(Box&)>& act)
{
    QTimer::singleShot(0, [&act] {
        auto* box = dynamic_cast<Box*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            ADD_FAILURE() << "no box is open";
            if (auto* other = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                other->done(kStillOpen);
            return;
        }
        act(*box);
        QTimer::singleShot(0, box, [box] {
            if (box->isVisible())
                box->done(kStillOpen);
        });
    });
    return show();
}
