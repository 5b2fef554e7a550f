#include "recognition/driver/recognition_host.h"

int CNoPageList::ApplyPageLayout(RecognitionJob&, int, int)
{
    return kPageListEnd;
}
