/*
 * Carries MIDI channel messages between file, playback and track. The kind of message sits in the
 * high four bits of m_bStatus and the channel apart in m_bChannel; they are joined only when a
 * message or file byte is built, where the track's channel map can replace the stored channel.
 * DataBytes decides whether m_bData2 takes part. Note-ons are also counted per channel in their
 * track, so inserting, removing and changing channel must keep those counts in step. The
 * subclasses differ in filter bit, parameter columns and what counts as the same kind.
 */
#include "midi/sequence/channel_events.h"

#include "midi/sequence/midi_context.h"
#include "midi/sequence/midi_file_io.h"
#include "midi/sequence/midi_track.h"

#include <algorithm>

namespace
{

bool filterBit(std::uint32_t mask, int bit)
{
    // The bit must lie in 0..31, as a wider shift of a 32-bit value is undefined.
    return (mask >> bit) & 1;
}

} // namespace

std::uint16_t CChannelEvent::GetChannelMapEntry(CMidiContext& ctx) const
{
    const CMidiTrack* track = GetTrack(ctx);
    // Without a track the bare channel serves as the entry, which reads as port 0.
    return track != nullptr ? track->GetChannelMapEntry(m_bChannel) : m_bChannel;
}

std::uint32_t CChannelEvent::GetPlayMessage(CMidiContext& ctx, int /*direction*/) const
{
    const std::uint16_t entry = GetChannelMapEntry(ctx);
    // The entry holds the channel in its low four bits and the port above them. Entry 0x23 with
    // status 0x90 and data 0x3C, 0x64 gives port 2, channel 3 and the message 0x02643C93.
    const std::uint32_t port = (entry >> 4) & 0x7F;
    const std::uint32_t channel = entry & 0x0F;
    std::uint32_t message = port << 24 | std::uint32_t{m_bData1} << 8 | m_bStatus | channel;
    if (DataBytes() == 2)
        message |= std::uint32_t{m_bData2} << 16;
    return message;
}

bool CChannelEvent::SetFromMessage(std::uint32_t message)
{
    if (DataBytes() == 2)
        m_bData2 = static_cast<std::uint8_t>(message >> 16);
    m_bData1 = static_cast<std::uint8_t>(message >> 8);
    m_bChannel = static_cast<std::uint8_t>(message & 0x0F);
    // The data and channel have been taken over even when this is false; m_bStatus is left alone,
    // so an event does not change its kind here.
    return m_bStatus == (message & 0xF0);
}

bool CChannelEvent::ReadBody(CMidiFile& file, std::uint32_t statusWord, std::uint32_t delta)
{
    // A status of another kind is refused before the body is read.
    return AcceptsStatus(static_cast<std::uint8_t>(statusWord)) &&
           ReadAcceptedBody(file, statusWord, delta);
}

bool CChannelEvent::ReadAcceptedBody(CMidiFile& file, std::uint32_t statusWord,
                                     std::uint32_t delta)
{
    const std::uint8_t status = static_cast<std::uint8_t>(statusWord);
    if (!CMidiEvent::ReadBody(file, statusWord, delta))
        return false;
    // Splits the status byte: 0x93 becomes channel 3 and status 0x90.
    m_bChannel = status & 0x0F;
    m_bStatus = status & 0xF0;
    try {
        m_bData1 = ReadDataByte(file);
        if (DataBytes() == 2)
            m_bData2 = ReadDataByte(file);
    } catch (const CmmioError&) {
        // A failed read becomes a plain false; fields set before it keep their new values.
        return false;
    }
    return true;
}

void CChannelEvent::WriteData(CMidiContext& /*ctx*/, CMidiFile& file) const
{
    // A byte with bit 7 set would read back as a status and shift the rest
    // of the track.
    WriteMidiByte(file, std::min<std::uint8_t>(m_bData1, 0x7F));
    if (DataBytes() == 2)
        WriteMidiByte(file, std::min<std::uint8_t>(m_bData2, 0x7F));
}

bool CChannelEvent::WriteBody(CMidiContext& ctx, CMidiFile& file, std::uint8_t& lastStatus,
                              std::int32_t& lastTime, std::int32_t shift, int /*verse*/) const
{
    // An event outside a track has no map to go through. Of a map entry only the channel is
    // written, since a status byte has no room for the port.
    const int channel = m_nTrackSlot == kNoTrack ? m_bChannel : GetChannelMapEntry(ctx) & 0x0F;
    const std::uint8_t status = static_cast<std::uint8_t>(m_bStatus | channel);
    try {
        WriteDeltaTime(file, lastTime, shift);
        // Running status: a status equal to the previous one is left out. The caller must carry
        // lastStatus from event to event, or the reader would apply the wrong status.
        if (status != lastStatus)
            WriteMidiByte(file, status);
        lastStatus = status;
        WriteData(ctx, file);
        return true;
    } catch (const CmmioError&) {
        return false;
    }
}

