#pragma once
// The pictures of the About box and the splash window, drawn for the
// program: the title (a stave with the program's name), the small picture
// beside the version, and the splash.

#include <QPixmap>

QPixmap AboutTitlePicture();
QPixmap AboutSidePicture();
QPixmap SplashPicture();
