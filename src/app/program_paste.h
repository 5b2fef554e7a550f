#pragma once
// The paste of score content as the program makes it: what the staff paste
// asks of the layers above the editing operations (notes spelled again under
// another clef, voices and slurs laid out) and the paste that Edit > Paste
// arms for the next click in a score view.

// Installs both for the program; RemoveProgramPaste takes them back.
void InstallProgramPaste();
void RemoveProgramPaste();
