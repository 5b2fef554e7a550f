/*
 * Keeps the table that ties a score header to its MIDI document, context, option word and
 * conversion state. Rows fill the front of a fixed array and a removal closes the gap, so a row
 * pointer holds only until the next removal. Most operations go through MidiLinkFind, which finds
 * nothing while the links are off, makes the found document current and takes over a changed
 * context. A document without a score gets no row and is handed to the frames object, which also
 * supplies titles, file filters and the conversion to notation.
 */
#include "midi/conversion/midi_link_table.h"

#include "midi/conversion/conversion_state.h"
#include "midi/playback/midi_thru.h"
#include "midi/playback/current_mid_doc.h"
#include "platform/message_box.h"
#include "platform/string_table.h"
#include "platform/timer_dll.h"
#include "store/midi_ports.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace
{

enum ConversionStringId : int {
    kIdsConversionError = 49600,  // "ERROR"
    kIdsNothingToConvert = 49601, // "Nothing to convert. MIDI file is empty."
    kIdsDrumChannelLeftOut = 49608, // "The drum channel was not converted."
};

// The header is the key. The row owns its document, while header and context are plain pointers
// that are never deleted here.
struct BindingRow {
    ScoreHeader* pHeader = nullptr;
    ScoreContext* pContext = nullptr;
    std::unique_ptr<CMidDoc> pDocument;
    // The document's option word (see MidiLinkSetMidiOption).
    int nOption = 0;
    // What the conversion of the score keeps between its calls; shared with
    // the calls under way, which may outlast the row.
    std::shared_ptr<ConversionState> pConversion;
};

// Rows 0 to nCount - 1 are in use without gaps, and slots from nCount on hold default rows.
struct BindingTable {
    std::array<BindingRow, kMaxMidiLinks> aRows;
    int nCount = 0;
    bool bOff = false;
    // While on, a new document hides the frames of its views (during the
    // conversion of a MIDI file, whose result shows them when it is done).
    bool bHideFrames = false;
    // Copied into a row when it is created; a later change does not reach existing rows.
    int nDefaultOption = 0;
};

BindingTable& table()
{
    // Built on first use, so it is ready even for a caller that runs during static initialisation.
    static BindingTable s_Table;
    return s_Table;
}

// Ignores bOff and leaves the current document alone. Callers such as MidiLinkGetContext and
// MidiLinkSetBoundScore therefore work while the links are off, where MidiLinkFind gives null.
BindingRow* findRow(ScoreHeader* header)
{
    BindingTable& t = table();
    for (int i = 0; i < t.nCount; ++i) {
        if (t.aRows[static_cast<std::size_t>(i)].pHeader == header)
            return &t.aRows[static_cast<std::size_t>(i)];
    }
    return nullptr;
}

bool equalsNoCase(std::string_view a, std::string_view b)
{
    // The sizes are compared first, because this form of std::equal reads as many characters from
    // `b` as `a` has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The cast is required: tolower is undefined for negative values, which a plain
               // char can hold for non-ASCII letters.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::vector<std::string> extensionsOf(int kind)
{
    std::vector<std::string> extensions;
    GetTemplateExtensions(kind, extensions);
    return extensions;
}

// `name` with its file name's extension replaced by `to` when it is one of
// `from` (any case); a folder's dots are never touched.
std::string replaceExtension(const std::string& name, const std::vector<std::string>& from,
                             const std::string& to)
{
    // A dot before the last separator belongs to a folder: in "a.b/song" the file name starts at 4
    // and the only dot is at 1, so the name has no extension and is returned as it is.
    const std::size_t slash = name.find_last_of("/\\");
    const std::size_t fileStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot < fileStart)
        return name;
    const std::string_view extension = std::string_view(name).substr(dot);
    for (const std::string& candidate : from) {
        if (equalsNoCase(extension, candidate))
            return name.substr(0, dot) + to;
    }
    return name;
}

// The first extension of each of `kinds` in order, the first list's first
// entry being what names are changed to.
std::string renamed(const std::string& name, int toKind, std::initializer_list<int> fromKinds)
{
    // With the default filters, "tune.TIF" renamed to the MIDI kind passes the .vov list
    // unchanged, matches .tif in the image list and becomes "tune.mid". An empty target list
    // leaves the name alone.
    const std::vector<std::string> to = extensionsOf(toKind);
    if (to.empty())
        return name;
    for (const int kind : fromKinds) {
        const std::string result = replaceExtension(name, extensionsOf(kind), to.front());
        if (result != name)
            return result;
    }
    return name;
}

// Frame hiding on for the conversion of a MIDI file.
class CConversionScope
{
public:
    // The destructor clears the flag and does not restore an earlier value, so two of these scopes
    // must not be nested.
    explicit CConversionScope(IMidiLinkFrames&) { table().bHideFrames = true; }
    ~CConversionScope() { table().bHideFrames = false; }
    CConversionScope(const CConversionScope&) = delete;
    CConversionScope& operator=(const CConversionScope&) = delete;
};

// Pairs the begin and end of the wait cursor on every way out of a block, an exception included.
// The frames object must outlive the scope.
class CWaitCursorScope
{
public:
    explicit CWaitCursorScope(IMidiLinkFrames& frames) : m_Frames(frames)
    {
        m_Frames.BeginWaitCursor();
    }
    ~CWaitCursorScope() { m_Frames.EndWaitCursor(); }
    CWaitCursorScope(const CWaitCursorScope&) = delete;
    CWaitCursorScope& operator=(const CWaitCursorScope&) = delete;

private:
    IMidiLinkFrames& m_Frames;
};

// Sets up a document just made: link fields, channel settings, the empty
// song, its frames and its name.
void setUpDocument(CMidDoc& doc, ScoreHeader* header, ScoreContext* context)
{
    IMidiLinkFrames& frames = MidiLinkFrames();
    const bool bound = header != nullptr;
    doc.Bind(header, context, nullptr);
    // Raised for the set-up, so that the document's own changes do not count as being out of step
    // with the score. MidiLinkCreateDoc lowers it again once the timer settings are made.
    doc.m_nBusy = 1;
    doc.ResetPartSettings(false);
    doc.NewSong(!bound);
    if (table().bHideFrames)
        frames.ShowDocumentFrames(doc, false);
    if (bound)
        doc.SetTitleFromScore();
}

} // namespace

