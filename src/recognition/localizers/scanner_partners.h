#pragma once
// The scanner's partners from the dynamics and outside-staff note passes:
// the dynamics recogniser the scanner offers its candidates to, and the
// sink that gathers the whole notes found off the staff into chords of the
// stave stores. Each is one small class, so the scanner does not depend on
// how those passes keep their results.

#include "platform/rect.h"

#include <cstdint>
#include <span>

class CLedgerNoteRecognizer;
class CLocalizer;
class CRecognitionPage;
struct PageStaffTable;

// Made by the scanner's classification when it looks for dynamics, deleted
// at its end.
class CScannerDynamics
{
public:
    CScannerDynamics(const CRecognitionPage& page, const PageStaffTable& table, std::span<std::int16_t> work,
                     CLocalizer& localizer);
    ~CScannerDynamics();
    CScannerDynamics(const CScannerDynamics&) = delete;
    CScannerDynamics& operator=(const CScannerDynamics&) = delete;

    // True when `rect` of staff `staff` is a dynamics or pedal mark, which
    // then is in the localizer's lists; `rect` may be enlarged.
    bool Recognize(LRect& rect, int staff);
};

// The whole notes off the staff of one sign pass, gathered per stave into
// chords and handed to the stave stores once the scan is over.
class CScannerNoteSink
{
public:
    explicit CScannerNoteSink(CLocalizer& localizer);
    virtual ~CScannerNoteSink();
    CScannerNoteSink(const CScannerNoteSink&) = delete;
    CScannerNoteSink& operator=(const CScannerNoteSink&) = delete;

    // Takes the heads `recognizer` found last on staff `staff`; may throw a
    // CLocExc, which loses those heads only.
    virtual void Add(int staff, const CLedgerNoteRecognizer& recognizer);
    // Hands the gathered chords to the stave stores.
    virtual void Flush();

private:
    CLocalizer& m_localizer;
};
