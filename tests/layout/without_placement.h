#pragma once
// Takes the placement start-up installs away for a scope and puts it back,
// so a test sees a score host with no layout behind it.

#include "store/score_host.h"

struct WithoutPlacement {
    IScorePlacement* m_pSaved = SetScorePlacement(nullptr);
    ~WithoutPlacement() { SetScorePlacement(m_pSaved); }
    WithoutPlacement() = default;
    WithoutPlacement(const WithoutPlacement&) = delete;
    WithoutPlacement& operator=(const WithoutPlacement&) = delete;
};