// The order matters, since renamed() writes the first extension of a list. The first entry has no
// star and the later ones do, which GetTemplateExtensions accepts because it starts at each dot.
// An unknown kind gives an empty list, and names then stay unchanged.
std::string IMidiLinkFrames::TemplateFilter(int kind) const
{
    switch (kind) {
    case kTemplateVov:
        return ".vov";
    case kTemplateMidi:
        return ".mid;*.rmi;*.midi";
    case kTemplateImage:
        return ".tif";
    default:
        return {};
    }
}

void IMidiLinkFrames::AdoptFreeStanding(std::unique_ptr<CMidDoc> document)
{
    // Takes over ownership, as a document without a score has no binding row to keep it alive.
    m_aFreeStanding.push_back(std::move(document));
}

void IMidiLinkFrames::StopNoteLater(int port, int channel, int note, int /*delayMs*/)
{
    // This version does not wait: the delay is ignored and the note ends at once.
    if (platform::CTimerLibrary* library = platform::GetTimerLibrary())
        library->StopNote(port, channel, note);
}

void IMidiLinkFrames::ReportNothingToConvert(bool drumChannelLeftOut)
{
    platform::Message message;
    message.textId = kIdsNothingToConvert;
    message.captionId = kIdsConversionError;
    message.icon = platform::MsgIcon::Error;
    // The extra text explains how a file that does hold drum notes can still count as empty.
    if (drumChannelLeftOut)
        message.detail = platform::LoadString(kIdsDrumChannelLeftOut);
    platform::ShowMessage(message);
}

platform::CServiceSlot<IMidiLinkFrames*>& MidiLinkFramesSlot()
{
    // Serves until SetMidiLinkFrames installs another object. It is built before the slot that
    // points to it.
    static IMidiLinkFrames headless;
    static platform::CServiceSlot<IMidiLinkFrames*> slot(&headless);
    return slot;
}

IMidiLinkFrames* SetMidiLinkFrames(IMidiLinkFrames* frames)
{
    // Only the pointer is stored, so the caller keeps the object alive for as long as it is
    // installed.
    return MidiLinkFramesSlot().Set(frames);
}

IMidiLinkFrames& MidiLinkFrames()
{
    return *MidiLinkFramesSlot().Get();
}

