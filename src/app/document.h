#pragma once
// CDocument: the framework's side of a document: its title, path and
// modified state, its views, the question before it closes, and the
// commands that concern it. The data lives in the document model each kind
// wraps (the score's CEMFDoc, for instance); the document's template owns
// it and closes it.

#include "app/cmd_target.h"

#include <string>
#include <vector>

class CDocTemplate;
class CView;

class CDocument : public CCmdTarget
{
public:
    explicit CDocument(CDocTemplate& docTemplate);
    ~CDocument() override;
    CDocument(const CDocument&) = delete;
    CDocument& operator=(const CDocument&) = delete;

    CDocTemplate& GetDocTemplate() const { return m_Template; }

    const std::string& GetTitle() const { return m_strTitle; }
    void SetTitle(std::string title);
    // Empty for a document that was never saved.
    const std::string& GetPathName() const { return m_strPathName; }
    // The path, and the title becomes its file name.
    void SetPathName(const std::string& path);

    virtual bool IsModified() const = 0;
    virtual void SetModifiedFlag(bool modified) = 0;

    // A new document: false refuses it.
    virtual bool OnNewDocument() = 0;
    // The document of a file: false when it cannot be read (the reader has
    // said why).
    virtual bool OnOpenDocument(const std::string& path) = 0;
    // Before the document closes: asks "Save changes to %1?" for a modified
    // document and saves it on Yes. False when the user cancels or the save
    // fails.
    bool SaveModified();
    // Just before the document closes, while it is still one of its
    // template's documents.
    virtual void OnCloseDocument() {}

    // The views, in the order they were attached.
    const std::vector<CView*>& GetViews() const { return m_aViews; }
    // Kept by the views as they attach and go.
    void AddView(CView* view);
    void RemoveView(CView* view);
    // Repaints every view but `sender`.
    void UpdateAllViews(CView* sender);
    // Shows every view's frame with the document's title.
    void UpdateFrameTitles();

protected:
    // Saves the document for SaveModified's Yes; false when it was not saved
    // (the user cancelled a file dialog, or the writer said why).
    virtual bool SaveForClose() = 0;

private:
    CDocTemplate& m_Template;
    std::string m_strTitle;
    std::string m_strPathName;
    std::vector<CView*> m_aViews;
};