std::uint16_t CChannelEvent::InsertCopy(CMidiContext& ctx, CMidiTrack& track, bool after,
                                        std::uint16_t handle) const
{
    const std::uint16_t h = CMidiEvent::InsertCopy(ctx, track, after, handle);
    // Counted only once the copy is in, so a refused insertion leaves the
    // channel counts as they were.
    if (h != 0 && IsNoteOn())
        track.CountChannelUse(ctx, m_bChannel, false);
    return h;
}

void CChannelEvent::OnInserted(CMidiContext& ctx, CMidiTrack& track)
{
    if (IsNoteOn())
        track.CountChannelUse(ctx, m_bChannel, false);
}

void CChannelEvent::OnRemoved(CMidiContext& ctx, CMidiTrack& track)
{
    // Mirrors OnInserted, so each counted note-on is taken off the same channel again.
    if (IsNoteOn())
        track.UncountChannelUse(ctx, m_bChannel, false);
}

void CChannelEvent::SetChannel(CMidiContext& ctx, int channel)
{
    // Keeps the low four bits, so 16 wraps to 0.
    channel &= 0x0F;
    CMidiTrack* track = GetTrack(ctx);
    // Only a note-on linked into its track has been counted, so only then do the counts move. This
    // has to happen while m_bChannel still holds the old channel.
    if (track != nullptr && IsLinkedIn(*track) && IsNoteOn() && channel != m_bChannel) {
        track->UncountChannelUse(ctx, m_bChannel, true);
        track->CountChannelUse(ctx, channel, true);
    }
    m_bChannel = static_cast<std::uint8_t>(channel);
}

std::int32_t CChannelEvent::GetParam(CMidiContext& ctx, int column) const
{
    if (column == kParamChannel)
        return m_bChannel;
    return CMidiEvent::GetParam(ctx, column);
}

bool CPolyPressureEvent::MatchesFilter(std::uint32_t mask) const
{
    return filterBit(mask, kFilterPolyPressure);
}

std::int32_t CPolyPressureEvent::GetParam(CMidiContext& ctx, int column) const
{
    if (column == kParamData1)
        return m_bData1;
    if (column == kParamData2)
        return m_bData2;
    return CChannelEvent::GetParam(ctx, column);
}

bool CControlEvent::MatchesFilter(std::uint32_t mask) const
{
    return filterBit(mask, kFilterControl);
}

bool CControlEvent::IsSameKind(const CMidiEvent& other) const
{
    const auto* control = AsControlEvent(const_cast<CMidiEvent*>(&other));
    // The same controller on the same channel is the same kind, whatever its value; the cast gives
    // null for other events.
    return control != nullptr && control->m_bData1 == m_bData1 && control->m_bChannel == m_bChannel;
}

std::int32_t CControlEvent::GetParam(CMidiContext& ctx, int column) const
{
    if (column == kParamData2)
        return m_bData2;
    return CChannelEvent::GetParam(ctx, column);
}

bool CProgramEvent::MatchesFilter(std::uint32_t mask) const
{
    return filterBit(mask, kFilterProgram);
}

bool CProgramEvent::IsSameKind(const CMidiEvent& other) const
{
    // The other event is recognised by its answer to a mask with only the program bit set, so no
    // cast is needed.
    return other.MatchesFilter(1u << kFilterProgram) && other.GetChannel() == m_bChannel;
}

std::int32_t CProgramEvent::GetParam(CMidiContext& ctx, int column) const
{
    if (column == kParamData2)
        return m_bData1;
    return CChannelEvent::GetParam(ctx, column);
}

bool CChannelPressureEvent::MatchesFilter(std::uint32_t mask) const
{
    return filterBit(mask, kFilterChannelPressure);
}

std::int32_t CChannelPressureEvent::GetParam(CMidiContext& ctx, int column) const
{
    if (column == kParamData2)
        return m_bData1;
    return CChannelEvent::GetParam(ctx, column);
}

bool CPitchBendEvent::MatchesFilter(std::uint32_t mask) const
{
    return filterBit(mask, kFilterPitchBend);
}

std::int32_t CPitchBendEvent::GetParam(CMidiContext& ctx, int column) const
{
    // Joins two 7-bit halves, low one first: data bytes 0 and 64 give 8192, the middle of the
    // range 0..16383.
    if (column == kParamData2)
        return m_bData1 + 128 * m_bData2;
    return CChannelEvent::GetParam(ctx, column);
}