int MidiLinkEnable(int flag)
{
    BindingTable& t = table();
    // Reported as 1 for on, so the result can be passed back later to restore the former state.
    // Switching off keeps the rows and their documents.
    const int wasOn = t.bOff ? 0 : 1;
    t.bOff = flag == 0;
    return wasOn;
}

CMidDoc* MidiLinkFind(ScoreHeader* header, ScoreContext* context)
{
    if (table().bOff)
        return nullptr;
    BindingRow* row = findRow(header);
    if (row == nullptr || row->pDocument == nullptr)
        return nullptr;
    CMidDoc& doc = *row->pDocument;
    // A lookup is not passive: even a query such as MidiLinkHasDoc makes the found document
    // current and moves the thru target with it. Nothing is published when it was current already.
    if (GetCurrentMidiDoc() != &doc) {
        doc.MakeCurrent();
        PublishMidiThruTarget();
    }
    // A null context means a search by header alone and leaves the stored context. A different one
    // replaces it, and the document is bound again to match.
    if (context != nullptr && row->pContext != context) {
        row->pContext = context;
        doc.Bind(doc.GetBoundHeader(), context, doc.FindBoundScoreDoc());
    }
    return &doc;
}

int MidiLinkCreateDoc(ScoreHeader* header, ScoreContext* context)
{
    BindingTable& t = table();
    // A header without a context (or the reverse) would add a row past
    // every check below; only both or neither make sense.
    if ((header == nullptr) != (context == nullptr))
        return 0;
    const bool bound = header != nullptr;
    // A header can have one document only, and the table has a fixed size. A free-standing
    // document takes no row, so neither limit nor the off switch applies to it.
    if (bound && (t.bOff || MidiLinkFind(header, nullptr) != nullptr || t.nCount >= kMaxMidiLinks))
        return 0;

    IMidiLinkFrames& frames = MidiLinkFrames();
    auto doc = std::make_unique<CMidDoc>(frames.DocumentServices());
    // Stays valid after the pointer is moved into a row or to the frames object, since the move
    // does not change the document's address.
    CMidDoc& made = *doc;
    if (const std::string title = frames.DefaultTitle(); !title.empty())
        made.SetTitle(title);
    if (bound) {
        // The row is filled before setUpDocument runs, so a lookup by header already works during
        // the set-up.
        BindingRow& row = t.aRows[static_cast<std::size_t>(t.nCount++)];
        row.pHeader = header;
        row.pContext = context;
        row.pDocument = std::move(doc);
        row.nOption = t.nDefaultOption;
        row.pConversion = std::make_shared<ConversionState>();
    }
    setUpDocument(made, header, context);
    // Handed over only after the set-up. The frames object must keep the document alive, because
    // `made` is still used below.
    if (!bound)
        frames.AdoptFreeStanding(std::move(doc));

    made.MakeCurrent();
    made.SetTimerTimeBase(made.m_wTimeBase);
    made.SetTimerWholeNoteTicks(made.m_wWholeNoteTicks);
    // Takes back the count of 1 from setUpDocument. The lower bound of 0 covers a count that has
    // already been brought down in between.
    made.m_nBusy = std::max(0, made.m_nBusy - 1);
    PublishMidiThruTarget();
    return 1;
}

int MidiLinkSetBoundScore(ScoreHeader* header, IBoundScore* score)
{
    BindingRow* row = findRow(header);
    if (row == nullptr || row->pDocument == nullptr)
        return 0;
    row->pDocument->Bind(row->pHeader, row->pContext, score);
    return 1;
}

int MidiLinkRemoveDoc(ScoreHeader* header)
{
    BindingTable& t = table();
    if (header == nullptr)
        return 0;
    BindingRow* first = t.aRows.data();
    BindingRow* last = first + t.nCount;
    auto* found = std::find_if(first, last,
                               [header](const BindingRow& row) { return row.pHeader == header; });
    if (found == last)
        return 0;
    // Taking the document out first leaves the row with a null pointer, so a lookup for this
    // header while the document closes finds nothing instead of one half torn down.
    std::unique_ptr<CMidDoc> doc = std::move(found->pDocument);
    doc->Unbind();
    MidiLinkFrames().CloseDocument(*doc);
    doc.reset();
    // Moves the later rows down by one and keeps their order: removing B from A, B, C leaves A, C.
    std::move(found + 1, last, found);
    --t.nCount;
    // The last slot still holds the raw pointers and option of the row that was moved down or
    // removed, so it is reset.
    t.aRows[static_cast<std::size_t>(t.nCount)] = BindingRow();
    // Published once the document is gone, so that the target is chosen without it.
    PublishMidiThruTarget();
    return 1;
}

