/*
 * Edits a metronome mark in a modal form. The mark's record fills the two fields, and OK alone
 * writes them back into the same record. The caller reaches that record through Record() before
 * and after DoModal(), so a false return leaves its values as they were.
 */
#include "app/qt_tempo_dialog.h"

#include "store/records/mark_records.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSpinBox>
#include <QString>

#include <array>

namespace
{

// The beats the dialog offers, with their note value words.
struct Beat {
    const char* name;
    int word;
};
constexpr std::array<Beat, 4> kBeats{{
    {"eighth", 5},
    {"quarter", 4},
    {"dotted quarter", 0x104},
    {"half", 3},
}};
constexpr int kSlowest = 30;
// A mark's tempo of 0 is read as this one.
constexpr int kUnsetTempo = 120;
constexpr int kFastest = 200;

} // namespace

bool CQtTempoDialog::DoModal()
{
    auto* mark = reinterpret_cast<MetronomeRecord*>(m_Mark.GetObject());
    if (mark == nullptr)
        return false;
    QDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(QStringLiteral("Tempo"));
    auto* form = new QFormLayout(&dialog);
    auto* tempo = new QSpinBox(&dialog);
    // The range has to be set before the value, because the spin box clamps what it is given: a
    // stored tempo of 250 shows as 200.
    tempo->setRange(kSlowest, kFastest);
    tempo->setValue(mark->m_wTempo != 0 ? mark->m_wTempo : kUnsetTempo);
    auto* beat = new QComboBox(&dialog);
    // Packed like the table's words, note value in the low byte and dots in the high one: a
    // quarter with one dot is 4 | (1 << 8) = 0x104.
    const int word = mark->m_bValue | (mark->m_bDots << 8);
    for (const Beat& choice : kBeats) {
        beat->addItem(QString::fromLatin1(choice.name), choice.word);
        if (choice.word == word)
            beat->setCurrentIndex(beat->count() - 1);
    }
    form->addRow(QStringLiteral("&Tempo value"), tempo);
    form->addRow(QStringLiteral("&Base note"), beat);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const int chosen = beat->currentData().toInt();
    // The packing undone: 0x104 stores value 4 and 1 dot.
    mark->m_bValue = static_cast<std::uint8_t>(chosen & 0xFF);
    mark->m_bDots = static_cast<std::uint8_t>(chosen >> 8);
    mark->m_wTempo = static_cast<std::uint16_t>(tempo->value());
    return true;
}
