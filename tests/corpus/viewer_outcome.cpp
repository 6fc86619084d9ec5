// What a user sees of one file, told by the viewer itself on the adapter model: the program's
// own steps for one file, then the viewer's fields and the mode left in force.
//
//   viewer_outcome FILE   ->   picture 13 | partial 101 | invalid 03 | none 03
//
// picture: read to its end record; partial: broke off after drawing; invalid: reported as
// "Invalid file"; none: no image, the screen left as it was.
#include <stdio.h>

#include "display/display_mode.h"
#include "display/screen.h"
#include "platform/host/adapter_model.h"
#include "viewer/gif_viewer.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: viewer_outcome FILE\n");
        return 2;
    }
    if (discoverVesaModes() == 0) {
        fprintf(stderr, "viewer_outcome: no VGA or 256K colour EGA\n");
        return 2;
    }
    saveVideoMode();
    uint16_t startMode = AdapterModel::currentMode();
    GifViewer* viewer = new (noThrow) GifViewer(argv[1]);
    uint16_t mode = AdapterModel::currentMode();
    const char* outcome = "none";
    if (viewer == nullptr || viewer->opened == 0 ||
        (viewer->completed == 0 && viewer->pictureHeight == 0)) {
        outcome = "invalid";
        restoreVideoMode();
        mode = AdapterModel::currentMode();
    } else if (mode != startMode || viewer->pictureHeight != 0) {
        outcome = viewer->completed != 0 ? "picture" : "partial";
    }
    delete viewer;
    restoreVideoMode();
    printf(mode < 0x100 ? "%s %02X\n" : "%s %03X\n", outcome, mode);
    return 0;
}
