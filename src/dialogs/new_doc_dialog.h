#pragma once
// The New Document dialog ("New Orvanta Document"): it collects what a new
// score is built from and returns it as a NewScoreSettings record; the
// document builds the score after OK. The window comes with a later part of
// the score dialogs; until then the default answers OK with the record a
// fresh installation starts from.

#include "vovdoc/new_score_settings.h"

class INewDocDialog
{
public:
    virtual ~INewDocDialog() = default;
    // Runs the dialog for a new score over `record`, whose tempo the caller
    // presets; true for OK (the record then holds the choices).
    virtual bool DoModalNew(NewScoreSettings& record);
    // Runs the dialog for a score part inserted into a score, over `record`
    // holding that score's title and composer; true for OK. The default
    // answers as DoModalNew.
    virtual bool DoModalForPart(NewScoreSettings& record) { return DoModalNew(record); }
};

// The record the dialog starts from with the stored "VOVDocument" values:
// the stored system type (a type outside the list, such as the 63 of a fresh
// installation, reads as "Solo / Part"), that type's built-in staff table
// and staff size (one staff in 8 systems for "Solo / Part"), the stored
// page with the type's margins (left and right 150, top 400, bottom 0),
// "Untitled" with an empty composer and part name, every show flag and the
// clef insertion on, and tempo 120.
NewScoreSettings StoredNewDocumentRecord();