int MidiLinkCountUnbound()
{
    const BindingTable& t = table();
    return static_cast<int>(
        std::count_if(t.aRows.begin(), t.aRows.begin() + t.nCount, [](const BindingRow& row) {
            return row.pHeader == nullptr && row.pContext == nullptr;
        }));
}

std::shared_ptr<ConversionState> MidiLinkConversionState(ScoreHeader* header)
{
    if (header == nullptr)
        return nullptr;
    const BindingRow* row = findRow(header);
    return row != nullptr ? row->pConversion : nullptr;
}

ScoreContext* MidiLinkGetContext(ScoreHeader* header)
{
    const BindingRow* row = findRow(header);
    return row != nullptr ? row->pContext : nullptr;
}

int MidiLinkHasDoc(ScoreHeader* header, ScoreContext* context)
{
    return MidiLinkFind(header, context) != nullptr ? 1 : 0;
}

ScoreContext* MidiLinkGetCurrentContext()
{
    const CMidDoc* doc = GetCurrentMidiDoc();
    return doc != nullptr ? doc->GetBoundContext() : nullptr;
}

int MidiLinkSetNotifyWindow(ScoreHeader* header, ScoreContext* context,
                            platform::IMessageTarget* window)
{
    CMidDoc* doc = MidiLinkFind(header, context);
    if (doc == nullptr)
        return 0;
    doc->SetScoreView(window);
    return 1;
}

int MidiLinkSetModifiedFlag(ScoreHeader* header, ScoreContext* context, int value)
{
    // Both are required here, although MidiLinkFind alone would accept a null context.
    if (header == nullptr || context == nullptr)
        return 0;
    CMidDoc* doc = MidiLinkFind(header, context);
    if (doc == nullptr)
        return 0;
    doc->SetModifiedFlag(value != 0);
    return 1;
}

int MidiLinkIsUpToDate(ScoreHeader* header, ScoreContext* context)
{
    // With the links off there is nothing to bring up to date, so the answer is 1. With the links
    // on, a score without a document gives 0.
    if (table().bOff)
        return 1;
    const CMidDoc* doc = MidiLinkFind(header, context);
    return doc != nullptr && doc->m_bInStep ? 1 : 0;
}

void MidiLinkSetUpToDate(ScoreHeader* header, ScoreContext* context, int value)
{
    if (CMidDoc* doc = MidiLinkFind(header, context))
        doc->m_bInStep = value != 0;
}

int MidiLinkEnsureUpToDate(ScoreHeader* header, ScoreContext* context)
{
    CMidDoc* doc = MidiLinkFind(header, context);
    if (doc == nullptr)
        return 0;
    if (!doc->m_bInStep) {
        // Set before the refresh, so that a call made from within it does not start another one.
        doc->m_bInStep = true;
        doc->OnRefreshMidi();
    }
    // Set again because changes made by the refresh may have cleared it.
    doc->m_bInStep = true;
    return 1;
}

int MidiLinkEnableViewUpdates(ScoreHeader* header, ScoreContext* context, int enable)
{
    // The flag is the inverse of `enable`. The argument comes back whether or not a document was
    // found.
    if (CMidDoc* doc = MidiLinkFind(header, context))
        doc->m_bNoConsole = enable == 0;
    return enable;
}

int MidiLinkSetMidiOption(ScoreHeader* header, ScoreContext* context, int value)
{
    // Two null pointers address the default for rows created later. The result is 0 even though
    // the value is stored.
    if (header == nullptr && context == nullptr) {
        table().nDefaultOption = value;
        return 0;
    }
    CMidDoc* doc = MidiLinkFind(header, context);
    BindingRow* row = findRow(header);
    if (doc == nullptr || row == nullptr)
        return 0;
    // Only a changed value makes the document refresh; repeating the current one costs nothing.
    if (row->nOption != value) {
        row->nOption = value;
        doc->OnRefreshMidi();
    }
    doc->m_bInStep = true;
    return 1;
}

