// The outside-staff notes as the scanner hands them on. Until the stave
// stores gather them into chords, the heads found stay with their
// recogniser and the candidate only counts as taken.

#include "recognition/localizers/scanner_partners.h"

CScannerNoteSink::CScannerNoteSink(CLocalizer& localizer) : m_localizer(localizer) {}

CScannerNoteSink::~CScannerNoteSink() = default;

void CScannerNoteSink::Add(int, const CLedgerNoteRecognizer&) {}

void CScannerNoteSink::Flush() {}
