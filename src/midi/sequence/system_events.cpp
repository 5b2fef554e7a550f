/*
 * Reads and writes the bodies of MIDI system events and picks the class for a status byte.
 * NewEventForStatus makes the empty event; its ReadBody then checks the status, lets CMidiEvent
 * take the status and delta, and reads the data bytes that belong to it. WriteBody goes the same
 * way back, CMidiEvent's part first and the data after it, so both sides must keep one byte order.
 * File errors arrive as CmmioError and leave as a false result.
 */
#include "midi/sequence/system_events.h"

#include "midi/sequence/meta_event.h"
#include "midi/sequence/midi_file_io.h"
#include "midi/sequence/note_event.h"

bool CSysExEvent::ReadBody(CMidiFile& file, std::uint32_t statusWord, std::uint32_t delta)
{
    const std::uint8_t status = static_cast<std::uint8_t>(statusWord);
    // The status is tested first, so a foreign status is refused before CMidiEvent::ReadBody or
    // the file is touched.
    if ((status != 0xF0 && status != 0xF7) || !CMidiEvent::ReadBody(file, statusWord, delta))
        return false;
    try {
        // The count is read as the argument, hence before the data it measures.
        return ReadData(file, ReadVarLen(file));
    } catch (const CmmioError&) {
        return false;
    }
}

bool CSysExEvent::WriteBody(CMidiContext& ctx, CMidiFile& file, std::uint8_t& lastStatus,
                            std::int32_t& lastTime, std::int32_t shift, int verse) const
{
    if (!CMidiEvent::WriteBody(ctx, file, lastStatus, lastTime, shift, verse))
        return false;
    try {
        // The count is written even when it is 0, because ReadBody expects one after the status;
        // the data block is asked for only when there is something in it.
        WriteVarLen(file, m_Data.Length());
        if (m_Data.Length() != 0)
            WriteMidiBytes(file, m_Data.Block(), m_Data.Length());
    } catch (const CmmioError&) {
        return false;
    }
    return true;
}

bool CTimeCodeEvent::ReadBody(CMidiFile& file, std::uint32_t statusWord, std::uint32_t delta)
{
    if ((statusWord & 0xFF) != 0xF1 || !CMidiEvent::ReadBody(file, statusWord, delta))
        return false;
    try {
        const std::uint8_t data = ReadDataByte(file);
        // The two halves of the byte are kept apart: 0x35 gives type 3 and value 5.
        m_bType = data >> 4;
        m_bValue = data & 0x0F;
    } catch (const CmmioError&) {
        return false;
    }
    return true;
}

bool CTimeCodeEvent::WriteBody(CMidiContext& ctx, CMidiFile& file, std::uint8_t& lastStatus,
                               std::int32_t& lastTime, std::int32_t shift, int verse) const
{
    if (!CMidiEvent::WriteBody(ctx, file, lastStatus, lastTime, shift, verse))
        return false;
    try {
        // Three bits of type keep the byte below 0x80, as a MIDI data byte must be; type 3 and
        // value 5 make 0x35 again.
        WriteMidiByte(file, static_cast<std::uint8_t>((m_bType & 0x07) << 4 | (m_bValue & 0x0F)));
    } catch (const CmmioError&) {
        return false;
    }
    return true;
}

bool CSongPositionEvent::ReadBody(CMidiFile& file, std::uint32_t statusWord, std::uint32_t delta)
{
    if ((statusWord & 0xFF) != 0xF2 || !CMidiEvent::ReadBody(file, statusWord, delta))
        return false;
    try {
        // The low seven bits come first in the message, so these two reads may not be swapped.
        // Bytes 0x10, 0x02 stand for 2 * 128 + 16 = 272.
        m_bLsb = ReadDataByte(file);
        m_bMsb = ReadDataByte(file);
    } catch (const CmmioError&) {
        return false;
    }
    return true;
}

