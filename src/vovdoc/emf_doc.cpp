#include "vovdoc/emf_doc.h"

#include "images/page_list.h"
#include "store/score_access.h"
#include "store/score_header.h"
#include "store/midi_link.h"
#include "store/score_host.h"
#include "store/tree_insert.h"
#include "store/undo_journal.h"
#include "vovdoc/score_object.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace
{

// The open documents, in the order they were made.
std::vector<CEMFDoc*>& openDocuments()
{
    static std::vector<CEMFDoc*> documents;
    return documents;
}

bool holds(ScoreHeader& header, ScoreContext* context)
{
    bool found = false;
    ForEachVersion(header, [&](ScoreContext& version) { found = found || &version == context; });
    return found;
}

} // namespace

CEMFDoc::CEMFDoc()
{
    openDocuments().push_back(this);
}

CEMFDoc::~CEMFDoc()
{
    DeleteContents();
    std::erase(openDocuments(), this);
}

bool CEMFDoc::CreateScore()
{
    DeleteContents();
    ScoreHeader* header = NewScoreHeader();
    if (header == nullptr)
        return false;
    ScoreContext* context = InitScoreHeader(header);
    if (context == nullptr) {
        CloseJournal(header);
        return false;
    }
    m_pHeader = header;
    m_pScore = std::make_unique<CScore>(header, context);
    // A new score is the one the user works on.
    m_pScore->MakeCurrent();
    m_nDocKind = 1;
    if (IMidiLink* link = GetMidiLink())
        link->BindScore(header, context);
    return true;
}

void CEMFDoc::DeleteContents()
{
    if (m_pScore == nullptr)
        return;
    // The score goes, and its backup with it.
    m_Backup.Delete();
    // Closing the journal frees the header; the score that was current before
    // stays current unless it was this one.
    const CCurrentScoreScope scope(m_pHeader);
    if (IMidiLink* link = GetMidiLink())
        link->UnbindScore(m_pHeader);
    // The score object goes first: it still refers to the header's versions.
    m_pScore.reset();
    CloseJournal(m_pHeader);
    m_pHeader = nullptr;
}

CEMFDoc* FindDocOfScoreContext(ScoreContext* context)
{
    if (context == nullptr)
        return nullptr;
    for (CEMFDoc* doc : openDocuments()) {
        if (doc->GetHeader() == nullptr)
            continue;
        if (doc->GetScore()->GetContext() == context || holds(*doc->GetHeader(), context))
            return doc;
    }
    return nullptr;
}

CScore* GetScoreOfContext(ScoreContext* context)
{
    CEMFDoc* doc = FindDocOfScoreContext(context);
    return doc != nullptr ? doc->GetScore() : nullptr;
}

CScore* GetScoreOfContextOrCurrent(ScoreContext* context)
{
    if (context == nullptr) {
        ScoreHeader* header = GetCurrentScoreHeader();
        context = header != nullptr ? GetActiveScoreContext(header) : nullptr;
    }
    return GetScoreOfContext(context);
}

CDrumPatternList* GetDrumTrackOfContext(ScoreContext* context)
{
    CEMFDoc* doc = FindDocOfScoreContext(context);
    return doc != nullptr ? &doc->m_DrumTrack : nullptr;
}

int AttachContextToScore(ScoreContext* context, ScoreContext* other)
{
    CScore* score = GetScoreOfContext(context);
    if (score == nullptr)
        return 0;
    score->AttachContext(other);
    return 1;
}

int DeleteFileIfExists(const std::string& path)
{
    std::error_code ignored;
    return std::filesystem::remove(path, ignored) ? 1 : 0;
}
