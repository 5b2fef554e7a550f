// A stand-in for one run of the program, to test that settings survive a
// restart: "write" starts, changes options the way the program's commands
// do and exits; "read" starts and prints what it loaded, one "name=value" a
// line. Settings go to $XDG_CONFIG_HOME as in the program itself.

#include "app/app_flags.h"
#include "app/app_settings.h"
#include "dialogs/transpose/transpose_settings.h"
#include "platform/settings_store.h"
#include "platform/vov_document_tables.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    // As the program: a Transp block never stored takes the defaults.
    SetDefaultTransposeApplier(ApplyDefaultTransposeSettings);
    ResetStaleSettings(false);
    LoadSettings();
    if (std::strcmp(argv[1], "write") == 0) {
        SetAppFlag(kAppFlagShowHintsNotice | kAppFlagHintBox, false);
        g_AppBlock.m_wRunCount = 7;
        g_AppBlock.m_anRecognition[1] = -3;
        g_VovDocBlock.SetOptionWord2(g_VovDocBlock.OptionWord2() | kDocOpt2Swing);
        g_VovDocBlock.SetByte(47, 1);
        SetDynamicsVelocity(7, 90);
        SetTempoMarkBpm(3, 100);
        g_VovDocBlock.SetByte(kMarkingValueByte, 40);
        g_VovViewBlock.SetByte(1, g_VovViewBlock.Byte(1) | 0x20);
        g_VovViewBlock.SetByte(175, 0x5A);
        g_ScannerBlock.SetByte(0, 0x08);
        g_strDirSaveMIDI = "/music/midi files";
        g_strAutoSaveFile = "/music/backup %d.vov";
        // The Transpose sheet's choices as its OK leaves them.
        CTransposeSettings transpose;
        transpose.m_nType = kTransposePitch;
        transpose.m_nDirection = kDown;
        transpose.m_nHalfSteps = -5;
        transpose.m_nOctaves = 1;
        transpose.m_bEnharmonic = true;
        transpose.m_bTransposeSymbols = false;
        transpose.m_bMoveRests = true;
        transpose.m_nStrategy = kKeepLineOrSpace;
        transpose.ApplyToGlobals();
        // A run of 61.5 seconds.
        std::uint32_t uncounted = 1000;
        SaveSettings(uncounted, 62500);
        return 0;
    }
    if (std::strcmp(argv[1], "read") == 0) {
        std::printf("file=%s\n", platform::SettingsFilePath().c_str());
        std::printf("flags=%08x\n", GetAppFlags());
        std::printf("runCount=%u\n", g_AppBlock.m_wRunCount);
        std::printf("runSeconds=%u\n", g_AppBlock.m_dwRunSeconds);
        std::printf("recognition=%d\n", g_AppBlock.m_anRecognition[1]);
        std::printf("docOptions2=%08x\n", g_VovDocBlock.OptionWord2());
        std::printf("partLinking=%d\n", GetPartLinkingOption());
        std::printf("volume7=%d\n", GetDynamicsVelocity(7));
        std::printf("tempoWord3=%d\n", GetTempoMarkBpm(3));
        std::printf("markingValue=%d\n", GetDefaultMarkingValue());
        std::printf("viewByte1=%02x\n", g_VovViewBlock.Byte(1));
        std::printf("viewByte175=%02x\n", g_VovViewBlock.Byte(175));
        std::printf("scannerByte0=%02x\n", g_ScannerBlock.Byte(0));
        std::printf("scannerStart=%d\n", g_ScannerBlock.StartValue());
        std::printf("dirSaveMIDI=%s\n", g_strDirSaveMIDI.c_str());
        std::printf("autoSaveFile=%s\n", g_strAutoSaveFile.c_str());
        std::printf("iniVersion=%d\n", platform::GetSettingInt(IDS_SETTING_INIVERSION));
        CTransposeSettings transpose;
        transpose.Load(g_TranspBlock);
        std::printf("transpose=%d %d %d %d %d %d %d %d %d %d\n", transpose.m_nType,
                    transpose.m_nDirection, transpose.m_nHalfSteps, transpose.m_nOctaves,
                    transpose.m_bEnharmonic, transpose.m_bAdjustStems, transpose.m_bTransposeSymbols,
                    transpose.m_bAskNewChordSymbol, transpose.m_bMoveRests, transpose.m_nStrategy);
        return 0;
    }
    return 2;
}
