#include "score_controllers.h"

#include <utility>

namespace
{

ScoreControllersFactory& factory()
{
    static ScoreControllersFactory installed;
    return installed;
}

} // namespace

ScoreControllersFactory SetScoreControllersFactory(ScoreControllersFactory next)
{
    return std::exchange(factory(), std::move(next));
}

std::unique_ptr<IScoreControllers> MakeScoreControllers(CScoreCore& score)
{
    return factory() ? factory()(score) : nullptr;
}
