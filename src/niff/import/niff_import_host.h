#pragma once
// What the NIFF import asks of the program around it: while one of its
// messages is up, the program's "importing NIFF" mode is lifted (so the
// message box is an ordinary one), and put back after.

class INiffImportHost
{
public:
    virtual ~INiffImportHost() = default;
    virtual void SetImportMode(bool importing) = 0;
};
