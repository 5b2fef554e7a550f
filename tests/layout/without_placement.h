#pragma once
// Takes the placement start-up installs away for a scope and puts it back,
// so a test sees a score host with no layout behind it.

#include "store/score_host.h"

#include <utility>

struct WithoutPlacement {
    IScorePlacement* m_pSaved = std::exchange(InstalledScorePlacement(), nullptr);
    ~WithoutPlacement() { InstalledScorePlacement() = m_pSaved; }
    WithoutPlacement() = default;
    WithoutPlacement(const WithoutPlacement&) = delete;
    WithoutPlacement& operator=(const WithoutPlacement&) = delete;
};
