// Posted commands run in the order posted, each after the one before has
// returned, even when that one runs a modal loop of its own (the System
// Manager that "Open Super System" opens, before its Save As); and a
// command that throws does not stop the ones after it.

#include "app/posted_command.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace posted_command_test
{
namespace
{

// Runs the application's events until `done` holds.
template <typename Done>
void runUntil(Done done)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(0);
    loop.exec();
}

TEST(PostedCommands, ASecondCommandWaitsForTheFirstsModalLoop)
{
    std::vector<std::string> trace;
    bool modalOpen = false;
    CPostedCommandQueue queue([&](int id) {
        trace.push_back("start " + std::to_string(id));
        if (id == 1) {
            // A modal dialog: its own loop runs the application's events
            // until it closes.
            modalOpen = true;
            QEventLoop modal;
            int turns = 0;
            QTimer tick;
            QObject::connect(&tick, &QTimer::timeout, &modal, [&] {
                if (++turns == 20)
                    modal.quit();
            });
            tick.start(0);
            modal.exec();
            modalOpen = false;
        }
        EXPECT_FALSE(modalOpen && id != 1) << "ran inside the first command's dialog";
        trace.push_back("end " + std::to_string(id));
    });
    queue.Post(1);
    queue.Post(2);
    EXPECT_TRUE(trace.empty()) << "nothing runs before the events now waiting";
    runUntil([&] { return trace.size() == 4; });
    EXPECT_EQ(trace, (std::vector<std::string>{"start 1", "end 1", "start 2", "end 2"}));

    // One posted while the queue runs waits its turn too.
    trace.clear();
    CPostedCommandQueue* self = nullptr;
    CPostedCommandQueue chained([&](int id) {
        trace.push_back("run " + std::to_string(id));
        if (id == 5)
            self->Post(7);
        trace.push_back("back " + std::to_string(id));
    });
    self = &chained;
    chained.Post(5);
    chained.Post(6);
    runUntil([&] { return trace.size() == 6; });
    EXPECT_EQ(trace, (std::vector<std::string>{"run 5", "back 5", "run 6", "back 6", "run 7",
                                               "back 7"}));
}

TEST(PostedCommands, ACommandThatThrowsLeavesTheRestToRun)
{
    std::vector<int> ran;
    CPostedCommandQueue queue([&](int id) {
        ran.push_back(id);
        if (id == 1)
            throw std::runtime_error("the command failed");
    });
    queue.Post(1);
    queue.Post(2);
    // The application's guard around every event catches what a command
    // throws; here the test's timer does.
    QTimer::singleShot(0, [] {});
    try {
        runUntil([&] { return ran.size() == 2; });
    } catch (const std::runtime_error&) {
        runUntil([&] { return ran.size() == 2; });
    }
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

} // namespace
} // namespace posted_command_test
