/*
 * Runs the tie check first, then the transposing job on the same score, and returns the job's
 * outcome flags.
 */
#include "transposition/transposition_run.h"

#include "score_passes/tie_check_pass.h"

TranspositionResult RunTransposition(CScore& score, const TransposeJobSettings& settings, int a,
                                     int b, bool askSymbol)
{
    CTieCheckPass(score).Run();
    TransposeJob job(score, settings);
    job.Run(a, b, askSymbol);
    return {job.Failed(), job.Cancelled()};
}
