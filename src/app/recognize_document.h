#pragma once
// The recognition run the program gives a new score document: the
// document's page list recognised into its score by the recognition driver.

class CEMFDoc;
struct RecognitionSettings;

// The recognition settings of the program's settings block.
RecognitionSettings ProgramRecognitionSettings();

// The number of pages recognised into a new score part, placed after the
// score's first part when it has one; negative when none was or the user
// cancelled.
int RecognizeDocumentPages(CEMFDoc& doc);
