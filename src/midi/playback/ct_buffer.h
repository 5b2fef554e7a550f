#pragma once
// CGrCtBuffer: the tempo points of one score, sorted by (measure, offset),
// no two at one time. User points are drawn in the tempo window and stored
// in the score context's controller block; ramp and marking points are
// derived from the tempo marks of the staves and live only here. The buffer
// also binds to one stave for display: it fills a CGrCtCurve with the
// points placed at x positions, and takes an edited curve back.
//
// The block belongs to the score context: the buffer grows, shrinks or frees
// it only through ResizeBlock, which keeps the context's copy of handle,
// pointer and size current. A block that cannot grow stays as it was and
// the call fails.

#include "midi/playback/controller_point.h"
#include "midi/playback/ct_curve.h"
#include "platform/memory_block.h"
#include "store/score_tree.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class ITempoScore;
struct StaveWalk;

// What packing the user points into the score's block came to.
enum class PackResult {
    Packed,
    NoScore,
    // More user points than the block's signed 16-bit byte count can hold;
    // the block keeps what it held.
    TooManyPoints,
    // The block could not grow; it keeps what it held.
    OutOfMemory,
};

// "The tempo curve holds %1 points drawn by hand; a score stores at most %2.
// The points were not stored: remove some and store again."
inline constexpr int kIdsTooManyTempoPoints = 49108;

// The most user points a score stores: the byte count is signed 16-bit.
inline constexpr int kMaxStoredPoints = 32767 / kControllerPointSize;

inline constexpr int kTempoDefault = 120;
inline constexpr int kTempoMinimum = 30;
inline constexpr int kTempoMaximum = 200;
// The score cursor the buffer reaches its bound stave with.
inline constexpr int kBufferCursor = 3;

class CGrCtBuffer
{
public:
    explicit CGrCtBuffer(ITempoScore* score);
    virtual ~CGrCtBuffer();
    CGrCtBuffer(const CGrCtBuffer&) = delete;
    CGrCtBuffer& operator=(const CGrCtBuffer&) = delete;

    // ---- The virtual slots ------------------------------------------------------
    // Stores the handle and size, locks a block, resets the current value.
    virtual void AttachBlock(platform::HBLOCK handle, std::uint32_t size);
    // Deletes the curve and forgets the block (without freeing it).
    virtual void Detach();
    // Builds the curve of the bound stave; 1 when built.
    virtual int Rebuild();
    virtual void OnMissingBlock() {}
    // Makes the block `bytes` long (0 frees it); false when it cannot grow,
    // the block then keeps what it held.
    virtual bool ResizeBlock(std::uint32_t bytes);
    // Whether a block of points is held or reachable, so that emptying it
    // would change something.
    virtual bool HasStoredPoints() const { return m_hBuffer != 0 || m_dwSize != 0; }
    // Whether the points held are those of the block the score holds now;
    // false when an Undo brought back another version's block unseen.
    virtual bool HoldsCurrentPoints() const { return true; }
    void UpdateCurrentValue(int x);

    // ---- The score and its block --------------------------------------------------
    // Binds to the score and loads its stored points; with `derive`, adds the
    // points of every stave's tempo marks.
    void AttachDocument(ITempoScore* score, bool derive);
    std::uint8_t* GetBlockPointer();
    void LoadBlock(bool derive);
    // Writes the user points into the block; the block keeps what it held
    // unless the result is Packed.
    PackResult PackPoints();

    // ---- The points ---------------------------------------------------------------
    void ClearPoints() { m_aPoints.clear(); }
    // Inserts in order; -1 when a point at that time was overwritten, else
    // the new index. With `adjust`, an insertion at or before the stave start
    // index moves it on.
    int InsertPoint(const ControllerPoint& point, bool adjust);
    int SetPoint(int measure, std::uint32_t dX, int value);
    // Removes the points of first <= measure < end passing the filter; the
    // index of the first point at or after `first` before removal, -1 none.
    int PurgePoints(int first, int end, bool derivedOnly, int part, bool filterBit);
    int ValueAt(int measure, std::uint32_t dX) const;
    // The next tempo point of a part in first <= measure < end for the MIDI
    // conversion; 1 when one was produced (see the .cpp).
    int NextPoint(int part, int first, int end, int& index, std::uint32_t& dX, int& value,
                  int& atStart) const;
    // Pulls every value toward the middle of the range by `fraction`
    // (0 < fraction < 1); 1 when values changed.
    int Normalize(double fraction);
    // Moves the points of measure `from` to measure `to` (see the .cpp).
    void RenumberMeasure(int from, int to);
    // Before (record) and after a renumbering of a score part's barlines.
    void RenumberMeasures(int scorePart, bool record);
    void IndexMeasures();
    const std::vector<ControllerPoint>& Points() const { return m_aPoints; }

