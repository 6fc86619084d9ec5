// The run's display (display_choice.h), paced. The display follows the monitor as it
// changes: the portable program reports nothing to it, so the host looks at the model from
// the calls the program makes anyway. File reads come every few hundred bytes of a picture;
// there the display takes in the person's input, shows a change of mode or colours at once
// and the screen's contents at most as often as the display asks (about 60 times a second in
// a window), less often when showing costs much, so that decoding keeps most of the time. A
// message written to the error stream, and every key wait, show the screen at once.
//
// Leaving: closing the window, or Ctrl+C in either display, ends the run as the quit key
// after a picture would. The program knows only key codes, and a message's key wait ignores
// the quit key, so from then on every key wait, the one in progress included, answers the
// quit key at once: a message passes, the next picture's wait (or the one in progress) ends
// the viewing loop, the start-up mode is set again and the exit status is 0. Leaving while a
// file is read and drawn (the quit key then too) does not wait for the picture: the read path
// sets the start-up mode again and ends the run itself, at the next read.
#pragma once

#include <stddef.h>

#include "platform/host/monitor/display.h"

struct Machine;

// Hands the display chosen for the run in, at its start; until then there is none.
void startDisplay(const DisplayBackend* backend, const DisplayOptions& options);

// At a key wait: shows the screen now.
void displayShow(const Machine& m);
// From the calls the program makes while it draws: looks at input, and shows the screen
// when it is due (at once with `now`).
void displayNotice(const Machine& m, bool now = false);
// A key from the person: false when there is nobody to ask (no display, or it failed).
bool displayReadKey(KeyStroke& key);
// From the file reads: as displayNotice; true when the person left (closed the window,
// pressed Ctrl+C or the quit key) while the program reads and draws, for the run to end at
// once, as the quit key at a key wait would end it.
bool displayNoticeWhileReading(const Machine& m);
// Writes error-stream text, unless the display keeps it for later. Control characters in it
// are written as visible escapes.
void displayWriteError(const char* text, size_t length);
