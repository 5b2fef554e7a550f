#pragma once
// A window for tests: queues every message posted to it, from any thread,
// until the test drains them.

#include "platform/message_target.h"

#include <cstdint>
#include <mutex>
#include <vector>

struct PostedMessage {
    std::uint32_t nMessage;
    std::uint32_t wParam;
    std::int32_t lParam;
    bool operator==(const PostedMessage&) const = default;
};

class CQueuedMessageTarget : public platform::IMessageTarget
{
public:
    void Post(std::uint32_t message, std::uint32_t wParam, std::int32_t lParam) override;
    // Takes every message queued so far, oldest first.
    std::vector<PostedMessage> Drain();

private:
    std::mutex m_Mutex;
    std::vector<PostedMessage> m_aQueue;
};