int MidiLinkGetMidiOption(ScoreHeader* header, ScoreContext* context)
{
    if (header == nullptr && context == nullptr)
        return table().nDefaultOption;
    const BindingRow* row = MidiLinkFind(header, context) != nullptr ? findRow(header) : nullptr;
    return row != nullptr ? row->nOption : 0;
}

int MidiLinkRenameDoc(ScoreHeader* header, ScoreContext* context, const std::string& path,
                      const std::string& title)
{
    CMidDoc* doc = MidiLinkFind(header, context);
    if (doc == nullptr)
        return 0;
    // MIDI extensions are not among the sources, so with the default filters a name that ends in
    // .rmi or .midi keeps its ending.
    const std::initializer_list<int> from = {kTemplateVov, kTemplateImage};
    doc->SetPathName(renamed(path, kTemplateMidi, from));
    doc->SetTitle(renamed(title, kTemplateMidi, from));
    doc->UpdateFrameTitles();
    return 1;
}

int MidiLinkGetNotationNames(std::string& path, std::string& title)
{
    // Without a current document both strings are left untouched, so the caller must check the
    // result before using them.
    const CMidDoc* doc = GetCurrentMidiDoc();
    if (doc == nullptr)
        return 0;
    const std::initializer_list<int> from = {kTemplateMidi, kTemplateImage};
    path = renamed(doc->GetPathName(), kTemplateVov, from);
    title = renamed(doc->GetTitle(), kTemplateVov, from);
    return 1;
}

void GetTemplateExtensions(int kind, std::vector<std::string>& extensions)
{
    const std::string filter = MidiLinkFrames().TemplateFilter(kind);
    // For ".mid;*.rmi;*.midi" the dots at 0, 6 and 12 give ".mid", ".rmi" and ".midi": each piece
    // runs from its dot to the next semicolon, the last one to the end. Results are appended, and
    // what the vector held before stays.
    for (std::size_t dot = filter.find('.'); dot != std::string::npos;
         dot = filter.find('.', dot + 1)) {
        const std::size_t end = filter.find(';', dot);
        extensions.push_back(filter.substr(dot, end == std::string::npos ? end : end - dot));
    }
}

int MidiLinkConvertMidiToNotation(ScoreHeader* header, CScore* score)
{
    CMidDoc* source = GetCurrentMidiDoc();
    if (source == nullptr)
        return 0;
    IMidiLinkFrames& frames = MidiLinkFrames();
    // An unsaved source is offered for saving first, and a refusal ends the call before anything
    // has changed.
    if (source->IsModified() && !frames.SaveModified(*source))
        return 0;

    // Lasts to the end of the function, so a document made during the conversion keeps its frames
    // hidden until ShowDocumentFrames is called below.
    const CConversionScope scope(frames);
    // No staff takes the drums' notes: the user is told where they went.
    const bool drums = (source->GetSequence().m_dwChannelMask & (1u << kDrumChannel)) != 0;
    bool empty = false;
    int result = 0;
    CMidDoc* made = nullptr;
    {
        // The block ends the wait cursor before the source is closed and the new frames appear.
        const CWaitCursorScope wait(frames);
        result = frames.MidiToNotation(header, score, *source, empty);
        if (empty)
            frames.ReportNothingToConvert(drums);
        // The new document is recognised by having become current, so it must be read before the
        // source is made current again. If it equals the source, no document was made.
        made = GetCurrentMidiDoc();
        source->MakeCurrent();
    }
    if (result == 0 || made == source)
        return 0;
    // A source bound to a score stays with its binding; a free-standing one is closed after the
    // conversion.
    if (source->GetBoundHeader() == nullptr)
        frames.CloseDocument(*source);
    // The source was made current above and may just have been closed, so the current document is
    // cleared to leave no pointer to it.
    if (made == nullptr) {
        SetCurrentMidiDoc(nullptr);
        return 0;
    }
    made->MakeCurrent();
    made->ResetPartSettings(false);
    // Comes after the reset of the part settings, so that a fresh conversion does not start out as
    // modified.
    made->SetModifiedFlag(false);
    frames.ShowDocumentFrames(*made, true);
    PublishMidiThruTarget();
    if (drums)
        frames.ReportDrumChannelLeftOut();
    return result;
}
