// The key signatures (transposition by key) and clefs (by clef) of one
// stave after its notes moved: those in the measure range rewritten, and
// the new one inserted where the range opens and the old one where it
// closes.

#include "editops/clef_edits.h"
#include "editops/key_signatures.h"
#include "editops/signature_alignment.h"
#include "editops/stave_signatures.h"
#include "store/object_stream.h"
#include "store/records/record_view.h"
#include "store/score_cursor.h"
#include "store/staff_row.h"
#include "store/stave_scans.h"
#include "transposition/transpose_job.h"
#include "transposition/transpose_stave.h"
#include "vovdoc/score_object.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace
{

// Option bit of a score part: keep key signatures that repeat the key in
// force. Held while the keys change one by one, so that none goes because
// of a neighbour not yet changed.
constexpr std::uint8_t kKeepRedundantKeys = 0x20;

enum class EditKind { Set, Insert, Delete };

// One change at a stave x: a key or clef set or deleted at a sign's place,
// or inserted at an x.
struct SignEdit {
    int nX;
    EditKind kind;
    int nValue;
};

// Applied from the right, so that each change leaves the places of those
// left of it where they were.
template <typename Apply> void applyFromTheRight(std::vector<SignEdit>& edits, Apply&& apply)
{
    std::stable_sort(edits.begin(), edits.end(),
                     [](const SignEdit& a, const SignEdit& b) { return a.nX > b.nX; });
    for (const SignEdit& edit : edits)
        apply(edit);
}

int centreX(const std::uint8_t* record)
{
    const SRect& box = RecordView<VovObject>(record).m_rcBox;
    return (box.left + box.right) / 2;
}

int rightOf(const std::uint8_t* record)
{
    return RecordView<VovObject>(record).m_rcBox.right + 1;
}

// A place in the stave as a page point, halfway down the staff.
SPoint pageAt(const CStaffMetrics& metrics, int x)
{
    return {metrics.m_nOrgX + x, metrics.m_nOrgY + metrics.m_nHeight / 2};
}

} // namespace

void TransposeJob::rewriteKeys(CMeasureRange range)
{
    ScoreContext* context = m_Score.GetContext();
    const auto newKey = [&](int key) {
        const int k = NormaliseKey(key + m_nA);
        if (k >= -kMostKeyAccidentals)
            return k;
        m_bFailed = true;
        return -kMostKeyAccidentals;
    };
    std::vector<SignEdit> edits;
    int sourceKey = 0;
    int streamKey = 0;
    int pendingX = -1;
    int pendingKey = 0;
    // The measure went on without a key where one was due: it goes in.
    const auto flush = [&] {
        if (pendingX >= 0 && pendingKey != streamKey) {
            edits.push_back({pendingX, EditKind::Insert, pendingKey});
            streamKey = pendingKey;
        }
        pendingX = -1;
    };
    ObjScan scan(&m_Score, kTransposeCursor);
    for (int at = scan.FindNext(0, nullptr); at >= 0; at = scan.FindNext(at, nullptr)) {
        const std::uint8_t* record = GetObjectStream(context, kTransposeCursor) + at;
        if (HasTag(record, "kysg")) {
            pendingX = -1;
            const KeySignatureRecord& key = KeySignatureView(record);
            sourceKey = KeyOfSignature(key.m_bKind, key.m_bCount);
            streamKey = sourceKey;
            if (range.In()) {
                streamKey = newKey(sourceKey);
                edits.push_back({centreX(record), EditKind::Set, streamKey});
            }
        } else if (HasTag(record, "clef")) {
            flush();
            if (range.In()) {
                pendingX = rightOf(record);
                pendingKey = newKey(sourceKey);
            }
        } else if (HasTag(record, "barl")) {
            flush();
            const bool was = range.In();
            const int measure = BarlineView(record).m_nMeasure;
            range.AtBarline(measure);
            if (!was && range.In() && std::abs(measure) == range.First()) {
                pendingX = rightOf(record);
                pendingKey = newKey(sourceKey);
            } else if (was && !range.In()) {
                pendingX = rightOf(record);
                pendingKey = sourceKey;
            }
        } else if (!HasTag(record, "sbeg")) {
            flush();
        }
    }
    flush();
    if (edits.empty())
        return;
    const CStaffMetrics metrics = StaffMetricsOf(context, kTransposeCursor, nullptr);
    ScorePart* part = GetScoreCursor(context, kTransposeCursor)->m_pScorePart;
    const std::uint8_t options = part->m_bFlags;
    part->m_bFlags |= kKeepRedundantKeys;
    applyFromTheRight(edits, [&](const SignEdit& edit) {
        const int kind = edit.nValue < 0 ? kKeyFlats : kKeySharps;
        if (edit.kind == EditKind::Set)
            SetKeySignatureAt(context, pageAt(metrics, edit.nX), kind, std::abs(edit.nValue));
        else
            InsertKeySignatureAt(context, edit.nX, kind, std::abs(edit.nValue));
    });
    part->m_bFlags = options;
    RefreshStaveSignatures(context, kTransposeCursor);
    AlignSystemSignatures(context);
}

void TransposeJob::rewriteClefs(CMeasureRange range)
{
    ScoreContext* context = m_Score.GetContext();
    const int target = m_Target.nClef;
    std::vector<SignEdit> edits;
    int sourceClef = m_Settings.nCurrentClef;
    bool afterRange = false;
    bool firstAfterSeen = false;
    int pendingX = -1;
    int pendingClef = 0;
    const auto flush = [&] {
        if (pendingX >= 0)
            edits.push_back({pendingX, EditKind::Insert, pendingClef});
        pendingX = -1;
    };
    ObjScan scan(&m_Score, kTransposeCursor);
    for (int at = scan.FindNext(0, nullptr); at >= 0; at = scan.FindNext(at, nullptr)) {
        const std::uint8_t* record = GetObjectStream(context, kTransposeCursor) + at;
        if (HasTag(record, "clef")) {
            // A clef follows: nothing needs inserting before it.
            pendingX = -1;
            const int code = ClefView(record).m_bClef & 0x7F;
            const bool change = (ClefView(record).m_bClef & 0x80) != 0;
            if (range.In()) {
                if (change)
                    edits.push_back({centreX(record), EditKind::Delete, 0});
                else if (code != target)
                    edits.push_back({centreX(record), EditKind::Set, target});
            } else if (afterRange && !firstAfterSeen) {
                firstAfterSeen = true;
                if (code == target)
                    edits.push_back({centreX(record), EditKind::Delete, 0});
            }
            sourceClef = code;
        } else if (HasTag(record, "barl")) {
            flush();
            const bool was = range.In();
            const int measure = BarlineView(record).m_nMeasure;
            range.AtBarline(measure);
            if (!was && range.In() && std::abs(measure) == range.First()) {
                pendingX = rightOf(record);
                pendingClef = target;
            } else if (was && !range.In()) {
                afterRange = true;
                if (sourceClef != target) {
                    pendingX = rightOf(record);
                    pendingClef = sourceClef;
                }
            }
        } else if (!HasTag(record, "sbeg")) {
            flush();
        }
    }
    flush();
    const CStaffMetrics metrics = StaffMetricsOf(context, kTransposeCursor, nullptr);
    applyFromTheRight(edits, [&](const SignEdit& edit) {
        const SPoint page = pageAt(metrics, edit.nX);
        if (edit.kind == EditKind::Set)
            SetClefAt(context, page, edit.nValue);
        else if (edit.kind == EditKind::Delete)
            DeleteClefAt(context, page);
        else
            InsertClefAt(context, page, edit.nValue);
    });
}