    // ---- The bound stave -------------------------------------------------------
    void BindStave(std::uint8_t* stave, ScorePos position);
    void BindStaveOnCursor(std::uint8_t* stave, int cursor, ScorePos position);
    void UnbindStave();
    CGrCtBuffer& CopyFrom(const CGrCtBuffer& other);
    void CopyCurveTo(CGrCtCurve& curve) const;
    int MakeCurve();
    void StaveStart();
    // Derived points (create) or the curve (display) of a stave's markings
    // in first <= measure < end; null stave: the bound one, cursor -1: the
    // buffer's.
    void BuildFromStave(std::uint8_t* stave, int cursor, bool create, int first, int end);
    int PlaceMarkingPoint(int part, int measure, std::uint32_t offset, int x, int value,
                          bool create, bool filterBit, int* index);
    void AddRamp(int part, int startMeasure, std::uint32_t startOffset, const std::uint8_t* start,
                 int endMeasure, std::uint32_t endOffset, const std::uint8_t* end, int* index);
    // Takes an edited curve of the bound stave back into the points.
    void ApplyCurve(const CGrCtCurve& edited);
    void RebuildStaveRange(std::uint8_t* stave, int part, int cursor, int first, int end,
                           bool filterBit);

    // The diagnostic text of the buffer and its points.
    std::string Dump() const;

    // ---- State ------------------------------------------------------------------
    int m_bShowValue = 0;
    platform::HBLOCK m_hBuffer = 0;
    std::uint8_t* m_pBuffer = nullptr;
    std::uint32_t m_dwSize = 0;
    int m_bOwnsBlock = 0;
    std::int16_t m_nXMin = 0;
    std::int16_t m_nXMax = 0;
    std::int16_t m_nDefault = kTempoDefault;
    std::int16_t m_nMinimum = kTempoMinimum;
    std::int16_t m_nMaximum = kTempoMaximum;
    std::int16_t m_nCurrent = kTempoMinimum - 1;
    std::unique_ptr<CGrCtCurve> m_pCurve;
    ITempoScore* m_pScore = nullptr;
    ScoreContext* m_pContext = nullptr;
    ScorePos m_dwScorePos = static_cast<ScorePos>(-1);
    int m_nCursor = kBufferCursor;
    std::uint8_t* m_lpStave = nullptr;
    int m_nFirstBarLn = -1;
    int m_nLastBarLn = -1;
    int m_nStaveStart = -1;
    int m_bEnabled = 1;

protected:
    std::vector<ControllerPoint> m_aPoints;
    // (measure, index of its first point), ascending by measure.
    std::vector<std::pair<int, int>> m_MeasureIndex;
    // Barline id -> old measure << 16 | new measure, by id, each id once.
    using Renumbering = std::vector<std::pair<std::uint16_t, std::uint32_t>>;
    Renumbering m_Renumbering;
    std::map<int, std::uint32_t> m_MeasureLengths;

private:
    friend struct StaveWalk;
    void forgetBlock();
    // The renumbering entry of a barline id; the end when none.
    Renumbering::iterator renumberingOf(std::uint16_t id);
    void buildCreate(std::uint8_t* stave, int cursor, int first, int end);
    void buildDisplay();
    std::uint32_t measureLength(int measure) const;
};

class CGrCtTempoBuffer : public CGrCtBuffer
{
public:
    explicit CGrCtTempoBuffer(ITempoScore* score = nullptr);
    ~CGrCtTempoBuffer() override;
    int Rebuild() override;
    // As the base, then the context's controller block takes the new handle,
    // pointer and size.
    bool ResizeBlock(std::uint32_t bytes) override;
    // As the base, or the context holds a block of its own.
    bool HasStoredPoints() const override;
    // The score's context and its block are the ones last loaded.
    bool HoldsCurrentPoints() const override;
};

// ---- Entry functions of the store and the score-to-MIDI conversion -------------
// Each finds the buffer of the score whose version `context` is, and does
// nothing (0) when there is none or it is disabled.
int GrCtIsEnabled(ScoreContext* context);
int GrCtNextTempoPoint(ScoreContext* context, int part, int first, int end, int* index,
                       std::uint32_t* dX, int* value, int* atStart);
int GrCtRebuildStave(ScoreContext* context, std::uint8_t* stave, int part, int cursor, int first,
                     int end, int filterBit);
int GrCtRenumberMeasures(ScoreContext* context, int scorePart, int record);
int GrCtReloadUserPoints(ScoreContext* context);
// The live buffer serving `context`, null when none.
CGrCtBuffer* FindTempoBuffer(ScoreContext* context);
