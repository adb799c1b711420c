// The design library with the button pictures of the menu.
#pragma once

// -1 when the library or a picture of the chosen design is missing.
int LoadDesignLibrary();
void ScaleAllPictures(int zoom);
