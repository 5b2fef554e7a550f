#include "app/posted_command.h"

#include "app/app.h"
#include "app/main_frame.h"

#include <QObject>
#include <QTimer>

CPostedCommandQueue::CPostedCommandQueue(std::function<void(int id)> run)
    : m_fnRun(std::move(run)), m_pContext(std::make_unique<QObject>())
{
}

CPostedCommandQueue::~CPostedCommandQueue() = default;

void CPostedCommandQueue::Post(int id)
{
    m_aIds.push_back(id);
    // A drain under way takes it when the command it runs returns.
    if (m_bScheduled || m_bRunning)
        return;
    m_bScheduled = true;
    QTimer::singleShot(0, m_pContext.get(), [this] { drain(); });
}

void CPostedCommandQueue::drain()
{
    m_bScheduled = false;
    m_bRunning = true;
    // A command that throws leaves the rest posted for a later drain; the
    // queue never stays stuck "running".
    struct Done {
        CPostedCommandQueue& queue;
        ~Done()
        {
            queue.m_bRunning = false;
            if (!queue.m_aIds.empty() && !queue.m_bScheduled) {
                queue.m_bScheduled = true;
                QTimer::singleShot(0, queue.m_pContext.get(), [q = &queue] { q->drain(); });
            }
        }
    } done{*this};
    while (!m_aIds.empty()) {
        const int id = m_aIds.front();
        m_aIds.pop_front();
        m_fnRun(id);
    }
}

void PostMainFrameCommand(int id)
{
    static CPostedCommandQueue queue([](int command) {
        CApp* app = GetApp();
        if (CMainFrame* frame = app != nullptr ? app->GetMainFrame() : nullptr)
            frame->ExecuteCommand(command);
    });
    queue.Post(id);
}
