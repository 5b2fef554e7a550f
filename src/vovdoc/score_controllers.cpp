/*
 * Holds the one slot for the factory of graphical controllers and makes a score's controllers
 * through it, giving null while the slot holds no factory.
 */
#include "score_controllers.h"

#include <utility>

platform::CServiceSlot<ScoreControllersFactory>& ScoreControllersFactorySlot()
{
    static platform::CServiceSlot<ScoreControllersFactory> slot;
    return slot;
}

ScoreControllersFactory SetScoreControllersFactory(ScoreControllersFactory next)
{
    return ScoreControllersFactorySlot().Set(std::move(next));
}

std::unique_ptr<IScoreControllers> MakeScoreControllers(CScoreCore& score)
{
    const ScoreControllersFactory& factory = ScoreControllersFactorySlot().Installed();
    return factory ? factory(score) : nullptr;
}
