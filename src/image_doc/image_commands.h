#pragma once
// Command ids of the image editor's menus and bars.
enum ImageCommandId : int {
    kCmdEscape = 2,
    kCmdDeletePage = 36,
    kCmdToolFirst = 96, // 96 no tool .. 101 Zoom: the tool is id - 96
    kCmdToolLast = 101,
    kCmdRotateAny = 141,
    kCmdRotateLeft = 142,
    kCmdRotateRight = 143,
    kCmdZoomFirst = 270, // 270..281: the zoom steps
    kCmdZoomLast = 281,
    kCmdInvert = 32771,
    kCmdSelectTransparent = 32797,
    kCmdPenBlack = 32798,
    kCmdSelectOpaque = 32801,
    kCmdPenWhite = 32802,
    kCmdCrop = 32805,
    kCmdPreviousPage = 32807,
    kCmdNextPage = 32808,
    kCmdImageInfo = 32815,
    kCmdPenSwitch = 33173,
    kCmdSaveAsPdf = 34106,
    kCmdConvertToBinary = 34107,
    kCmdEditDelete = 57632,
    kCmdEditCopy = 57634,
    kCmdEditCut = 57635,
    kCmdEditPaste = 57637,
    kCmdUndo = 57643,
    kCmdRedo = 57644,
    kCmdFileSave = 57603,
    kCmdFileSaveAs = 57604,
    kCmdPrint = 57607,
};
