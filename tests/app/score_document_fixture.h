#pragma once
// A score document of one page of systems (three unless asked; two staves
// each unless asked), its
// option block at the built-in values, without the application around it:
// commands run and update along the document's own route.

#include "app/cmd_target.h"
#include "app/doc_kinds.h"
#include "app/doc_template.h"
#include "app/score_document.h"
#include "page_drawing_fixture.h"
#include "platform/vov_document_block.h"
#include "vovdoc/default_tables.h"

#include <gtest/gtest.h>

struct ScoreDocumentFixture {
    explicit ScoreDocumentFixture(int systems = 3, int staves = 2)
    {
        g_VovDocBlock = VovDocumentBlock{{kBuiltInVovDocument}};
        EXPECT_TRUE(doc.GetModel().CreateScore());
        NewScoreSettings settings = PageSettings(kSystemTypeSolo, staves, systems);
        EXPECT_EQ(doc.GetModel().GetScore()->CreateNewScore(settings), 1);
        doc.SetModifiedFlag(false);
    }
    ~ScoreDocumentFixture() { g_VovDocBlock = VovDocumentBlock{{kBuiltInVovDocument}}; }
    ScoreDocumentFixture(const ScoreDocumentFixture&) = delete;
    ScoreDocumentFixture& operator=(const ScoreDocumentFixture&) = delete;

    CCmdUI State(int id) { return UpdateCommand(id, {&doc}); }
    bool Run(int id) { return RouteCommand(id, {&doc}); }
    ScoreContext* Context() { return doc.GetModel().GetScore()->GetContext(); }

    CDocTemplate docTemplate{kDocKindScore, 0, {}, {}, 0};
    std::uint32_t modes = 0;
    CScoreDocument doc{docTemplate, ScoreDocumentContext{&modes, nullptr, nullptr, nullptr}};
};
