#include "menu/Designs.h"

// Placeholder until the menu and its designs exist: there are no pictures
// to load or scale.
int LoadDesignLibrary() { return 0; }
void ScaleAllPictures(int) {}
