// The program: the application object over the process's services.

#include "app/app.h"
#include "app/new_score_modes.h"
#include "app/posted_command.h"
#include "app/qt_begin_recognition.h"
#include "app/recognition_questions.h"
#include "app/recognize_document.h"
#include "app/process_services.h"
#include "app/progress_dialog.h"
#include "app/scanner_ui.h"
#include "app/widget_message_box.h"
#include "editing/editor_state.h"
#include "midi/conversion/app_midi_link_frames.h"
#include "midi/conversion/app_score_midi_link.h"
#include "midi/conversion/midi_link_playback.h"
#include "midi/conversion/score_midi_link.h"
#include "palettes/qt_palette_bars.h"
#include "palettes/tool_cursor_library.h"
#include "palettes/tool_parameter_dialogs.h"
#include "platform/sane_scan_source.h"

#include <string>
#include <vector>

int main(int argc, char** argv)
{
    CApp app(argc, argv);
    CWidgetMessageBox messageBox;
    CProgressWindow progressWindow;
    // The MIDI side: the timer library with its sound, MIDI documents and
    // the timer library's messages.
    CMidiLinkPlayback playback;
    // Every score mirrored by a hidden MIDI document.
    CAppMidiLinkFrames midiLinkFrames;
    CAppScoreMidiLink scoreMidiLink(midiLinkFrames);
    CScoreMidiLink midiLink;
    // Scanning: SANE's scanners and the program's scanning dialogs.
    platform::CSaneScanSource scanSource;
    CScannerUi scanner;
    // New score documents: the New Document dialog's score built whole.
    CNewScoreModes newScoreModes;
    CQtBeginRecognition beginRecognition;
    newScoreModes.SetRecognition(&beginRecognition, RecognizeDocumentPages);
    newScoreModes.SetDroppedVoicesQuestion(AskReRecognize);
    newScoreModes.SetCommandPoster(PostMainFrameCommand);
    // The editor state's palettes, tool cursors and tool dialogs.
    CToolCursorLibrary toolCursors;
    CToolParameterDialogs toolDialogs;
    CQtPaletteBars palettes(TheEditorState(), toolCursors, toolDialogs);
    ProcessServices services;
    services.pScanSource = &scanSource;
    services.seams.pScanner = &scanner;
    services.seams.pMidiStartup = &playback;
    services.seams.pMidiDocument = &playback;
    services.seams.pScoreMidiLink = &scoreMidiLink;
    services.seams.pNewScoreModes = &newScoreModes;
    services.seams.pCursors = &toolCursors;
    services.seams.pPalettes = &palettes;
    services.pMidiLink = &midiLink;
    services.pMidiLinkFrames = &midiLinkFrames;
    services.pMessageBox = &messageBox;
    services.pProgressWindow = &progressWindow;
    services.bTemporaryFiles = true;
    InstallProcessServices(services);

    // What Qt left of the command line are the files to open, byte for byte.
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i)
        files.emplace_back(argv[i]);
    app.SetCommandLineFiles(std::move(files));

    const int status = app.InitInstance() ? CApp::exec() : 0;
    app.ExitInstance();
    RemoveProcessServices();
    return status;
}
