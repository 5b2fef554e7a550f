#include "midi/conversion/midi_measure_fit.h"

#include "midi/conversion/midi_measure_content.h"
#include "midi/conversion/mirror_tracks.h"
#include "midi/playback/mid_doc.h"
#include "midi/sequence/midi_sequence.h"
#include "midi/sequence/midi_track.h"

#include <algorithm>
#include <vector>

namespace
{

bool sameSystem(const CVoiceEvent& a, const CVoiceEvent& b)
{
    return a.GetKeyPage() == b.GetKeyPage() && a.GetKeySystem() == b.GetKeySystem();
}

// The score part's track and its voice tracks.
std::vector<CMidiTrack*> partTracks(CMirrorScope& mirror, int scorePart)
{
    CMidDoc& doc = mirror.Doc();
    std::vector<CMidiTrack*> tracks;
    if (CMidiTrack* part = mirror.PartTrack(scorePart))
        tracks.push_back(part);
    CMidiSequence& song = doc.GetSequence();
    for (int slot = 1; slot < song.GetTrackArraySize(); ++slot) {
        int part = 0;
        int voice = 0;
        doc.TrackToPartVoice(slot, part, voice);
        CMidiTrack* track = MirrorTrackAt(song, slot);
        if (part == scorePart && track != nullptr)
            tracks.push_back(track);
    }
    return tracks;
}

// The length stored in the nearest earlier measure event that has one.
std::int32_t lastLength(CMidDoc& doc, const CVoiceEvent& measure)
{
    for (const CVoiceEvent* before = measure.GetPrevMeasure(doc); before != nullptr;
         before = before->GetPrevMeasure(doc)) {
        if (before->GetLinkWord() > 0)
            return before->GetLinkWord();
    }
    return 0;
}

// The time of the score part's track's measure event at the packed key; -1
// when it has none.
std::int32_t GetPartTrackTickAtKey(CMirrorScope& mirror, int scorePart, std::int32_t key)
{
    const CMidiTrack* part = mirror.PartTrack(scorePart);
    if (part == nullptr)
        return -1;
    const std::uint16_t handle = part->FindVoiceEventByKey(key);
    const CVoiceEvent* at = handle != 0xFFFF ? AsMeasureEvent(part->EventAt(handle)) : nullptr;
    return at != nullptr ? at->GetAbsoluteTime() : -1;
}

} // namespace

