/*
 * Labels chord diagrams from a library held in the object, so Load has to fill it before Name can
 * change a record.
 */
#include "chord_naming_pass.h"

#include "dialogs/chord_library_file.h"
#include "dialogs/chord_symbol.h"
#include "store/records/record_view.h"

namespace
{

// The kind byte of a key signature: bit 0 flats, bit 4 sharps.
constexpr std::uint8_t kKeyFlats = 0x01;
constexpr std::uint8_t kKeySharps = 0x10;

} // namespace

bool CChordNamingPass::Load()
{
    m_Library.ClearChords();
    return LoadDefaultChords(m_Library) > 0;
}

void CChordNamingPass::Name(std::uint8_t* record, std::uint8_t keyKind) const
{
    if (record == nullptr || m_Library.Count() == 0)
        return;
    // The result is not needed: without a matching shape the record's chord stays as it was.
    AssignFromLibrary(RecordView<ChordDiagramRecord>(record).m_Chord, m_Library.Chords(),
                      (keyKind & kKeySharps) != 0, (keyKind & kKeyFlats) != 0);
}
