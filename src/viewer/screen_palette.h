// The palette on the screen while one file is shown: its first colour table, reduced to the
// colours a 16-colour screen shows when it has more; and the colours of later tables, put into
// entries that no drawn pixel uses while there are such entries, else drawn with the nearest.
#pragma once

#include <stdint.h>

constexpr int16_t noTransparentIndex = -1;

// Loads the palette from the file's first colour table, `count` colours of 8-bit red, green,
// blue, which must stay readable until the file is shown (null for a file without a table:
// a grey ramp of `count` steps from black to white): as it is when the screen holds that many
// entries; on a 16-colour screen that holds fewer, 16 colours chosen to stand for
// them (entry 0 black when the screen shows it black). `background` is the file's background
// index.
void loadScreenPalette(int16_t count, const uint8_t* colours, int16_t background);
// The entry that shows the file's background colour.
uint8_t backgroundEntry();
// Gives back the room the maps took, once the file is shown.
void releaseScreenPalette();
// Fills `map` (256 entries) for an image drawn with the `count` colours of `table`, or with
// the first table when `table` is null. Each colour goes to an entry that shows it; failing
// that, to a free entry loaded with it before the image is drawn; failing that, to the entry
// nearest to it. The `transparent` index and those past the table map to themselves. False
// when the map changes no index.
bool mapImageColours(uint8_t* map, const uint8_t* table, int16_t count, int16_t transparent);
