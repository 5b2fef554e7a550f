/*
 * Support code for the song's tests: it records what the views are told, sets up a context with
 * one track, and turns bytes into events and back. ReadEventsInto calls ReadOneEvent until the
 * data ends and inserts copies into a track, while WriteEvents carries the running status and time
 * from one event to the next. FirstTrackOf supplies such bytes from a file on disk.
 */
#include "midi_test_support.h"

#include "midi/sequence/system_events.h"

#include <fstream>
#include <iterator>
#include <string>

void RecordingViews::UpdateAllViews(const void* /*sender*/, int hint, const CMidiHint* object)
{
    // A hint without an object is recorded with track 127, the no-track slot, and empty lists.
    RecordedHint recorded{hint, 127, {}, {}};
    if (object != nullptr) {
        recorded.nTrack = object->nTrack;
        // Only the pointers are copied, so they may be followed only while the events themselves
        // still exist.
        recorded.aEvents = object->aEvents;
        recorded.aRanges = object->aRanges;
    }
    m_aHints.push_back(recorded);
}

void RecordingViews::NotifyMidiControls(int code, int argument)
{
    m_aControls.emplace_back(code, argument);
}

std::vector<RecordedHint> RecordingViews::Of(int hint) const
{
    std::vector<RecordedHint> hints;
    for (const RecordedHint& h : m_aHints) {
        if (h.nHint == hint)
            hints.push_back(h);
    }
    return hints;
}

void RecordingViews::Clear()
{
    m_aHints.clear();
    m_aControls.clear();
    m_aRenamed.clear();
}

MidiFixture::MidiFixture()
{
    // The views are attached before the track is inserted, so a hint sent by the insertion would
    // be recorded too.
    m_ctx.SetViews(&m_views);
    m_pTrack = m_ctx.GetSequence().InsertTrack(0);
    m_ctx.m_nSongLength = 100000;
}

MidiFixture::~MidiFixture()
{
    // Members are destroyed in reverse order, the views before the context, so the context must
    // let go of them first.
    m_ctx.SetViews(nullptr);
}

std::vector<CMidiEvent*> MidiFixture::Events() const
{
    std::vector<CMidiEvent*> events;
    const CEventList& list = m_pTrack->GetEvents();
    std::uint16_t h = list.GetHead();
    // Step returns the item at the handle and moves the handle on, and null ends the walk. The
    // track still owns the events.
    while (auto* event = static_cast<CMidiEvent*>(list.Step(h, true)))
        events.push_back(event);
    return events;
}

std::vector<std::int32_t> MidiFixture::Times() const
{
    std::vector<std::int32_t> times;
    for (const CMidiEvent* event : Events())
        times.push_back(event->GetAbsoluteTime());
    return times;
}

std::unique_ptr<CMidiEvent> ReadOneEvent(CMidiFile& file)
{
    // The order is that of the data. With running status the byte read as status is pushed back,
    // and ReadBody takes it as its first data byte.
    const std::uint32_t delta = ReadVarLen(file);
    const std::uint8_t status = ReadStatusByte(file);
    std::unique_ptr<CMidiEvent> event(NewEventForStatus(status));
    // A status without an event class gives null and is tested before the body is read. Read
    // errors pass through to the caller, and the unique_ptr then frees the event.
    if (event == nullptr || !event->ReadBody(file, status, delta))
        return nullptr;
    return event;
}

void ReadEventsInto(CMidiContext& ctx, CMidiTrack& track, const std::vector<std::uint8_t>& bytes)
{
    CMemoryByteStream stream(bytes);
    CMidiFile file(stream);
    file.SetReadLimit(bytes.size());
    for (;;) {
        std::unique_ptr<CMidiEvent> event;
        try {
            event = ReadOneEvent(file);
        } catch (const CMidiObject::CmmioError_NotRead&) {
            // Running out of data is the normal end. Handled like the other errors below, it would
            // repeat forever.
            return;
        } catch (const CMidiObject::CmmioError&) {
            // A damaged event is skipped and reading goes on from the current position. A byte
            // left waiting by a bad status becomes the next delta time.
            continue;
        }
        if (event == nullptr)
            continue;
        // The track gets a copy, and the event read is freed at the end of each pass. Zero means
        // nothing was inserted, and then even an end-of-track event does not stop the loop.
        const std::uint16_t h = event->InsertCopy(ctx, track, false, CEventList::kNoHandle);
        if (h != 0 && event->IsEndOfTrack())
            return;
    }
}

std::vector<std::uint8_t> WriteEvents(CMidiContext& ctx,
                                      const std::vector<const CMidiEvent*>& events, int verse)
{
    CMemoryByteStream stream;
    CMidiFile file(stream);
    // Zero is not a status byte, so the first event writes its own status.
    std::uint8_t lastStatus = 0;
    std::int32_t lastTime = 0;
    for (const CMidiEvent* event : events)
        event->WriteBody(ctx, file, lastStatus, lastTime, 0, verse);
    return stream.Bytes();
}

std::vector<std::uint8_t> FirstTrackOf(const char* fixture)
{
    const std::string path = std::string(ORVANTA_FIXTURES_DIR "/midi") + "/" + fixture;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
    // The header chunk is 14 bytes; the first track chunk follows it.
    for (std::size_t at = 0; at + 8 <= file.size();) {
        // The length is big-endian. Widening each byte first keeps the shift by 24 out of the sign
        // bit of an int.
        const std::uint32_t size = std::uint32_t{file[at + 4]} << 24 |
                                   std::uint32_t{file[at + 5]} << 16 |
                                   std::uint32_t{file[at + 6]} << 8 | file[at + 7];
        if (file[at] == 'M' && file[at + 1] == 'T' && file[at + 2] == 'r' && file[at + 3] == 'k') {
            // A chunk that claims more than the file holds is cut at the file's end.
            const std::size_t end = std::min<std::size_t>(file.size(), at + 8 + size);
            return std::vector<std::uint8_t>(file.begin() + static_cast<long>(at + 8),
                                             file.begin() + static_cast<long>(end));
        }
        // Other chunks are stepped over by their eight header bytes and their length: a file
        // header of length 6 leads to offset 14.
        at += 8 + size;
    }
    return {};
}