FitResult MidiLinkFitMeasure(ScoreHeader* header, ScoreContext* context, int scorePart, int voice,
                             std::uint16_t measure, std::uint16_t next, std::uint32_t lengthWord,
                             bool keyDone)
{
    FitResult result;
    CMirrorScope mirror(header, context, false);
    if (!mirror)
        return result;
    result.nLength = 0;
    CMidDoc& doc = mirror.Doc();
    CMidiTrack* track = mirror.VoiceTrack(scorePart, voice);
    CVoiceEvent* m = mirror.Measure(scorePart, voice, measure);
    CVoiceEvent* n = next != 0 ? mirror.Measure(scorePart, voice, next)
                               : (m != nullptr ? m->GetNextMeasure(doc) : nullptr);
    if (track == nullptr || n == nullptr)
        return result;
    const bool given = next != 0;
    const bool nextSystem = !given && m != nullptr && !sameSystem(*m, *n);

    // The signature of the measure.
    std::int32_t start = m != nullptr ? m->GetAbsoluteTime() : 0;
    int numerator = 4;
    int power = 2;
    n->GetTimeSignature(&numerator, &power);
    if (nextSystem) {
        if (CMeasureVoiceEvent* partner = mirror.PartnerOf(*track, *n)) {
            const CVoiceEvent* before = partner->GetPrevMeasure(doc);
            const CVoiceEvent& source = before != nullptr ? *before : *partner;
            source.GetTimeSignature(&numerator, &power);
            n->SetTimeSignature(numerator, ClampDenominatorPower(power));
            start = source.GetAbsoluteTime();
        }
    }
    power = ClampDenominatorPower(power);
    std::int32_t beat = doc.m_wWholeNoteTicks >> power;
    const std::int32_t nominal = beat * numerator;

    // The length asked for.
    std::int32_t length = static_cast<std::int32_t>(lengthWord & kFitLengthMask);
    if ((lengthWord & kFitNominal) != 0)
        length = nominal;
    else if ((lengthWord & kFitLastLength) != 0)
        length = lastLength(doc, *n);
    n->SetLinkWord(length);
    if (length != 0) {
        result.bShorter = length < nominal;
        result.bLonger = length > nominal;
    }

    // The other tracks of the score part: the latest end and the longest
    // measure at N's place.
    const std::int32_t key = track->GetVoiceEventKey(n->GetHandle(0));
    const int count = track->CountVoiceEventsInSystem(key);
    std::int32_t latestEnd = start;
    std::int32_t longest = std::max(length, 0);
    std::vector<CVoiceEvent*> counterparts;
    // Tracks with no measure at N's page and system: their next measure
    // follows the score part's track.
    std::vector<CMidiTrack*> elsewhere;
    for (CMidiTrack* other : partTracks(mirror, scorePart)) {
        if (other == track)
            continue;
        const int held = other->CountVoiceEventsInSystem(key);
        if (held == 0)
            elsewhere.push_back(other);
        if (held != count)
            continue;
        CVoiceEvent* at = AsMeasureEvent(other->EventAt(other->FindVoiceEventByKey(key)));
        if (at == nullptr)
            continue;
        counterparts.push_back(at);
        if (nextSystem)
            continue;
        const std::int32_t own = at->GetLinkWord();
        if (const CVoiceEvent* before = at->GetPrevMeasure(doc); before != nullptr && own > 0)
            latestEnd = std::max(latestEnd, before->GetAbsoluteTime() + own);
        longest = std::max(longest, own);
    }
    if (nextSystem)
        longest = 0;
    if ((lengthWord & kFitNominal) != 0 && longest != 0)
        longest = nominal;

    // The beat grid: a beat halved while half of it still holds the content.
    while (longest > 0 && beat / 2 >= longest && power < 7) {
        beat /= 2;
        ++power;
    }
    const std::int32_t beats = longest > 0 ? (longest + beat - 1) / beat : 0;
    const std::int32_t fitted = beats * beat;
    std::int32_t end = start + fitted;
    if (latestEnd > end) {
        end = latestEnd;
        if (m != nullptr && !nextSystem)
            m->MoveTo(doc, std::max(latestEnd - fitted, 0));
    }
    GrowSongTo(doc, end);

    const std::int32_t spannedBefore =
        n->GetAbsoluteTime() - (m != nullptr ? m->GetAbsoluteTime() : 0);
    n->MoveTo(doc, end);
    for (CVoiceEvent* counterpart : counterparts)
        counterpart->MoveTo(doc, end);
    for (CMidiTrack* other : elsewhere) {
        const std::uint16_t handle = other->FindVoiceEventAtOrAfter(key);
        CVoiceEvent* later = handle != 0xFFFF ? AsMeasureEvent(other->EventAt(handle)) : nullptr;
        if (later == nullptr)
            continue;
        const std::int32_t tick =
            GetPartTrackTickAtKey(mirror, scorePart, other->GetVoiceEventKey(handle));
        if (tick >= 0)
            later->MoveTo(doc, tick);
    }

    // The signature of the fitted measure, and the next one keeps its own.
    int nNumerator = 4;
    int nPower = 2;
    n->GetTimeSignature(&nNumerator, &nPower);
    int fitNumerator = nNumerator;
    int fitPower = ClampDenominatorPower(nPower);
    if (beats != 0 && (lengthWord & kFitKeepSignature) == 0) {
        fitNumerator = beats;
        fitPower = power;
    }
    CMidiSequence& song = doc.GetSequence();
    // The song's signature at tick 0 is that of the measure there that takes
    // time, or of the first one: measures of empty staves, which take none,
    // all stand at tick 0, and each would replace it, passing every event
    // there to find it.
    if (m != nullptr && scorePart == 0 && m->GetAbsoluteTime() == 0 &&
        (fitted != 0 || m->GetPrevMeasure(doc) == nullptr))
        song.InsertTimeSigAt(doc, fitNumerator, fitPower, 0, kThirtySecondsPerQuarter, 0);
    if (m != nullptr && !nextSystem) {
        int mNumerator = 4;
        int mPower = 2;
        m->GetTimeSignature(&mNumerator, &mPower);
        CMidiTrack* part = mirror.PartTrack(scorePart);
        CMeasureVoiceEvent* mPartner = mirror.PartnerOf(*track, *m);
        CMeasureVoiceEvent* nPartner = mirror.PartnerOf(*track, *n);
        if (mNumerator != fitNumerator || mPower != fitPower) {
            m->SetTimeSignature(fitNumerator, fitPower);
            if (scorePart == 0 && part != nullptr && mPartner != nullptr)
                InsertTimeSignatureAt(doc, *part, *mPartner, fitNumerator, fitPower);
        }
        if ((nNumerator != fitNumerator || nPower != fitPower) && scorePart == 0 &&
            part != nullptr && nPartner != nullptr)
            InsertTimeSignatureAt(doc, *part, *nPartner, nNumerator, nPower);
    }

    // A key that changes with the fitted measure's successor is written at
    // the measure itself, so that it sounds from there; the first measure
    // of the score gives the song and the voice track their key at tick 0.
    const int nextKey = static_cast<std::int8_t>(n->GetKeySignature());
    if (m != nullptr && n->GetKeySignature() != m->GetKeySignature()) {
        if (m->GetAbsoluteTime() > 0 || scorePart != 0) {
            if (!nextSystem)
                MidiLinkInsertKeySignature(header, context, scorePart, voice, m->GetHandle(0),
                                           nextKey, keyDone);
        } else {
            if (!keyDone)
                song.SetInitialKey(doc, nextKey);
            track->SetInitialKey(doc, nextKey);
        }
    }

    if (scorePart == 0) {
        song.BuildMeasureTable(doc, doc.GetMeasureTable());
        doc.Notify(nullptr, kHintSongLength, nullptr);
        if (!doc.m_bNoConsole)
            doc.NotifyControls(0, kControlSongLength);
        doc.SetModifiedFlag(true);
        if ((fitted == 0) != (spannedBefore == 0) && !doc.m_bNoConsole)
            song.BuildMeasuresFromVoiceEvents(doc, doc.GetMeasureTable());
    }
    result.nLength = fitted;
    return result;
}
