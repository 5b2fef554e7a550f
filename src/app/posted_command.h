#pragma once
// A command posted to the main window: it runs through the command route
// once the events now waiting are handled, as a command that a finished
// step hands on to the window then active (a new document's first
// commands, Save As after a conversion).
//
// Posted commands run one after another in the order they were posted,
// each once the one before it has returned: a modal dialog that one opens
// (the System Manager the System Report asks for) lets its own events run,
// but not the next posted command (the Save As that follows it).

#include <deque>
#include <functional>
#include <memory>

class QObject;

void PostMainFrameCommand(int id);

// The queue behind PostMainFrameCommand, over any runner of a command.
class CPostedCommandQueue
{
public:
    explicit CPostedCommandQueue(std::function<void(int id)> run);
    ~CPostedCommandQueue();
    CPostedCommandQueue(const CPostedCommandQueue&) = delete;
    CPostedCommandQueue& operator=(const CPostedCommandQueue&) = delete;

    void Post(int id);

private:
    void drain();

    std::function<void(int id)> m_fnRun;
    std::deque<int> m_aIds;
    bool m_bScheduled = false;
    bool m_bRunning = false;
    // The context of the scheduled drain, so that a queue gone takes its
    // drain with it.
    std::unique_ptr<QObject> m_pContext;
};
