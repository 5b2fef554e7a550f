#pragma once
// Why a file operation of the image library failed, kept until the entry
// point that the user's action called shows it as one message box.

#include <initializer_list>
#include <string>
#include <vector>

struct ImageFailure {
    int m_nTextId = 0; // 0: nothing to show
    std::vector<std::string> m_args;
    // What exactly went wrong, shown below the text and logged; may be empty.
    std::string m_strDetail;
};

ImageFailure MakeImageFailure(int textId, std::initializer_list<std::string> args,
                              std::string detail = {});

// Shows the failure in an error box captioned "ERROR"; nothing for none.
void ShowImageFailure(const ImageFailure& failure);
