// A small program that pastes from the desktop's clipboard for the paste
// test on a real display: it makes a new one-staff score of two systems,
// marks the second system's first stave, pastes whatever score block the
// clipboard offers through PasteFromClipboard and prints the size of the
// block the paste read and what became of the score:
//
// "offered SIZE pasted KIND staves unchanged|changed modified 0|1 undo 0|1".

#include "app/process_services.h"
#include "dialogs/new_doc_dialog.h"
#include "editing/qt_score_clipboard.h"
#include "editops/selection_marks.h"
#include "store/object_stream.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/stave_block.h"
#include "store/undo_journal.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/commands/new_document.h"
#include "vovdoc/score_object.h"
#include "vovdoc/commands/selection_delete_paste.h"

#include <QGuiApplication>
#include <cstdio>
#include <vector>

namespace
{

constexpr int kWalk = 3;
constexpr int kPosition = 0;
// The stave scope of SetSelectionFlags.
constexpr int kStaveLevel = 256;

bool selectFirstPageSystem(ScoreContext* context, int cursor, int system)
{
    ResetCursor(context, cursor);
    return SelectScorePart(context, cursor, 0) && SelectPage(context, cursor, 0) &&
           SelectSystem(context, cursor, system) && SelectStave(context, cursor, 0);
}

// The bytes of every stave of the first page.
std::vector<std::uint8_t> staveBytes(ScoreContext* context)
{
    std::vector<std::uint8_t> bytes;
    for (int system = 0; selectFirstPageSystem(context, kWalk, system); ++system) {
        const std::uint8_t* stream = GetObjectStream(context, kWalk);
        const int last = GetStaveHeader(context, kWalk)->m_nLastObject;
        bytes.insert(bytes.end(), stream, stream + last + stream[last + 4]);
    }
    ResetCursor(context, kWalk);
    return bytes;
}

// The desktop's clipboard, noting the size of the block the paste took
// from it.
class CWatchedClipboard : public IScoreClipboard
{
public:
    bool HasScoreBlock() const override { return m_Desktop.HasScoreBlock(); }
    bool SetScoreBlock(const std::uint8_t* data, std::size_t size) override
    {
        return m_Desktop.SetScoreBlock(data, size);
    }
    std::vector<std::uint8_t> GetScoreBlock() const override
    {
        std::vector<std::uint8_t> block = m_Desktop.GetScoreBlock();
        m_nOffered = block.size();
        return block;
    }
    std::size_t Offered() const { return m_nOffered; }

private:
    CQtScoreClipboard m_Desktop;
    mutable std::size_t m_nOffered = 0;
};

int probe()
{
    CEMFDoc doc;
    NewScoreSettings record = StoredNewDocumentRecord();
    record.m_nSystems = 2;
    if (CreateFromNewDocDialog(doc, record) != 1)
        return 1;
    ScoreContext* context = doc.GetScore()->GetContext();
    if (!selectFirstPageSystem(context, kPosition, 1))
        return 1;
    SetSelectionFlags(context, kStaveLevel, true);
    const std::vector<std::uint8_t> before = staveBytes(context);
    const CWatchedClipboard clipboard;
    const int pasted = PasteFromClipboard(doc, clipboard, nullptr, false);
    std::printf("offered %zu pasted %d staves %s modified %d undo %d\n", clipboard.Offered(), pasted,
                staveBytes(context) == before ? "unchanged" : "changed", doc.IsModified() ? 1 : 0,
                CanUndo(doc.GetHeader()) != 0 ? 1 : 0);
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    InstallProcessServices({});
    const int result = probe();
    RemoveProcessServices();
    return result;
}