bool CSongPositionEvent::WriteBody(CMidiContext& ctx, CMidiFile& file, std::uint8_t& lastStatus,
                                   std::int32_t& lastTime, std::int32_t shift, int verse) const
{
    if (!CMidiEvent::WriteBody(ctx, file, lastStatus, lastTime, shift, verse))
        return false;
    try {
        // The masks keep both bytes below 0x80, so that a reader cannot take either for a status.
        WriteMidiByte(file, m_bLsb & 0x7F);
        WriteMidiByte(file, m_bMsb & 0x7F);
    } catch (const CmmioError&) {
        return false;
    }
    return true;
}

bool CSongSelectEvent::ReadBody(CMidiFile& file, std::uint32_t statusWord, std::uint32_t delta)
{
    if ((statusWord & 0xFF) != 0xF3 || !CMidiEvent::ReadBody(file, statusWord, delta))
        return false;
    try {
        m_bSong = ReadDataByte(file);
    } catch (const CmmioError&) {
        return false;
    }
    return true;
}

bool CSongSelectEvent::WriteBody(CMidiContext& ctx, CMidiFile& file, std::uint8_t& lastStatus,
                                 std::int32_t& lastTime, std::int32_t shift, int verse) const
{
    if (!CMidiEvent::WriteBody(ctx, file, lastStatus, lastTime, shift, verse))
        return false;
    try {
        // Cut to seven bits like the other data bytes: 200 would be written as 72.
        WriteMidiByte(file, m_bSong & 0x7F);
    } catch (const CmmioError&) {
        return false;
    }
    return true;
}

bool CSimpleEvent::ReadBody(CMidiFile& file, std::uint32_t statusWord, std::uint32_t delta)
{
    const std::uint8_t status = static_cast<std::uint8_t>(statusWord);
    // 0xF7 carries a length and data (the escape form of system exclusive):
    // read without them, every later event would be misread.
    if (status < 0xF6 || status == 0xF7 || status == 0xFF)
        return false;
    // Nothing follows the status, so the base call is the whole read. CMidiEvent is named
    // outright, past the CChannelEvent base, and WriteBody does the same.
    return CMidiEvent::ReadBody(file, statusWord, delta);
}

bool CSimpleEvent::WriteBody(CMidiContext& ctx, CMidiFile& file, std::uint8_t& lastStatus,
                             std::int32_t& lastTime, std::int32_t shift, int verse) const
{
    return CMidiEvent::WriteBody(ctx, file, lastStatus, lastTime, shift, verse);
}

CMidiEventPtr NewEventForStatus(std::uint8_t status)
{
    // Channel statuses carry the channel in the low nibble, so they are matched without it: 0x93
    // is found as 0x90. System statuses use that nibble for the kind of message and need the full
    // byte below.
    switch (status & 0xF0) {
    case 0x80:
    case 0x90:
        return MakeMidiObject<CNoteEvent>();
    case 0xA0:
        return MakeMidiObject<CPolyPressureEvent>();
    case 0xB0:
        return MakeMidiObject<CControlEvent>();
    case 0xC0:
        return MakeMidiObject<CProgramEvent>();
    case 0xD0:
        return MakeMidiObject<CChannelPressureEvent>();
    case 0xE0:
        return MakeMidiObject<CPitchBendEvent>();
    default:
        break;
    }
    switch (status) {
    case 0xF0:
    case 0xF7:
        // The status is passed on because this class serves both forms.
        return MakeMidiObject<CSysExEvent>(status);
    case 0xF1:
        return MakeMidiObject<CTimeCodeEvent>();
    case 0xF2:
        return MakeMidiObject<CSongPositionEvent>();
    case 0xF3:
        return MakeMidiObject<CSongSelectEvent>();
    case 0xFF:
        return MakeMidiObject<CMetaEvent>();
    default:
        // Also reached by 0xF4, 0xF5 and values below 0x80; their refusal comes later, from
        // CSimpleEvent::ReadBody.
        return MakeMidiObject<CSimpleEvent>();
    }
}
