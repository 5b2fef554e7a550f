#pragma once
// CImageDocument: the image template's document, the framework's side of
// the page model CImageDoc: opening a page file (a PDF through its TIFF),
// saving in a chosen format, and the commands of the image editor's menus
// (pages, undo, invert, rotate, tools, pen, selection mode, Convert To B/W,
// Image Information).
#include "app/document.h"
#include "image_doc/image_dialogs.h"
#include "image_doc/image_doc.h"

#include <optional>
#include <string>

class CImageDocument : public CDocument
{
public:
    // `dialogs` answer the editor's dialogs (the program's Qt dialogs).
    CImageDocument(CDocTemplate& docTemplate, IImageDialogs& dialogs);
    ~CImageDocument() override;

    CImageDoc& GetModel() { return m_Model; }
    const CImageDoc& GetModel() const { return m_Model; }

    bool IsModified() const override { return m_Model.IsModified(); }
    void SetModifiedFlag(bool modified) override { m_Model.SetModified(modified); }
    bool OnNewDocument() override { return true; }
    bool OnOpenDocument(const std::string& path) override;

    // Writes the pages: to `path` (asking for a name when empty or its
    // format does not fit the pages); with `replace` the path becomes the
    // document's. False when cancelled or not written.
    bool DoSave(std::string path, bool replace);
    // Convert To B/W with the Thresholding dialog's preview loop.
    void ConvertToBinary();
    void RotateAny();
    void ShowImageInfo();

protected:
    bool SaveForClose() override;

private:
    // A name the Save dialog gave, with the chosen format's extension; the
    // dialog asked about replacing only a file of the name as typed.
    struct ChosenName {
        std::string strPath;
        bool bConfirmed = false;
    };

    void registerCommands();
    bool checkFormatShowing();
    std::optional<ChosenName> askSaveFileName(const std::string& path, bool replace);

    CImageDoc m_Model;
    IImageDialogs& m_Dialogs;
    ThresholdState m_Threshold;
    // A file cut to the pages a document holds is never written over.
    bool m_bMustSaveAs = false;
};
