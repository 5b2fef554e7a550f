/*
 * Replaces the layout seams during a test: construction installs the object and remembers the
 * previous seams, calls leave only a trace in the public fields, and destruction installs the
 * previous seams again.
 */
#pragma once
// The operations the placement kernel asks of others, recorded; installed
// while it lives.

#include "layout/layout_seams.h"

#include <vector>

class RecordingLayoutSeams : public ILayoutSeams
{
public:
    RecordingLayoutSeams() : m_pPrevious(SetLayoutSeams(this)) {}
    ~RecordingLayoutSeams() override { SetLayoutSeams(m_pPrevious); }
    // A copy's destructor would put the previous seams back a second time.
    RecordingLayoutSeams(const RecordingLayoutSeams&) = delete;
    RecordingLayoutSeams& operator=(const RecordingLayoutSeams&) = delete;

    void MakeRoomForSign(IScoreHost&, int offset) override { m_aRoomAfter.push_back(offset); }
    void InsertEdgeBarlines(IScoreHost&) override { ++m_nEdgeBarlines; }
    void InsertDefaultClefs(IScoreHost&, int number) override { m_aClefTemplates.push_back(number); }

    std::vector<int> m_aRoomAfter;
    int m_nEdgeBarlines = 0;
    std::vector<int> m_aClefTemplates;

private:
    ILayoutSeams* m_pPrevious;
};
