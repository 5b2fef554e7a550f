#pragma once
// CDocTemplate: one kind of document (score, MIDI, image): the texts that
// describe it, how its documents and views are made, and the documents of
// that kind that are open. The template owns its documents; their frames
// live in the main frame's document area.

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CChildFrame;
class CDocument;
class CView;

// Where the template puts the frames of its views (the main frame).
class IChildFrameHost
{
public:
    virtual ~IChildFrameHost() = default;
    // Adds a frame around `view`, shows it and makes it active.
    virtual CChildFrame* AddChildFrame(CView* view) = 0;
    // Takes a frame out of the document area; it is deleted later.
    virtual void RemoveChildFrame(CChildFrame* frame) = 0;
    // A document of the template closed.
    virtual void OnDocumentClosed() = 0;
};

class CDocTemplate
{
public:
    using DocumentFactory = std::function<std::unique_ptr<CDocument>(CDocTemplate&)>;
    // The view is a widget that its frame will own.
    using ViewFactory = std::function<CView*(CDocument&)>;

    // `kind` is the template's bit (doc_kinds.h), `stringId` its text
    // ("\nVOV\nVOV\nVOV Files (*.vov)\n.vov\nvovfile\nVOV Notation Score").
    // A template without factories (or whose factory makes no document)
    // cannot make documents yet: opening one
    // shows `unavailableTextId` with the file's name.
    CDocTemplate(int kind, int stringId, DocumentFactory documents, ViewFactory views,
                 int unavailableTextId);
    ~CDocTemplate();
    CDocTemplate(const CDocTemplate&) = delete;
    CDocTemplate& operator=(const CDocTemplate&) = delete;

    int GetKind() const { return m_nKind; }
    // Part `index` of the template's text (0 window title, 1 document name,
    // 2 new-file name, 3 filter name, 4 extension, 5 file-type name, 6 its
    // description); empty when there is none.
    std::string GetDocString(int index) const;
    bool IsAvailable() const { return static_cast<bool>(m_fnDocuments); }

    void SetFrameHost(IChildFrameHost* host) { m_pHost = host; }

    // A new document (`path` empty) or the document of a file, with a view
    // in a frame when `visible`. Null when the document refused or the file
    // could not be read; a template that cannot make documents says so.
    CDocument* OpenDocumentFile(const std::string& path, bool visible);

    // Asks every modified document to save; false as soon as one is
    // cancelled.
    bool SaveAllModified();
    // Closes every document without asking.
    void CloseAllDocuments();
    // Closes one document and its frames without asking.
    void CloseDocument(CDocument& document);

    const std::vector<std::unique_ptr<CDocument>>& GetDocuments() const { return m_aDocuments; }
    bool Holds(const CDocument* document) const;

private:
    int m_nKind;
    int m_nStringId;
    DocumentFactory m_fnDocuments;
    ViewFactory m_fnViews;
    int m_nUnavailableTextId;
    IChildFrameHost* m_pHost = nullptr;
    int m_nUntitledCount = 0;
    std::vector<std::unique_ptr<CDocument>> m_aDocuments;
};
