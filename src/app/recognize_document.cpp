/*
 * Runs the recognition driver over a document's pages with the settings held in the program's
 * settings block. RecognizeDocumentPages positions score cursor 0, wraps the document in a page
 * host and passes the driver's result on unchanged.
 */
#include "app/recognize_document.h"

#include "images/recognition_options.h"
#include "platform/vov_document_block.h"
#include "platform/vov_document_tables.h"
#include "recognition/driver/document_page_host.h"
#include "recognition/driver/recognize_files.h"
#include "store/score_cursor.h"
#include "vovdoc/emf_doc.h"
#include "recognition/pages/page/recognition_job.h"
#include "vovdoc/score_object.h"

RecognitionSettings ProgramRecognitionSettings()
{
    RecognitionSettings settings;
    // When the block's bytes do not decode, the flags, strings and voices keep the defaults of
    // RecognitionSettings; the settings below are read either way.
    if (const auto options = DecodeRecognitionOptions(g_VovDocBlock.m_abBytes)) {
        settings.m_wFlags = options->m_wFlags;
        settings.m_nFretboardStrings = options->m_bFretboardStrings;
        settings.m_nVoices = options->m_bVoiceMode;
    }
    settings.m_bHeavyBeams = g_VovDocBlock.HeavyBeams();
    settings.m_nArpeggioSpread = static_cast<std::uint8_t>(g_VovDocBlock.ArpeggioSpread());
    for (int kind = 0; kind < kDynamicsKinds; ++kind)
        settings.m_abDynamicsVelocity[static_cast<std::size_t>(kind)] =
            static_cast<std::uint8_t>(GetDynamicsVelocity(kind));
    return settings;
}

int RecognizeDocumentPages(CEMFDoc& doc)
{
    if (doc.GetScore() == nullptr)
        return -1;
    // The driver inserts the recognised part after the one at cursor 0.
    ScoreContext* context = doc.GetScore()->GetContext();
    // The cursor decides where the new part goes, so it must be placed before the driver runs.
    ResetCursor(context, 0);
    SelectScorePart(context, 0, 0);
    CDocumentPageHost host(doc);
    return RecognizeFiles(doc.GetHeader(), host, ProgramRecognitionSettings());
}
